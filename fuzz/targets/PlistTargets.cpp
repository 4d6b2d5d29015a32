// Property lists, binary and XML, through PlistValue::parse: any input is
// either refused or read into a tree that the writer can write again and
// that reads back equal (what the reader accepts is never lost on a save).
#include "targets/Targets.h"

#include "FuzzTargets.h"
#include "platform/plist/PlistValue.h"

#include <QDateTime>
#include <QTimeZone>

#include <limits>

namespace fuzz {

namespace {

using platform::PlistArray;
using platform::PlistDictionary;
using platform::PlistValue;

void readAndWriteAgain(const QByteArray& input)
{
    const std::optional<PlistValue> value = PlistValue::parse(input);
    if (!value)
        return;
    // Walk the tree through the typed reads a caller uses.
    (void)value->toStringList();
    (void)value->typeName();
    QString error;
    const QByteArray binary = value->toBinary(&error);
    require(!binary.isEmpty(), "a property list that was read cannot be written again");
    const std::optional<PlistValue> again = PlistValue::parse(binary);
    require(again.has_value(), "a written property list cannot be read back");
    require(*again == *value, "a property list reads back different from what was written");
    (void)value->toXml();
}

// One value of every type, nested, with the edges the format allows.
PlistValue everyType()
{
    PlistDictionary inner{{"nested", PlistValue(PlistArray{PlistValue(1), PlistValue("two"), PlistValue(3.5)})}};
    PlistDictionary root{
        {"bool", PlistValue(true)},
        {"int", PlistValue(-42)},
        {"big", PlistValue(std::numeric_limits<unsigned long long>::max())},
        {"real", PlistValue(0.1)},
        {"text", PlistValue(QStringLiteral("h\u00e9llo \u2603"))},
        {"data", PlistValue(QByteArray("\x00\x01\x02", 3))},
        {"date", PlistValue(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), QTimeZone::utc()))},
        {"array", PlistValue(PlistArray{PlistValue(false), PlistValue(QByteArray())})},
        {"dict", PlistValue(inner)},
    };
    return PlistValue(root);
}

} // namespace

void runPlistBinary(const QByteArray& input) { readAndWriteAgain(input); }
void runPlistXml(const QByteArray& input) { readAndWriteAgain(input); }

QList<QByteArray> seedsPlistBinary()
{
    return {everyType().toBinary(), PlistValue(PlistArray{PlistValue(1), PlistValue::uid(3)}).toBinary(),
            PlistValue(QStringLiteral("x")).toBinary()};
}

QList<QByteArray> seedsPlistXml()
{
    return {everyType().toXml(), PlistValue(PlistArray{PlistValue(1), PlistValue("a")}).toXml()};
}

} // namespace fuzz
