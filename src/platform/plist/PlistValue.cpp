// The property-list value tree and its libplist conversions. Input from
// outside is checked before libplist sees it: a binary list is walked object
// by object (offsets, lengths, references, depth, element count, cycles) and
// an XML list is scanned for its nesting depth, because libplist 2.2 parses
// recursively and expands shared binary objects into copies: a deep or
// self-multiplying list would exhaust the stack or memory inside it.
#include "platform/plist/PlistValue.h"

#include <plist/plist.h>

#include <QTimeZone>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <limits>
#include <vector>

namespace platform {

namespace {

// Seconds from 1970-01-01 to 2001-01-01, the epoch of property-list dates.
constexpr qint64 kPlistEpochOffsetSeconds = 978307200;

// Gives toArray() something to refer to when the value holds no array. The function-local static
// is built on first use and lives until the program ends, so the reference never dangles.
const PlistArray& emptyArray()
{
    static const PlistArray array;
    return array;
}

const PlistDictionary& emptyDictionary()
{
    static const PlistDictionary dictionary;
    return dictionary;
}

// Callers may pass a null pointer when they only need to know that something failed; the text is
// then dropped. Success never clears an earlier text, so the return value tells the outcome, not
// the string.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// --- Binary pre-check ------------------------------------------------------

class BinaryWalker {
public:
    // Both arguments are kept as references, not copies, so the bytes and the limits must outlive
    // the walker.
    BinaryWalker(const QByteArray& bytes, const PlistLimits& limits) : bytes_(bytes), limits_(limits) {}

    // Checks what can be reached from the root object and returns false with a text at the first
    // problem. Entries of the offset table that nothing refers to are not looked at. The trailer
    // fields must be read and checked first, because readObject() and objectOffset() work from
    // them.
    bool run(QString* error)
    {
        const auto* d = reinterpret_cast<const uchar*>(bytes_.constData());
        const quint64 size = quint64(bytes_.size());
        // The smallest size accepted is 41 bytes: the 8-byte header, one more byte and the 32-byte
        // trailer. Below that the trailer pointer could start inside the header or before the
        // buffer.
        if (size < 8 + 1 + 32)
            return fail(error, QStringLiteral("binary property list is truncated"));
        // The trailer holds the two field widths in bytes 6 and 7, then three big-endian 64-bit
        // numbers: object count, root index and offset of the offset table.
        const uchar* trailer = d + size - 32;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        objectCount_ = readBE(trailer + 8, 8);
        const quint64 topObject = readBE(trailer + 16, 8);
        tableOffset_ = readBE(trailer + 24, 8);
        // A width above 8 would not fit the 64-bit result of readBE(), and a width of zero would
        // divide by zero in the table check below and in the reference count check of
        // readObject().
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
            return fail(error, QStringLiteral("binary property list has a malformed trailer"));
        if (objectCount_ == 0 || topObject >= objectCount_)
            return fail(error, QStringLiteral("binary property list has no valid root object"));
        // The order of the tests matters: the subtraction is reached only once the table is known
        // to start before the trailer, so it cannot wrap. Dividing avoids the overflow that
        // objectCount_ * offsetSize_ could have. With 100 bytes, a table at 60 and one-byte
        // offsets, at most (100 - 32 - 60) / 1 = 8 objects pass. This also ties the size of the
        // vectors below to the size of the input.
        if (tableOffset_ < 8 || tableOffset_ > size - 32
            || objectCount_ > (size - 32 - tableOffset_) / offsetSize_)
            return fail(error, QStringLiteral("binary property list has a malformed offset table"));

        // Iterative depth-first walk with results kept per object, so an
        // object referred to many times is examined once: `size` is the
        // number of values it expands to (as libplist will copy it), `height`
        // its nesting. An entry is visited on the way in (children pushed)
        // and again on the way out (results computed from its children).
        mark_.assign(objectCount_, 0);
        size_.assign(objectCount_, 0);
        height_.assign(objectCount_, 0);
        // One pending visit. The depth belongs to the path that led here, not to the object, since
        // a shared object can be reached at several depths; the root has depth 1.
        struct Frame {
            quint64 object;
            int depth;
            bool exiting;
        };
        // An explicit stack keeps the walk itself from using call stack in proportion to the
        // nesting of the input.
        std::vector<Frame> stack;
        stack.push_back({topObject, 1, false});
        std::vector<quint64> children, keys;
        while (!stack.empty()) {
            // Taken by value because the frame is popped at once and later pushes may move the
            // stack's storage.
            const Frame frame = stack.back();
            stack.pop_back();
            const quint64 object = frame.object;
            // On the way out, everything pushed above this frame has been popped and finished, so
            // size_ and height_ hold final results for each child.
            if (frame.exiting) {
                children.clear();
                keys.clear();
                readObject(object, children, keys, nullptr); // read fine on the way in
                // Counts the object itself, one for each key and the full expansion of each child.
                // An array holding the same leaf twice gives 1 + 1 + 1 = 3, an array holding that
                // array twice gives 1 + 3 + 3 = 7, and so on. Twenty such levels pass two million
                // although the file stays tiny, which is why shared children are counted once per
                // reference.
                quint64 total = 1 + keys.size();
                int height = 1;
                for (quint64 child : children) {
                    total += size_[child];
                    height = std::max(height, height_[child] + 1);
                }
                size_[object] = std::min<quint64>(total, quint64(limits_.maxElements) + 1);
                // A leaf has height 1 and an array of leaves height 2. Keys add no level.
                height_[object] = height;
                mark_[object] = 2;
                if (size_[object] > quint64(limits_.maxElements))
                    return fail(error, QStringLiteral("property list has more than %1 elements").arg(limits_.maxElements));
                continue;
            }
            // Mark 1 means the object's exit frame is still on the stack, so this visit comes from
            // inside the object itself. The same child listed twice in one array is not mistaken
            // for a cycle: its first visit runs to the end, and sets mark 2, before the second is
            // popped.
            if (mark_[object] == 1)
                return fail(error, QStringLiteral("binary property list contains a reference cycle"));
            // A finished object is not walked again, but it may now sit deeper than at its first
            // visit. Its deepest level is computed instead: height 3 met at depth 5 reaches level
            // 5 + 3 - 1 = 7.
            if (mark_[object] == 2) {
                if (frame.depth + height_[object] - 1 > limits_.maxDepth)
                    return tooDeep(error);
                continue;
            }
            if (frame.depth > limits_.maxDepth)
                return tooDeep(error);
            children.clear();
            keys.clear();
            if (!readObject(object, children, keys, error))
                return false;
            // Keys are checked here and never pushed as frames, so they get no mark, size or
            // height of their own.
            for (quint64 key : keys) {
                // Dictionary keys must be well-formed strings (read in full,
                // which checks the offset and extent before any byte is
                // looked at) without a NUL character, which libplist cannot
                // hold in a key.
                std::vector<quint64> none, none2;
                StringSpan span;
                // The span is filled only for the two string types; a key that is a number, data
                // or a container reads without error but leaves isString false and is refused
                // here.
                if (!readObject(key, none, none2, nullptr, &span) || !span.isString)
                    return fail(error, QStringLiteral("binary property list has a malformed dictionary key"));
                if (span.holdsNul(d))
                    return fail(error, QStringLiteral("binary property list has a dictionary key holding a NUL character"));
            }
            // The mark has to be set before a child is visited, or a cycle would go unseen. The
            // exit frame goes below the children so that it is popped after them.
            mark_[object] = 1;
            stack.push_back({object, frame.depth, true});
            // Pushed in reverse so that children are popped in the order they are stored.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back({*it, frame.depth + 1, false});
        }
        return true;
    }

private:
    // Big-endian read of n bytes, at most 8: the bytes 01 2C give 1 * 256 + 44 = 300. The caller
    // must have checked that the bytes are there.
    static quint64 readBE(const uchar* p, int n)
    {
        quint64 v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | p[i];
        return v;
    }

    // Returns false so that a caller can report and leave in one statement.
    static bool fail(QString* error, const QString& text)
    {
        setError(error, text);
        return false;
    }

    // Offset of an object, already checked to lie in the object area.
    quint64 objectOffset(quint64 object) const
    {
        // The index must be below objectCount_, which run() and the reference check in
        // readObject() ensure; the table was checked to hold that many entries. The number
        // returned is whatever the table says, and readObject() compares it with the object area
        // before using it.
        const auto* d = reinterpret_cast<const uchar*>(bytes_.constData());
        return readBE(d + tableOffset_ + object * offsetSize_, offsetSize_);
    }

    // Where the characters of a string object lie (all inside the object area).
    struct StringSpan {
        bool isString = false;
        bool wide = false; // UTF-16 code units rather than single bytes
        // Counted from the start of the whole input, not from the object.
        quint64 start = 0;
        quint64 length = 0; // in characters (bytes or code units)

        // A UTF-16 unit is NUL only if both of its bytes are zero; the letter A is stored as 00 41
        // and must not match.
        bool holdsNul(const uchar* d) const
        {
            for (quint64 i = 0; i < length; ++i) {
                if (wide ? (d[start + 2 * i] == 0 && d[start + 2 * i + 1] == 0) : d[start + i] == 0)
                    return true;
            }
            return false;
        }
    };

    // Checks one object without following its references. These are appended to `children` and
    // `keys`, which the caller must clear beforehand, and which may be partly filled after a
    // failure. Any object type is accepted as far as its own layout goes; whether it may stand as
    // a key is decided in run().
    bool readObject(quint64 object, std::vector<quint64>& children, std::vector<quint64>& keys, QString* error,
                    StringSpan* span = nullptr)
    {
        const auto* d = reinterpret_cast<const uchar*>(bytes_.constData());
        const quint64 at = objectOffset(object);
        // Objects live between the header and the offset table.
        const quint64 end = tableOffset_;
        // An offset below 8 would point into the header, and one at or past `end` into the offset
        // table or trailer. After this test the marker byte can be read and pos is at most `end`.
        if (at < 8 || at >= end)
            return fail(error, QStringLiteral("binary property list has an object offset out of range"));
        // The high four bits give the type and the low four a length or size code: 0x53 is a
        // single-byte string of 3 characters.
        const uchar marker = d[at];
        const uchar type = marker >> 4;
        const uchar info = marker & 0x0f;
        quint64 pos = at + 1;
        // Compares with what is left rather than computing pos + count, which could wrap for a
        // huge count. It relies on pos never passing `end`, so each advance of pos must follow a
        // successful check.
        auto need = [&](quint64 count) { return count <= end - pos; };
        auto truncated = [&]() { return fail(error, QStringLiteral("binary property list is truncated")); };

        // Length of a data, string or container object.
        auto readLength = [&](quint64& length) -> bool {
            // Lengths 0 to 14 sit in the marker itself; 15 says that an integer object with the
            // length follows. The bytes 5F 10 14 mean a string whose length is the one-byte
            // integer 0x14, that is 20.
            if (info != 0x0f) {
                length = info;
                return true;
            }
            if (!need(1))
                return truncated();
            const uchar lengthMarker = d[pos++];
            // The follow-up must be an integer marker of 1, 2, 4 or 8 bytes, as a 16-byte length
            // would not fit readBE().
            if ((lengthMarker >> 4) != 0x1 || (lengthMarker & 0x0f) > 3)
                return fail(error, QStringLiteral("binary property list has a malformed length"));
            const int n = 1 << (lengthMarker & 0x0f);
            if (!need(quint64(n)))
                return truncated();
            length = readBE(d + pos, n);
            pos += quint64(n);
            return true;
        };

        switch (type) {
        case 0x0:
            // Only false (0x08) and true (0x09) are taken from this group; other markers in it,
            // such as null (0x00), are refused.
            if (marker == 0x08 || marker == 0x09)
                return true;
            return fail(error, QStringLiteral("binary property list holds an unsupported value"));
        case 0x1:
            // The size code is a power of two, so 0 to 4 stand for 1, 2, 4, 8 and 16 bytes.
            if (info > 4)
                return fail(error, QStringLiteral("binary property list has a malformed integer"));
            return need(quint64(1) << info) ? true : truncated();
        case 0x2:
            if (info != 2 && info != 3)
                return fail(error, QStringLiteral("binary property list has a malformed real"));
            return need(quint64(1) << info) ? true : truncated();
        case 0x3: {
            if (marker != 0x33)
                return fail(error, QStringLiteral("binary property list has a malformed date"));
            if (!need(8))
                return truncated();
            // libplist turns the seconds into a 32-bit integer by a plain
            // cast: anything that does not fit would be undefined there.
            const quint64 bits = readBE(d + pos, 8);
            double seconds = 0;
            // Copies the bit pattern into the double; readBE() has already turned the stored byte
            // order into the machine's own.
            std::memcpy(&seconds, &bits, sizeof seconds);
            // The bounds are open and one second wider than the integer range because the cast
            // cuts toward zero: 2147483647.9 becomes 2147483647 and still fits, while 2147483648.0
            // does not. The finite test is needed for NaN, which would pass both comparisons.
            if (!std::isfinite(seconds) || seconds <= double(std::numeric_limits<int32_t>::min()) - 1.0
                || seconds >= double(std::numeric_limits<int32_t>::max()) + 1.0)
                return fail(error, QStringLiteral("binary property list has a date out of range"));
            return true;
        }
        case 0x4:
        case 0x5: {
            quint64 length = 0;
            if (!readLength(length))
                return false;
            if (!need(length))
                return truncated();
            // Data shares the length check with strings but leaves the span untouched, so data
            // used as a dictionary key is refused.
            if (span && type == 0x5)
                *span = {true, false, pos, length};
            return true;
        }
        case 0x6: {
            quint64 length = 0;
            if (!readLength(length))
                return false;
            // The length counts 16-bit units. Halving the remaining bytes avoids doubling a length
            // that may be close to the 64-bit limit.
            if (length > (end - pos) / 2)
                return truncated();
            // Reject broken surrogate pairs rather than hand them to the converter.
            bool expectTrail = false;
            for (quint64 i = 0; i < length; ++i) {
                const quint16 unit = quint16(readBE(d + pos + 2 * i, 2));
                const bool lead = unit >= 0xD800 && unit <= 0xDBFF;
                const bool trail = unit >= 0xDC00 && unit <= 0xDFFF;
                // A trailing surrogate must appear exactly when the unit before it was a leading
                // one. D83D DE00 passes: the first unit sets expectTrail and the second meets it.
                // D83D 0041 fails at the second unit, and a lone DE00 at once.
                if (expectTrail != trail || (expectTrail && lead))
                    return fail(error, QStringLiteral("binary property list has a malformed string"));
                expectTrail = lead;
            }
            // The string ended on a leading surrogate whose partner never came.
            if (expectTrail)
                return fail(error, QStringLiteral("binary property list has a malformed string"));
            if (span)
                *span = {true, true, pos, length};
            return true;
        }
        case 0x8:
            // The low bits hold the byte count minus one, so 0 to 7 stand for 1 to 8 bytes.
            if (info > 7)
                return fail(error, QStringLiteral("binary property list has a malformed UID"));
            return need(quint64(info) + 1) ? true : truncated();
        case 0xA:
        case 0xD: {
            quint64 count = 0;
            if (!readLength(count))
                return false;
            // A dictionary stores two references per entry, an array one.
            const quint64 refs = type == 0xD ? 2 : 1;
            // Dividing step by step keeps a count of up to 64 bits from overflowing. With 20 bytes
            // left and two-byte references a dictionary may have 20 / 2 / 2 = 5 entries.
            if (count > (end - pos) / refSize_ / refs)
                return truncated();
            // A dictionary lists all its keys first and then all its values in the same order:
            // with 2 entries, references 0 and 1 are keys, 2 and 3 values.
            for (quint64 i = 0; i < count * refs; ++i) {
                const quint64 ref = readBE(d + pos + i * refSize_, refSize_);
                // run() uses these numbers as indexes into mark_, size_ and height_, and
                // objectOffset() as positions in the offset table, so none may reach objectCount_.
                if (ref >= objectCount_)
                    return fail(error, QStringLiteral("binary property list has a reference out of range"));
                if (type == 0xD && i < count)
                    keys.push_back(ref);
                else
                    children.push_back(ref);
            }
            return true;
        }
        default:
            return fail(error, QStringLiteral("binary property list holds an unsupported object type"));
        }
    }

    bool tooDeep(QString* error)
    {
        return fail(error, QStringLiteral("property list is nested deeper than %1 levels").arg(limits_.maxDepth));
    }

    const QByteArray& bytes_;
    const PlistLimits& limits_;
    int offsetSize_ = 0;
    int refSize_ = 0;
    quint64 objectCount_ = 0;
    quint64 tableOffset_ = 0;
    std::vector<quint8> mark_; // 0 unseen, 1 on the current path, 2 done
    // size_ and height_ are meaningful for an object only once its mark is 2; until then they hold
    // 0.
    std::vector<quint64> size_;
    std::vector<int> height_;
};

// --- XML pre-check ---------------------------------------------------------

// Counts the nesting of <array> and <dict> and the number of value tags.
// Comments, processing instructions, declarations and CDATA are skipped. The
// count may run high on odd but valid input, never low.
bool scanXml(const QByteArray& bytes, const PlistLimits& limits, QString* error)
{
    const char* d = bytes.constData();
    const qsizetype n = bytes.size();
    int depth = 0;
    qint64 elements = 0;
    // Gives the position just after the terminator, or the end of the input if it is missing,
    // which ends the scan.
    auto skipTo = [&](qsizetype from, const char* terminator) -> qsizetype {
        const qsizetype at = bytes.indexOf(terminator, from);
        return at < 0 ? n : at + qsizetype(std::strlen(terminator));
    };
    // Matches a whole tag name. The character after it must end the name, so that "dict" does not
    // match a tag called "dictionary"; a name cut off by the end of the input does not match
    // either.
    auto nameIs = [&](qsizetype at, const char* name) {
        const qsizetype len = qsizetype(std::strlen(name));
        if (at + len > n || std::memcmp(d + at, name, size_t(len)) != 0)
            return false;
        const char next = at + len < n ? d[at + len] : '\0';
        return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n';
    };
    // The loop header does not advance i, so each branch has to move it forward itself.
    for (qsizetype i = 0; i < n;) {
        if (d[i] != '<') {
            ++i;
            continue;
        }
        // Comments and CDATA must be recognised before the general "<!" case below, which stops at
        // the first ">". The comment "<!-- a > <dict> -->" would otherwise end at that ">" and its
        // <dict> would be counted as a level.
        if (bytes.mid(i, 4) == "<!--") {
            i = skipTo(i + 4, "-->");
            continue;
        }
        if (bytes.mid(i, 9) == "<![CDATA[") {
            i = skipTo(i + 9, "]]>");
            continue;
        }
        if (i + 1 < n && (d[i + 1] == '?' || d[i + 1] == '!')) {
            i = skipTo(i + 2, ">");
            continue;
        }
        const bool closing = i + 1 < n && d[i + 1] == '/';
        const qsizetype nameAt = i + (closing ? 2 : 1);
        const qsizetype close = bytes.indexOf('>', nameAt);
        if (close < 0)
            break; // unterminated: libplist will refuse it
        const bool selfClosing = close > nameAt && d[close - 1] == '/';
        const bool container = nameIs(nameAt, "array") || nameIs(nameAt, "dict");
        if (closing) {
            // A stray closing tag at level 0 is ignored. A negative depth would let later opening
            // tags go deeper than the limit allows.
            if (container && depth > 0)
                --depth;
        } else {
            // Every tag reaching this branch counts, including <plist> and <key>. A list with one
            // dictionary of one key and one string counts 4 here, though NodeReader will later
            // count only 2 values.
            if (++elements > limits.maxElements) {
                setError(error, QStringLiteral("property list has more than %1 elements").arg(limits.maxElements));
                return false;
            }
            // The increment is the last operand on purpose: it runs only for an opening container
            // tag that has content.
            if (container && !selfClosing && ++depth > limits.maxDepth) {
                setError(error, QStringLiteral("property list is nested deeper than %1 levels").arg(limits.maxDepth));
                return false;
            }
        }
        i = close + 1;
    }
    return true;
}

// A libplist integer node above INT64_MAX, made the only way libplist 2.2
// offers through its interface: by parsing its XML form.
plist_t newUnsignedNode(quint64 value)
{
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><integer>"
                           + QByteArray::number(value) + "</integer></plist>";
    // Starts as null so that a node that could not be made reaches the caller as null, which the
    // writers treat as failure. Otherwise the caller owns the node.
    plist_t node = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &node);
    return node;
}

// True when an integer node holds a value above INT64_MAX (libplist marks
// those by a 16-byte length, visible only through node comparison).
bool isUnsignedNode(plist_t node, quint64 value)
{
    // Up to this bound the signed and unsigned readings agree and no comparison is needed.
    if (value <= quint64(std::numeric_limits<qint64>::max()))
        return false;
    // Above it the 64 bits alone are ambiguous: -1 and 18446744073709551615 look the same. The
    // node built here has the same bits with the ordinary length, so equality means a negative
    // number and a difference means a large unsigned one.
    plist_t plain = plist_new_uint(value);
    const bool same = plist_compare_node_value(node, plain);
    plist_free(plain);
    return !same;
}

// Copies a libplist tree into PlistValue objects by recursion. The nodes are only read and stay
// the caller's. One reader serves a whole tree, so that `elements` adds up over all levels; the
// limits are enforced here as well, so they also hold for a node handed directly to fromNode().
struct NodeReader {
    const PlistLimits& limits;
    QString* error;
    qint64 elements = 0;

    // The first failure at any level sets the error and travels up as nullopt, so no partly filled
    // container is returned.
    std::optional<PlistValue> read(plist_t node, int depth)
    {
        if (!node) {
            setError(error, QStringLiteral("property list has a missing value"));
            return std::nullopt;
        }
        if (++elements > limits.maxElements) {
            setError(error, QStringLiteral("property list has more than %1 elements").arg(limits.maxElements));
            return std::nullopt;
        }
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return PlistValue(b != 0);
        }
        case PLIST_UINT: {
            uint64_t v = 0;
            plist_get_uint_val(node, &v);
            // The choice of constructor keeps the sign: the unsigned one marks values above
            // INT64_MAX, and the signed one turns the bits of a negative number back into that
            // number.
            if (isUnsignedNode(node, v))
                return PlistValue(static_cast<unsigned long long>(v));
            return PlistValue(static_cast<long long>(v));
        }
        case PLIST_REAL: {
            double v = 0;
            plist_get_real_val(node, &v);
            return PlistValue(v);
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* p = plist_get_string_ptr(node, &length);
            // libplist keeps strings as C strings: from XML text holding a
            // NUL byte it copies only what stands before the NUL but reports
            // the length of the whole text. The string ends at its first NUL,
            // as it does for the binary form, so nothing past the copy is read
            // and every string read can be written back.
            const size_t bytes = p ? strnlen(p, size_t(length)) : 0;
            // A missing string pointer arrives here with a length of zero and gives an empty
            // string.
            return PlistValue(QString::fromUtf8(p, qsizetype(bytes)));
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* p = plist_get_data_ptr(node, &length);
            // The bytes are copied, so the value outlives the node.
            return PlistValue(QByteArray(p, qsizetype(length)));
        }
        case PLIST_DATE: {
            // libplist 2.2 keeps a date as one real and splits it into whole
            // seconds truncated toward zero and the magnitude of the fraction,
            // so the fraction's sign follows the seconds; only within the
            // second before the epoch does a node comparison have to tell.
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            // For -1.25 s libplist gives sec = -1 and usec = 250000, and the sign of sec settles
            // it. For -0.25 s it gives sec = 0 and usec = 250000, the same as for +0.25 s, so a
            // date built from -usec is compared with the node.
            bool negative = sec < 0;
            if (sec == 0 && usec != 0) {
                plist_t probe = plist_new_date(0, -usec);
                negative = plist_compare_node_value(node, probe);
                plist_free(probe);
            }
            // Kept within the range the writer accepts, so a date read can be
            // written again (only the last fraction of a second can stray).
            const double seconds = std::clamp(double(sec) + (negative ? -1.0 : 1.0) * double(usec) / 1e6,
                                              double(std::numeric_limits<int32_t>::min()),
                                              double(std::numeric_limits<int32_t>::max()));
            // Moves the time to the 1970 epoch in milliseconds: 0.5 s becomes 978307200000 + 500.
            // Rounding, not cutting, because many decimal fractions are not exact in a double and
            // could lose a millisecond.
            const qint64 ms = kPlistEpochOffsetSeconds * 1000 + qint64(std::llround(seconds * 1000.0));
            return PlistValue(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
        }
        case PLIST_UID: {
            uint64_t v = 0;
            plist_get_uid_val(node, &v);
            return PlistValue::uid(v);
        }
        case PLIST_ARRAY: {
            // A container needs room for a level below it, even if it is empty: with a limit of 3
            // a string at level 3 is read, but an array there is refused.
            if (depth + 1 > limits.maxDepth)
                return tooDeep();
            PlistArray array;
            const uint32_t count = plist_array_get_size(node);
            array.reserve(count);
            // The iterator walks the children once; reading by index would
            // walk the child list from its start for every element.
            plist_array_iter it = nullptr;
            plist_array_new_iter(node, &it);
            // A failure inside the loop is noted and handled after it, so that the iterator is
            // freed on both paths.
            bool okSoFar = true;
            for (uint32_t i = 0; it && i < count; ++i) {
                plist_t child = nullptr;
                plist_array_next_item(node, it, &child);
                auto item = read(child, depth + 1);
                if (!item) {
                    okSoFar = false;
                    break;
                }
                array.append(std::move(*item));
            }
            // libplist allocates the iterator with malloc and leaves it to the caller to free.
            std::free(it);
            if (!okSoFar)
                return std::nullopt;
            return PlistValue(std::move(array));
        }
        case PLIST_DICT: {
            if (depth + 1 > limits.maxDepth)
                return tooDeep();
            PlistDictionary dictionary;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            bool okSoFar = true;
            while (it) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, it, &key, &value);
                // A null key is how libplist reports that no entries are left; it is the normal
                // way out of this loop.
                if (!key)
                    break;
                // The key is a separate allocation owned by this code, so it is copied into a
                // QString and then freed, before anything below can leave the loop.
                const QString name = QString::fromUtf8(key);
                std::free(key);
                auto item = read(value, depth + 1);
                if (!item) {
                    okSoFar = false;
                    break;
                }
                dictionary.insert(name, *item);
            }
            std::free(it);
            if (!okSoFar)
                return std::nullopt;
            // The XML form writes a UID as a dictionary {"CF$UID": n}.
            if (dictionary.size() == 1) {
                const PlistValue* uid = dictionary.find(QStringLiteral("CF$UID"));
                // A negative number gives the fallback or itself, both below zero, and one above
                // INT64_MAX gives the fallback -1; in these cases the dictionary stays a
                // dictionary. The test does not ask where the node came from, so a binary
                // dictionary of this shape becomes a UID too.
                if (uid && uid->isInteger() && uid->toInt64(-1) >= 0)
                    return PlistValue::uid(uid->toUInt64());
            }
            return PlistValue(std::move(dictionary));
        }
        default:
            setError(error, QStringLiteral("property list holds a value of unknown type"));
            return std::nullopt;
        }
    }

    std::optional<PlistValue> tooDeep()
    {
        setError(error, QStringLiteral("property list is nested deeper than %1 levels").arg(limits.maxDepth));
        return std::nullopt;
    }
};

} // namespace

// --- PlistValue ------------------------------------------------------------

PlistValue::PlistValue(bool value) : type_(Type::Bool), bits_(value ? 1 : 0) {}
// The narrower integer types pass through the 64-bit constructor of the same signedness, so
// 4000000000 given as unsigned stays positive.
PlistValue::PlistValue(int value) : PlistValue(static_cast<long long>(value)) {}
PlistValue::PlistValue(unsigned value) : PlistValue(static_cast<unsigned long long>(value)) {}
PlistValue::PlistValue(long value) : PlistValue(static_cast<long long>(value)) {}
PlistValue::PlistValue(unsigned long value) : PlistValue(static_cast<unsigned long long>(value)) {}
// A negative number is stored as its two's complement bit pattern; readers must cast bits_ back to
// a signed type unless unsigned_ is set.
PlistValue::PlistValue(long long value) : type_(Type::Integer), bits_(static_cast<quint64>(value)) {}
// The flag is set only for values that do not fit a signed 64-bit integer. So 5 is stored
// identically whether it came in signed or unsigned, and operator== can compare the flag as well
// as the bits.
PlistValue::PlistValue(unsigned long long value)
    : type_(Type::Integer), unsigned_(value > quint64(std::numeric_limits<qint64>::max())), bits_(value)
{
}
PlistValue::PlistValue(double value) : type_(Type::Real), real_(value) {}
PlistValue::PlistValue(float value) : type_(Type::Real), real_(double(value)) {}
// Without this overload a string literal would choose the bool constructor, since a pointer
// converts to bool before any conversion through QString is considered.
PlistValue::PlistValue(const char* utf8) : type_(Type::String), string_(QString::fromUtf8(utf8)) {}
PlistValue::PlistValue(const QString& value) : type_(Type::String), string_(value) {}
PlistValue::PlistValue(const QByteArray& data) : type_(Type::Data), data_(data) {}
PlistValue::PlistValue(const QDateTime& date) : type_(Type::Date), date_(date) {}
PlistValue::PlistValue(const PlistArray& array)
    : type_(Type::Array), array_(std::make_shared<PlistArray>(array))
{
}
PlistValue::PlistValue(PlistArray&& array)
    : type_(Type::Array), array_(std::make_shared<PlistArray>(std::move(array)))
{
}
PlistValue::PlistValue(const PlistDictionary& dictionary)
    : type_(Type::Dictionary), dictionary_(std::make_shared<PlistDictionary>(dictionary))
{
}
PlistValue::PlistValue(PlistDictionary&& dictionary)
    : type_(Type::Dictionary), dictionary_(std::make_shared<PlistDictionary>(std::move(dictionary)))
{
}
PlistValue::PlistValue(const QStringList& strings) : type_(Type::Array), array_(std::make_shared<PlistArray>())
{
    array_->reserve(strings.size());
    for (const QString& s : strings)
        array_->append(PlistValue(s));
}

// Shares bits_ with booleans and integers; only type_ tells them apart, so toInt64() and
// toUInt64() refuse a UID.
PlistValue PlistValue::uid(quint64 index)
{
    PlistValue v;
    v.type_ = Type::Uid;
    v.bits_ = index;
    return v;
}

namespace {
// Common ending of the typed reads: a value of the wrong type gives the fallback and sets *ok to
// false, if `ok` was passed. T is deduced from both value and fallback, so callers must give them
// exactly the same type.
template<class T>
T answer(bool good, T value, T fallback, bool* ok)
{
    if (ok)
        *ok = good;
    return good ? value : fallback;
}
} // namespace

bool PlistValue::toBool(bool fallback, bool* ok) const
{
    return answer(isBool(), bits_ != 0, fallback, ok);
}

// A value above INT64_MAX gives the fallback instead of wrapping to a negative number.
qint64 PlistValue::toInt64(qint64 fallback, bool* ok) const
{
    return answer(isInteger() && !unsigned_, static_cast<qint64>(bits_), fallback, ok);
}

quint64 PlistValue::toUInt64(quint64 fallback, bool* ok) const
{
    // The counterpart for unsigned reads: 7 and 2^63 are accepted, -1 gives the fallback.
    const bool good = isInteger() && (unsigned_ || static_cast<qint64>(bits_) >= 0);
    return answer(good, bits_, fallback, ok);
}

double PlistValue::toDouble(double fallback, bool* ok) const
{
    if (isReal())
        return answer(true, real_, fallback, ok);
    // Integers are widened by their true sign. Beyond 2^53 not every integer has an exact double,
    // so the result may be rounded.
    if (isInteger())
        return answer(true, unsigned_ ? double(bits_) : double(static_cast<qint64>(bits_)), fallback, ok);
    return answer(false, 0.0, fallback, ok);
}

QString PlistValue::toString(const QString& fallback, bool* ok) const
{
    return answer(isString(), string_, fallback, ok);
}

QByteArray PlistValue::toData(const QByteArray& fallback, bool* ok) const
{
    return answer(isData(), data_, fallback, ok);
}

QDateTime PlistValue::toDate(const QDateTime& fallback, bool* ok) const
{
    return answer(isDate(), date_, fallback, ok);
}

quint64 PlistValue::toUid(quint64 fallback, bool* ok) const
{
    return answer(isUid(), bits_, fallback, ok);
}

// Any other type answers with the shared empty array, so callers can loop without checking first.
// The reference into array_ holds only while this value lives and keeps that array.
const PlistArray& PlistValue::toArray() const
{
    return isArray() && array_ ? *array_ : emptyArray();
}

const PlistDictionary& PlistValue::toDictionary() const
{
    return isDictionary() && dictionary_ ? *dictionary_ : emptyDictionary();
}

// All or nothing: one element that is not a string gives nullopt, while an empty array gives an
// empty list.
std::optional<QStringList> PlistValue::toStringList() const
{
    if (!isArray())
        return std::nullopt;
    QStringList list;
    list.reserve(size());
    for (const PlistValue& item : toArray()) {
        if (!item.isString())
            return std::nullopt;
        list.append(item.string_);
    }
    return list;
}

// A missing key and a value that is not a dictionary both give a Null value, so lookups can be
// chained through levels that may be absent. Use contains() to tell a missing key from a stored
// Null.
PlistValue PlistValue::value(const QString& key) const
{
    return toDictionary().value(key);
}

bool PlistValue::contains(const QString& key) const
{
    return toDictionary().contains(key);
}

// An index out of range, or a value that is not an array, gives a Null value rather than an
// assertion.
PlistValue PlistValue::at(qsizetype index) const
{
    const PlistArray& array = toArray();
    return index >= 0 && index < array.size() ? array.at(index) : PlistValue();
}

// Counts container entries only; strings and data give 0 whatever their length.
qsizetype PlistValue::size() const
{
    if (isArray())
        return toArray().size();
    if (isDictionary())
        return toDictionary().size();
    return 0;
}

bool PlistValue::operator==(const PlistValue& other) const
{
    // Types are compared strictly: the integer 1 and the real 1.0 are different values.
    if (type_ != other.type_)
        return false;
    switch (type_) {
    case Type::Null:
        return true;
    case Type::Bool:
    case Type::Uid:
        return bits_ == other.bits_;
    case Type::Integer:
        return bits_ == other.bits_ && unsigned_ == other.unsigned_;
    case Type::Real:
        // NaN is treated as equal to NaN, against the usual rule for doubles, so that a real
        // holding it equals its own copy.
        return real_ == other.real_ || (std::isnan(real_) && std::isnan(other.real_));
    case Type::String:
        return string_ == other.string_;
    case Type::Data:
        return data_ == other.data_;
    case Type::Date:
        return date_ == other.date_;
    case Type::Array:
        return toArray() == other.toArray();
    case Type::Dictionary:
        return toDictionary() == other.toDictionary();
    }
    return false;
}

QString PlistValue::typeName() const
{
    return typeName(type_);
}

QString PlistValue::typeName(Type type)
{
    switch (type) {
    case Type::Null: return QStringLiteral("nothing");
    case Type::Bool: return QStringLiteral("boolean");
    case Type::Integer: return QStringLiteral("integer");
    case Type::Real: return QStringLiteral("real");
    case Type::String: return QStringLiteral("string");
    case Type::Data: return QStringLiteral("data");
    case Type::Date: return QStringLiteral("date");
    case Type::Array: return QStringLiteral("array");
    case Type::Dictionary: return QStringLiteral("dictionary");
    case Type::Uid: return QStringLiteral("UID");
    }
    return QStringLiteral("unknown");
}

// Copy on write: values can share one container until one of them is about to change it. If b
// shares its array with a, use_count is 2 and b.asArray() copies the array first, leaving a as it
// was. Only this level is copied; nested containers stay shared until their own asArray() or
// asDictionary() is called.
void PlistValue::detach()
{
    if (array_ && array_.use_count() > 1)
        array_ = std::make_shared<PlistArray>(*array_);
    if (dictionary_ && dictionary_.use_count() > 1)
        dictionary_ = std::make_shared<PlistDictionary>(*dictionary_);
}

// A value of another type is replaced by an empty array and its old content is lost. Detaching
// happens when the reference is taken, not on each write, so take a new reference after copying
// the value; writes through an old one would show in the copy too.
PlistArray& PlistValue::asArray()
{
    if (!isArray()) {
        *this = PlistValue(PlistArray());
    }
    detach();
    return *array_;
}

// Works as asArray() does, including the loss of any content that is not a dictionary.
PlistDictionary& PlistValue::asDictionary()
{
    if (!isDictionary()) {
        *this = PlistValue(PlistDictionary());
    }
    detach();
    return *dictionary_;
}

namespace {

// Seconds and microseconds from the property-list epoch, or nothing when the
// date is invalid or beyond the signed 32-bit second range libplist stores.
std::optional<std::pair<int32_t, int32_t>> plistDate(const QDateTime& date)
{
    if (!date.isValid())
        return std::nullopt;
    const qint64 ms = date.toMSecsSinceEpoch() - kPlistEpochOffsetSeconds * 1000;
    // Floor division keeps the microseconds non-negative.
    qint64 sec = ms / 1000;
    qint64 rest = ms % 1000;
    // C++ division cuts toward zero, so a time before 2001 leaves a negative rest. For ms = -250
    // it gives sec 0 and rest -250, corrected to sec -1 and rest 750, which again adds up to -0.25
    // s.
    if (rest < 0) {
        --sec;
        rest += 1000;
    }
    // Tested after the correction, because that step can lower sec by one past the smallest value.
    if (sec < std::numeric_limits<int32_t>::min() || sec > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return std::make_pair(int32_t(sec), int32_t(rest * 1000));
}

QString dateRangeError(const QDateTime& date)
{
    // plistDate() gives nothing for two reasons; this finds out which one applied, to word the
    // message.
    return date.isValid() ? QStringLiteral("date %1 is outside the property-list date range")
                                .arg(date.toString(Qt::ISODate))
                          : QStringLiteral("a property list cannot hold an invalid date");
}

} // namespace

// Tells beforehand whether toNode() would refuse the tree, without building libplist nodes. It
// repeats the same checks and messages, so a rule changed in one must be changed in the other. The
// error describes the first offending value in walking order.
bool PlistValue::isEncodable(QString* error) const
{
    switch (type_) {
    case Type::Null:
        setError(error, QStringLiteral("a property list cannot hold an empty value"));
        return false;
    case Type::String:
        if (string_.contains(QChar(0))) {
            setError(error, QStringLiteral("a property-list string cannot hold a NUL character"));
            return false;
        }
        return true;
    case Type::Date:
        if (!plistDate(date_)) {
            setError(error, dateRangeError(date_));
            return false;
        }
        return true;
    case Type::Array:
        for (const PlistValue& item : toArray())
            if (!item.isEncodable(error))
                return false;
        return true;
    case Type::Dictionary:
        for (const auto& [key, value] : toDictionary()) {
            if (key.contains(QChar(0))) {
                setError(error, QStringLiteral("a property-list key cannot hold a NUL character"));
                return false;
            }
            if (!value.isEncodable(error))
                return false;
        }
        return true;
    // Booleans, integers, reals, data and UIDs have no value that is refused.
    default:
        return true;
    }
}

// Builds a libplist tree that the caller must release with plist_free(); null means failure.
// Recursion follows the nesting of the value, and no PlistLimits apply in this direction.
PlistValue::PlistNode PlistValue::toNode(QString* error) const
{
    switch (type_) {
    case Type::Null:
        setError(error, QStringLiteral("a property list cannot hold an empty value"));
        return nullptr;
    case Type::Bool:
        return plist_new_bool(bits_ != 0);
    case Type::Integer:
        // A negative number goes in as its bit pattern, which NodeReader turns back into the same
        // negative number.
        return unsigned_ ? newUnsignedNode(bits_) : plist_new_uint(bits_);
    case Type::Real:
        return plist_new_real(real_);
    case Type::String: {
        // libplist takes the text as a C string, so everything after a NUL would be lost without
        // notice.
        if (string_.contains(QChar(0))) {
            setError(error, QStringLiteral("a property-list string cannot hold a NUL character"));
            return nullptr;
        }
        // Held in a variable so that the characters stay alive while libplist copies them.
        const QByteArray utf8 = string_.toUtf8();
        return plist_new_string(utf8.constData());
    }
    case Type::Data:
        return plist_new_data(data_.constData(), uint64_t(data_.size()));
    case Type::Date: {
        const auto stamp = plistDate(date_);
        if (!stamp) {
            setError(error, dateRangeError(date_));
            return nullptr;
        }
        return plist_new_date(stamp->first, stamp->second);
    }
    case Type::Uid:
        return plist_new_uid(bits_);
    case Type::Array: {
        plist_t node = plist_new_array();
        for (const PlistValue& item : toArray()) {
            plist_t child = static_cast<plist_t>(item.toNode(error));
            if (!child) {
                // Children already appended belong to the array and are freed with it. The failed
                // child is null and needs no release of its own.
                plist_free(node);
                return nullptr;
            }
            // From here on the array owns the child, so the child must not be freed separately.
            plist_array_append_item(node, child);
        }
        return node;
    }
    case Type::Dictionary: {
        plist_t node = plist_new_dict();
        for (const auto& [key, value] : toDictionary()) {
            if (key.contains(QChar(0))) {
                setError(error, QStringLiteral("a property-list key cannot hold a NUL character"));
                plist_free(node);
                return nullptr;
            }
            plist_t child = static_cast<plist_t>(value.toNode(error));
            if (!child) {
                plist_free(node);
                return nullptr;
            }
            // libplist copies the key, so the temporary UTF-8 text may end with this statement;
            // the child now belongs to the dictionary.
            plist_dict_set_item(node, key.toUtf8().constData(), child);
        }
        return node;
    }
    }
    return nullptr;
}

// The node remains the caller's to free, and the result holds copies only. The root counts as
// level 1, as in BinaryWalker.
std::optional<PlistValue> PlistValue::fromNode(PlistNode node, QString* error, const PlistLimits& limits)
{
    NodeReader reader{limits, error};
    return reader.read(static_cast<plist_t>(node), 1);
}

// An empty result means failure, since a binary list that was written has at least its header and
// trailer.
QByteArray PlistValue::toBinary(QString* error) const
{
    plist_t node = static_cast<plist_t>(toNode(error));
    if (!node)
        return {};
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &out, &length);
    // The written bytes are a separate buffer, so the tree can go before the result is checked,
    // and one call covers both outcomes.
    plist_free(node);
    if (!out) {
        setError(error, QStringLiteral("cannot write the binary property list"));
        return {};
    }
    // Copied first, because libplist's buffer has to go back through its own free function.
    QByteArray bytes(out, qsizetype(length));
    plist_to_bin_free(out);
    return bytes;
}

// Same steps and same ownership as toBinary(). A UID comes out as a "CF$UID" dictionary, which
// NodeReader folds back into a UID when the text is parsed.
QByteArray PlistValue::toXml(QString* error) const
{
    plist_t node = static_cast<plist_t>(toNode(error));
    if (!node)
        return {};
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &out, &length);
    plist_free(node);
    if (!out) {
        setError(error, QStringLiteral("cannot write the XML property list"));
        return {};
    }
    QByteArray bytes(out, qsizetype(length));
    plist_to_xml_free(out);
    return bytes;
}

// Runs in stages, each relying on the one before: size, form, pre-check, libplist, then conversion
// into values. An input that fails a stage never reaches the next.
std::optional<PlistValue> PlistValue::parse(const QByteArray& bytes, QString* error, const PlistLimits& limits)
{
    if (bytes.isEmpty()) {
        setError(error, QStringLiteral("property list is empty"));
        return std::nullopt;
    }
    // libplist takes lengths as 32-bit numbers, so the cap also keeps the uint32_t casts below
    // from cutting the size, however large maxBytes is.
    const qint64 cap = std::min<qint64>(limits.maxBytes, std::numeric_limits<uint32_t>::max());
    if (bytes.size() > cap) {
        setError(error, QStringLiteral("property list is too large (%1 bytes, at most %2)").arg(bytes.size()).arg(cap));
        return std::nullopt;
    }
    plist_t node = nullptr;
    if (bytes.startsWith("bplist")) {
        // Another binary version is refused here; it must not fall through to the XML branch, nor
        // reach the walker, which knows only this layout.
        if (!bytes.startsWith("bplist00")) {
            setError(error, QStringLiteral("unsupported binary property-list version"));
            return std::nullopt;
        }
        BinaryWalker walker(bytes, limits);
        // Must come before plist_from_bin(), which would otherwise expand the input before any
        // limit had been applied.
        if (!walker.run(error))
            return std::nullopt;
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &node);
    } else {
        if (!scanXml(bytes, limits, error))
            return std::nullopt;
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &node);
    }
    if (!node) {
        setError(error, QStringLiteral("not a readable property list (malformed or truncated)"));
        return std::nullopt;
    }
    std::optional<PlistValue> value = fromNode(node, error, limits);
    // Freed whether or not the conversion succeeded; the value no longer depends on the node.
    plist_free(node);
    return value;
}

// --- PlistDictionary -------------------------------------------------------

PlistDictionary::PlistDictionary(std::initializer_list<Entry> entries)
{
    // Going through insert() keeps the index in step; of a repeated key the last value counts, in
    // the place of the first.
    for (const Entry& e : entries)
        insert(e.first, e.second);
}

// entries_ keeps the order of insertion and index_ maps each key to its position there; both must
// change together. An existing key keeps its position and only its value is replaced, so keys stay
// unique.
void PlistDictionary::insert(const QString& key, const PlistValue& value)
{
    const auto it = index_.constFind(key);
    if (it != index_.constEnd()) {
        entries_[*it].second = value;
        return;
    }
    // The size before appending is the position the new entry is about to take, so these two
    // statements cannot be swapped as they stand.
    index_.insert(key, entries_.size());
    entries_.append({key, value});
}

bool PlistDictionary::remove(const QString& key)
{
    const auto it = index_.constFind(key);
    if (it == index_.constEnd())
        return false;
    // Copied out because clearing the index invalidates the iterator.
    const qsizetype at = *it;
    entries_.removeAt(at);
    // Entries behind the removed one move up: taking b from a, b, c moves c from 2 to 1. The index
    // is therefore rebuilt, which makes removal take time in proportion to the number of entries.
    index_.clear();
    for (qsizetype i = 0; i < entries_.size(); ++i)
        index_.insert(entries_.at(i).first, i);
    return true;
}

PlistValue PlistDictionary::value(const QString& key) const
{
    const PlistValue* v = find(key);
    return v ? *v : PlistValue();
}

// Avoids the copy that value() makes. The pointer leads into entries_ and must not be kept across
// an insert() or remove(), which may move the entries.
const PlistValue* PlistDictionary::find(const QString& key) const
{
    const auto it = index_.constFind(key);
    return it == index_.constEnd() ? nullptr : &entries_.at(*it).second;
}

// Lets the caller change a value in place. The key is not exposed, so index_ stays correct.
PlistValue* PlistDictionary::find(const QString& key)
{
    const auto it = index_.constFind(key);
    return it == index_.constEnd() ? nullptr : &entries_[*it].second;
}

QStringList PlistDictionary::keys() const
{
    QStringList list;
    list.reserve(entries_.size());
    for (const Entry& e : entries_)
        list.append(e.first);
    return list;
}

// The order of entries does not matter. Keys are unique, so equal sizes together with each key
// found in the other mean that both have the same keys.
bool PlistDictionary::operator==(const PlistDictionary& other) const
{
    if (size() != other.size())
        return false;
    for (const Entry& e : entries_) {
        const PlistValue* v = other.find(e.first);
        if (!v || *v != e.second)
            return false;
    }
    return true;
}

} // namespace platform
