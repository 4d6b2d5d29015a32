// The shape of a persisted record's field table: one row per field naming
// its key and its member, and the coding that walks such a table. A record
// whose fields are listed once in a table codes, resets and repairs itself by
// walking the rows instead of repeating the field list in each operation.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector3D>
#include <QVector4D>

#include <type_traits>
#include <variant>

// The value a decoder gives a field whose key is missing from a stored
// record: the field's default, or zero (a zero number, point or vector) for
// the few fields whose older records were written without them.
enum class MissingKey { takesDefault, takesZero };

// A pointer to one member of `Record`, of any type the records store.
template <class Record>
using FieldMember = std::variant<float Record::*, qint64 Record::*, bool Record::*, QString Record::*,
                                 QPointF Record::*, QRectF Record::*, QVector3D Record::*, QVector4D Record::*>;

// Codes the member `member` of `record` under `key`, in either direction of
// `coder` (a platform::RecordCoder); a missing key takes the member's value
// in `defaults` or zero.
template <class Record, class Coder>
void codeField(Coder& coder, Record& record, const QString& key, const FieldMember<Record>& member, MissingKey missing,
               const Record& defaults)
{
    std::visit(
        [&](auto pointer) {
            using T = std::remove_reference_t<decltype(record.*pointer)>;
            coder.field(key, record.*pointer, missing == MissingKey::takesZero ? T{} : defaults.*pointer);
        },
        member);
}

// Copies the member `member` of `from` into `to`.
template <class Record> void copyField(Record& to, const Record& from, const FieldMember<Record>& member)
{
    std::visit([&](auto pointer) { to.*pointer = from.*pointer; }, member);
}
