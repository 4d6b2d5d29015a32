// Keyed archives: writing the standard form and reading it back defensively.
// The reader checks the whole object graph reachable from "$top" once, up
// front (range of every UID, cycles, depth, allowed classes), so the typed
// reads that follow can walk references without further guards.
#include "platform/plist/KeyedArchiver.h"

#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

#include <vector>

namespace platform {

namespace {

const QString kClass = QStringLiteral("$class");
const QString kClassName = QStringLiteral("$classname");
const QString kClasses = QStringLiteral("$classes");
const QString kObjects = QStringLiteral("NS.objects");
const QString kKeys = QStringLiteral("NS.keys");
// Written by finish as "$version" and demanded by the reader, so a change here makes existing
// archives unreadable.
constexpr qint64 kArchiveVersion = 100000;
// Seconds from 1970-01-01 to 2001-01-01, the reference date of NSDate.
constexpr qint64 kReferenceDateOffsetSeconds = 978307200;

// Order is kept, and it matters: a dictionary pairs entry i of its keys with entry i of its
// objects.
PlistValue uidArray(const QList<ArchiveRef>& refs)
{
    PlistArray array;
    array.reserve(refs.size());
    for (const ArchiveRef& r : refs)
        array.append(PlistValue::uid(r.uid));
    return PlistValue(std::move(array));
}

} // namespace

// --- Writing ---------------------------------------------------------------

KeyedArchiver::KeyedArchiver()
{
    // Taken before anything else is added, so that uid 0 can serve as the null reference and the
    // first real entry gets uid 1.
    objects_.append(PlistValue(QStringLiteral("$null")));
}

// A reference is the index of its entry, so entries may be changed in place but must not be
// removed or reordered once a uid has been handed out.
ArchiveRef KeyedArchiver::append(const PlistValue& object)
{
    objects_.append(object);
    return ArchiveRef{quint64(objects_.size() - 1)};
}

// Makes the class record on first use and shares it afterwards. The lookup goes by name alone: the
// chain given first is the one stored, and a later call with a different chain gets the same
// record. An empty chain becomes the name followed by NSObject.
ArchiveRef KeyedArchiver::classRecord(const QString& className, const QStringList& classes)
{
    const auto it = classes_.constFind(className);
    if (it != classes_.constEnd())
        return ArchiveRef{*it};
    const QStringList chain = classes.isEmpty() ? QStringList{className, QStringLiteral("NSObject")} : classes;
    PlistDictionary record;
    record.insert(kClasses, PlistValue(chain));
    record.insert(kClassName, PlistValue(className));
    const ArchiveRef ref = append(PlistValue(std::move(record)));
    classes_.insert(className, ref.uid);
    return ref;
}

// Adds an empty dictionary entry and links it to its class before members are set. In a new
// archiver the first NSArray gets uid 1 and its class record uid 2; a second NSArray gets uid 3
// and points to record 2 again.
ArchiveRef KeyedArchiver::beginObject(const QString& className, const QStringList& classes)
{
    const ArchiveRef object = append(PlistValue(PlistDictionary()));
    const ArchiveRef cls = classRecord(className, classes);
    // The entry is looked up by index again because classRecord may have appended to the table,
    // which can move the entries and would leave an earlier C++ reference dangling.
    objects_[qsizetype(object.uid)].asDictionary().insert(kClass, PlistValue::uid(cls.uid));
    return object;
}

// All encode overloads end here. An unusable target, such as the null reference, a uid past the
// table or a string entry, is ignored without a sign to the caller. The "$class" test also
// protects class records, which carry no such key.
void KeyedArchiver::set(ArchiveRef object, const QString& key, const PlistValue& value)
{
    if (object.isNull() || object.uid >= quint64(objects_.size()))
        return;
    PlistValue& target = objects_[qsizetype(object.uid)];
    if (!target.isDictionary() || !target.contains(kClass))
        return; // not an object made by beginObject
    target.asDictionary().insert(key, value);
}

// Numbers and booleans are stored in place, while strings and data become entries of their own and
// leave only a UID in the object. The int overload is needed because an int converts equally well
// to bool, qint64 and double, which would make the call ambiguous.
void KeyedArchiver::encode(ArchiveRef object, const QString& key, bool value) { set(object, key, PlistValue(value)); }
void KeyedArchiver::encode(ArchiveRef object, const QString& key, int value) { set(object, key, PlistValue(value)); }
void KeyedArchiver::encode(ArchiveRef object, const QString& key, qint64 value) { set(object, key, PlistValue(value)); }
void KeyedArchiver::encode(ArchiveRef object, const QString& key, double value) { set(object, key, PlistValue(value)); }

void KeyedArchiver::encode(ArchiveRef object, const QString& key, const QString& value)
{
    set(object, key, PlistValue::uid(addString(value).uid));
}

// Without this overload a string literal would choose the bool one, since pointer to bool is a
// built-in conversion and ranks above constructing a QString.
void KeyedArchiver::encode(ArchiveRef object, const QString& key, const char* utf8)
{
    encode(object, key, QString::fromUtf8(utf8));
}

void KeyedArchiver::encode(ArchiveRef object, const QString& key, const QByteArray& data)
{
    set(object, key, PlistValue::uid(addData(data).uid));
}

void KeyedArchiver::encode(ArchiveRef object, const QString& key, ArchiveRef reference)
{
    set(object, key, PlistValue::uid(reference.uid));
}

void KeyedArchiver::encodeNull(ArchiveRef object, const QString& key)
{
    set(object, key, PlistValue::uid(0));
}

// Equal strings share one entry, so a key used by a hundred dictionaries is stored once. Since set
// refuses string entries, one user cannot change the text for the others.
ArchiveRef KeyedArchiver::addString(const QString& value)
{
    const auto it = strings_.constFind(value);
    if (it != strings_.constEnd())
        return ArchiveRef{*it};
    const ArchiveRef ref = append(PlistValue(value));
    strings_.insert(value, ref.uid);
    return ref;
}

// Unlike strings, equal data added twice takes two entries.
ArchiveRef KeyedArchiver::addData(const QByteArray& data)
{
    return append(PlistValue(data));
}

// A value that is neither number nor boolean yields the null reference and adds no entry.
ArchiveRef KeyedArchiver::addNumber(const PlistValue& number)
{
    if (!number.isNumber() && !number.isBool())
        return ArchiveRef{};
    return append(number);
}

ArchiveRef KeyedArchiver::addArray(const QList<ArchiveRef>& items)
{
    const ArchiveRef array = beginObject(QStringLiteral("NSArray"));
    set(array, kObjects, uidArray(items));
    return array;
}

// The two lists are matched by position and need equal lengths; decodeValue rejects a dictionary
// in which they differ.
ArchiveRef KeyedArchiver::addDictionary(const QList<ArchiveRef>& keys, const QList<ArchiveRef>& objects)
{
    const ArchiveRef dictionary = beginObject(QStringLiteral("NSDictionary"));
    set(dictionary, kKeys, uidArray(keys));
    set(dictionary, kObjects, uidArray(objects));
    return dictionary;
}

// Adds a value of any shape by recursion, children before their collection. In a new archiver, [1,
// "a"] puts 1 at uid 1, "a" at uid 2, the NSArray at uid 3 and its class record at uid 4. A null
// becomes the null reference, which decodeValue refuses inside a collection.
ArchiveRef KeyedArchiver::addValue(const PlistValue& value)
{
    switch (value.type()) {
    case PlistValue::Type::Null:
        return ArchiveRef{};
    case PlistValue::Type::Bool:
    case PlistValue::Type::Integer:
    case PlistValue::Type::Real:
        return addNumber(value);
    case PlistValue::Type::String:
        return addString(value.toString());
    case PlistValue::Type::Data:
        return addData(value.toData());
    case PlistValue::Type::Date: {
        const ArchiveRef date = beginObject(QStringLiteral("NSDate"));
        // One second past the reference date is 978307201000 ms since 1970 and becomes 1.0.
        // Dividing by a double keeps the milliseconds as a fraction.
        const double seconds = double(value.toDate().toMSecsSinceEpoch()) / 1000.0 - double(kReferenceDateOffsetSeconds);
        set(date, QStringLiteral("NS.time"), PlistValue(seconds));
        return date;
    }
    case PlistValue::Type::Uid:
        // Taken as a reference into this archiver's own table and passed through without adding an
        // entry.
        return ArchiveRef{value.toUid()};
    case PlistValue::Type::Array: {
        QList<ArchiveRef> items;
        for (const PlistValue& item : value.toArray())
            items.append(addValue(item));
        return addArray(items);
    }
    case PlistValue::Type::Dictionary: {
        QList<ArchiveRef> keys, objects;
        for (const auto& [key, item] : value.toDictionary()) {
            keys.append(addString(key));
            objects.append(addValue(item));
        }
        return addDictionary(keys, objects);
    }
    }
    return ArchiveRef{};
}

// Names an entry point. The reader starts its check from these, so an object that no top key leads
// to is written but cannot be read back.
void KeyedArchiver::setTop(const QString& key, ArchiveRef reference)
{
    top_.insert(key, PlistValue::uid(reference.uid));
}

// Builds a new root around the current table and leaves the archiver as it is, so more objects can
// be added and finish called again.
PlistValue KeyedArchiver::finish() const
{
    PlistDictionary root;
    root.insert(QStringLiteral("$version"), PlistValue(kArchiveVersion));
    root.insert(QStringLiteral("$archiver"), PlistValue(QStringLiteral("NSKeyedArchiver")));
    root.insert(QStringLiteral("$top"), PlistValue(top_));
    root.insert(QStringLiteral("$objects"), PlistValue(objects_));
    return PlistValue(std::move(root));
}

QByteArray KeyedArchiver::finishBinary(QString* error) const
{
    return finish().toBinary(error);
}

QByteArray KeyedArchiver::finishXml(QString* error) const
{
    return finish().toXml(error);
}

// --- Reading ---------------------------------------------------------------

struct ArchivedObject::State {
    PlistArray objects;
    PlistDictionary top;
    QSet<QString> allowed;
    PlistLimits limits;
    // Shared by the unarchiver and the objects it hands out: after one failure, the decode calls
    // on all of them return nothing.
    bool failed = false;
    QString error;
    // Check results per entry of "$objects": 0 unseen, 1 on the current path, 2 checked.
    std::vector<quint8> mark;
    // Levels of nesting from an entry down, itself included: 1 for a string, 2 for an array of
    // strings. It has a meaning only once the entry's mark is 2.
    std::vector<int> height;

    // Keeps the first message only, so the error names the original cause and not a failure that
    // followed from it.
    void fail(const QString& message)
    {
        if (failed)
            return;
        failed = true;
        error = message;
    }

    // Checks the range and nothing else. Class records are fetched through here because they are
    // validated without ever being marked, so follow would refuse them; members and top objects go
    // through follow.
    const PlistValue* entry(quint64 uid) const
    {
        return uid < quint64(objects.size()) ? &objects.at(qsizetype(uid)) : nullptr;
    }

    // The class name of an object entry, or empty when it is not an object.
    QString classOf(const PlistValue& object) const
    {
        const PlistValue cls = object.value(kClass);
        if (!cls.isUid())
            return {};
        const PlistValue* record = entry(cls.toUid());
        return record ? record->value(kClassName).toString() : QString();
    }

    // Passes a record with a string name that is on the allow list and a chain that is either
    // absent or a list of strings. Only the name itself is compared, so a subclass must be listed
    // even if its chain names an allowed class.
    bool checkClassRecord(quint64 uid)
    {
        const PlistValue* record = entry(uid);
        if (!record) {
            fail(QStringLiteral("keyed archive has a class reference out of range"));
            return false;
        }
        const PlistValue name = record->value(kClassName);
        if (!record->isDictionary() || !name.isString()) {
            fail(QStringLiteral("keyed archive has a malformed class record"));
            return false;
        }
        const PlistValue chain = record->value(kClasses);
        if (!chain.isNull() && !chain.toStringList()) {
            fail(QStringLiteral("keyed archive has a malformed class record"));
            return false;
        }
        if (!allowed.contains(name.toString())) {
            fail(QStringLiteral("keyed archive holds an object of class \"%1\", which is not allowed here")
                     .arg(name.toString().left(200)));
            return false;
        }
        return true;
    }

    // Collects the UIDs inside a stored value (arrays of references and the like).
    static void collect(const PlistValue& value, std::vector<quint64>& out)
    {
        // References are gathered from in-place containers at any depth, because one missed here
        // would stay unmarked and follow would refuse it later.
        if (value.isUid()) {
            out.push_back(value.toUid());
        } else if (value.isArray()) {
            for (const PlistValue& item : value.toArray())
                collect(item, out);
        } else if (value.isDictionary()) {
            for (const auto& [key, item] : value.toDictionary())
                collect(item, out);
        }
    }

    // Checks the entry `uid` reached at nesting `depth` and everything it refers to.
    bool check(quint64 uid, int depth)
    {
        if (failed)
            return false;
        const PlistValue* object = entry(uid);
        if (!object) {
            fail(QStringLiteral("keyed archive has a reference out of range (%1 of %2 objects)")
                     .arg(uid)
                     .arg(objects.size()));
            return false;
        }
        // For A -> B -> A, A was marked 1 before its members were visited, so arriving at it again
        // is recognized at once. Without this the walk would go round until the depth limit and
        // report excessive nesting instead.
        if (mark[uid] == 1) {
            fail(QStringLiteral("keyed archive contains a reference cycle"));
            return false;
        }
        if (mark[uid] == 2) {
            // A checked entry is not walked again, however many objects share it, but it may now
            // sit deeper than before. With a limit of 4, an entry of height 3 passes at depth 1,
            // ending on level 3, and fails at depth 3, where it would end on level 3 + 3 - 1 = 5.
            if (depth + height[uid] - 1 > limits.maxDepth) {
                fail(QStringLiteral("keyed archive is nested deeper than %1 levels").arg(limits.maxDepth));
                return false;
            }
            return true;
        }
        if (depth > limits.maxDepth) {
            fail(QStringLiteral("keyed archive is nested deeper than %1 levels").arg(limits.maxDepth));
            return false;
        }
        int h = 1;
        {
            switch (object->type()) {
            // These refer to nothing further and finish with height 1. The "$null" string in entry
            // 0 passes here too, so null references do not fail the check.
            case PlistValue::Type::Bool:
            case PlistValue::Type::Integer:
            case PlistValue::Type::Real:
            case PlistValue::Type::String:
            case PlistValue::Type::Data:
            case PlistValue::Type::Date:
                break;
            case PlistValue::Type::Dictionary: {
                const PlistValue cls = object->value(kClass);
                // A class record as written by this archiver has no "$class", so a member that
                // points at one fails here instead of being read as an object.
                if (!cls.isUid()) {
                    fail(QStringLiteral("keyed archive has an object without a class"));
                    return false;
                }
                if (!checkClassRecord(cls.toUid()))
                    return false;
                mark[uid] = 1;
                for (const auto& [key, value] : object->toDictionary()) {
                    // The class link was judged by checkClassRecord above; walked as a member, the
                    // record would be rejected as an object without a class.
                    if (key == kClass)
                        continue;
                    std::vector<quint64> refs;
                    collect(value, refs);
                    for (quint64 child : refs) {
                        if (!check(child, depth + 1))
                            return false;
                        // The child has passed by now, so its height is final, and this entry is
                        // one level taller than its tallest child.
                        h = std::max(h, height[child] + 1);
                    }
                }
                break;
            }
            default:
                // A bare array, a null or a UID cannot be a table entry; a collection has to be an
                // object with a class.
                fail(QStringLiteral("keyed archive has an object entry of type %1").arg(object->typeName()));
                return false;
            }
        }
        // Set only after every child has passed. follow relies on this: a 2 vouches for the entry
        // and for all it refers to.
        mark[uid] = 2;
        height[uid] = h;
        return true;
    }

    // The entry a reference leads to. Every read follows references through
    // here: only entries the check above passed are handed out, so a read
    // never leaves the checked graph (or the table).
    const PlistValue* follow(quint64 uid)
    {
        if (uid < quint64(objects.size()) && uid < mark.size() && mark[uid] == 2)
            return &objects.at(qsizetype(uid));
        fail(QStringLiteral("keyed archive refers to object %1, which was not checked").arg(uid));
        return nullptr;
    }
};

// Does all the validation up front. A failure at any step still leaves a constructed unarchiver,
// so callers learn of it through ok and error, and decodeTopObject then returns nothing.
KeyedUnarchiver::KeyedUnarchiver(const QByteArray& bytes, const QStringList& allowedClasses,
                                 const PlistLimits& limits)
    : state_(std::make_shared<ArchivedObject::State>())
{
    auto& s = *state_;
    s.limits = limits;
    s.allowed = QSet<QString>(allowedClasses.begin(), allowedClasses.end());

    QString error;
    const std::optional<PlistValue> root = PlistValue::parse(bytes, &error, limits);
    if (!root) {
        s.fail(QStringLiteral("keyed archive cannot be read: %1").arg(error));
        return;
    }
    if (!root->isDictionary() || root->value(QStringLiteral("$archiver")).toString() != QLatin1String("NSKeyedArchiver")) {
        s.fail(QStringLiteral("not a keyed archive"));
        return;
    }
    if (root->value(QStringLiteral("$version")).toInt64(-1) != kArchiveVersion) {
        s.fail(QStringLiteral("keyed archive has an unsupported version"));
        return;
    }
    const PlistValue objects = root->value(QStringLiteral("$objects"));
    const PlistValue top = root->value(QStringLiteral("$top"));
    if (!objects.isArray() || objects.size() == 0 || !top.isDictionary()) {
        s.fail(QStringLiteral("keyed archive lacks its object table or its top"));
        return;
    }
    // Entry 0 is what the null reference names; anything but the "$null"
    // string there would turn every null reference into a real object.
    if (objects.at(0) != PlistValue(QStringLiteral("$null"))) {
        s.fail(QStringLiteral("keyed archive's first object is not \"$null\""));
        return;
    }
    s.objects = objects.toArray();
    s.top = top.toDictionary();
    // Sized to the table before the walk starts, because check indexes both by uid.
    s.mark.assign(size_t(s.objects.size()), 0);
    s.height.assign(size_t(s.objects.size()), 0);
    for (const auto& [key, value] : s.top) {
        if (!value.isUid()) {
            s.fail(QStringLiteral("keyed archive top \"%1\" is not a reference").arg(key.left(200)));
            return;
        }
        // Top objects sit at depth 1. Marks carry over from one key to the next, so an object
        // shared by several keys is walked once. Entries that no key reaches keep mark 0, and
        // follow refuses them.
        if (!s.check(value.toUid(), 1))
            return;
    }
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

bool KeyedUnarchiver::ok() const { return !state_->failed; }
QString KeyedUnarchiver::error() const { return state_->error; }

// Still lists the keys after the graph check has failed, but is empty when reading stopped before
// the top was stored.
QStringList KeyedUnarchiver::topKeys() const { return state_->top.keys(); }

// Stricter than the decode calls on ArchivedObject: a missing or null top object is an error that
// ends all reading, while there a missing or null member just returns nothing.
std::optional<ArchivedObject> KeyedUnarchiver::decodeTopObject(const QString& key)
{
    auto& s = *state_;
    if (s.failed)
        return std::nullopt;
    const PlistValue* ref = s.top.find(key);
    if (!ref) {
        s.fail(QStringLiteral("keyed archive has no top object \"%1\"").arg(key));
        return std::nullopt;
    }
    const quint64 uid = ref->toUid();
    if (uid == 0) {
        s.fail(QStringLiteral("keyed archive top object \"%1\" is null").arg(key));
        return std::nullopt;
    }
    const PlistValue* object = s.follow(uid);
    if (!object)
        return std::nullopt;
    // A top key may lead to a bare string or number. That passes the graph check, but it has no
    // class and so cannot become an ArchivedObject.
    if (s.classOf(*object).isEmpty()) {
        s.fail(QStringLiteral("keyed archive top \"%1\" is not an object").arg(key));
        return std::nullopt;
    }
    return ArchivedObject(state_, uid);
}

// --- ArchivedObject --------------------------------------------------------

QString ArchivedObject::className() const
{
    // The uid needs no range check here, because each place that makes an ArchivedObject has first
    // passed its uid through follow.
    return state_->classOf(state_->objects.at(qsizetype(uid_)));
}

QStringList ArchivedObject::keys() const
{
    QStringList keys = state_->objects.at(qsizetype(uid_)).toDictionary().keys();
    // The class link is part of the archive's structure and not a member, so it is hidden here as
    // in contains and the decode calls; className reports it.
    keys.removeAll(kClass);
    return keys;
}

bool ArchivedObject::contains(const QString& key) const
{
    return key != kClass && state_->objects.at(qsizetype(uid_)).contains(key);
}

namespace {

// The stored value under `key` with one reference followed: nothing for an
// absent key (or a reference that leads nowhere, which sets the error), a
// null value for the null reference.
std::optional<PlistValue> lookUp(ArchivedObject::State& s, quint64 object, const QString& key)
{
    if (key == kClass)
        return std::nullopt;
    const PlistValue* stored = s.objects.at(qsizetype(object)).toDictionary().find(key);
    if (!stored)
        return std::nullopt;
    if (stored->isUid()) {
        const quint64 uid = stored->toUid();
        if (uid == 0)
            return PlistValue(); // the null reference
        const PlistValue* target = s.follow(uid);
        if (!target)
            return std::nullopt;
        return *target;
    }
    return *stored;
}

// A member of an object entry with one reference followed (NSData and
// NSString keep their contents in place, but a reference is accepted too).
PlistValue member(ArchivedObject::State& s, const PlistValue& object, const QString& key)
{
    // A null or refused reference comes back as a null value, which then fails the type test of
    // the caller.
    const PlistValue v = object.value(key);
    if (v.isUid()) {
        const PlistValue* target = v.toUid() == 0 ? nullptr : s.follow(v.toUid());
        return target ? *target : PlistValue();
    }
    return v;
}

bool isA(const ArchivedObject::State& s, const PlistValue& value, std::initializer_list<const char*> classes)
{
    // Compares the entry's own class name exactly and ignores the "$classes" chain, so a custom
    // subclass of NSArray is not accepted as an array.
    const QString name = s.classOf(value);
    for (const char* c : classes)
        if (name == QLatin1String(c))
            return true;
    return false;
}

} // namespace

// Common start of the typed reads. It puts `s`, `found`, `v` and `wrongType` into the calling
// method's scope and returns early after an earlier failure, for an absent key and for a null.
// Those three look alike to the caller, who needs the unarchiver's ok to tell a failure from a
// missing member. `v` refers into `found`, so both must stay in the same scope, and `what` has to
// be a string literal because of QStringLiteral.
#define VL_ARCHIVE_READ_PREAMBLE(what)                                                                      \
    auto& s = *state_;                                                                                      \
    if (s.failed)                                                                                           \
        return std::nullopt;                                                                                \
    const std::optional<PlistValue> found = lookUp(s, uid_, key);                                           \
    if (!found || found->isNull())                                                                          \
        return std::nullopt;                                                                                \
    const PlistValue& v = *found;                                                                           \
    auto wrongType = [&]() {                                                                                \
        s.fail(QStringLiteral("keyed archive key \"%1\" of %2: expected %3, found %4")                      \
                   .arg(key.left(200), className(), QStringLiteral(what),                                   \
                        s.classOf(v).isEmpty() ? v.typeName() : s.classOf(v)));                             \
    };

std::optional<qint64> ArchivedObject::decodeInt(const QString& key) const
{
    VL_ARCHIVE_READ_PREAMBLE("integer")
    bool ok = false;
    // The flag separates a stored 0 from a value that cannot be given as an integer; the latter is
    // an error, not an absent member.
    const qint64 value = v.toInt64(0, &ok);
    if (!ok) {
        wrongType();
        return std::nullopt;
    }
    return value;
}

std::optional<bool> ArchivedObject::decodeBool(const QString& key) const
{
    VL_ARCHIVE_READ_PREAMBLE("boolean")
    if (!v.isBool()) {
        // There is no conversion from numbers: an integer 0 or 1 under the key counts as the wrong
        // type and ends all reading.
        wrongType();
        return std::nullopt;
    }
    return v.toBool();
}

std::optional<double> ArchivedObject::decodeDouble(const QString& key) const
{
    VL_ARCHIVE_READ_PREAMBLE("real")
    bool ok = false;
    const double value = v.toDouble(0, &ok);
    if (!ok) {
        wrongType();
        return std::nullopt;
    }
    return value;
}

std::optional<QString> ArchivedObject::decodeString(const QString& key) const
{
    VL_ARCHIVE_READ_PREAMBLE("string")
    if (v.isString())
        return v.toString();
    // The text may also sit in a string object under NS.string, either in place or behind one more
    // reference, which member follows.
    if (isA(s, v, {"NSString", "NSMutableString"}) && member(s, v, QStringLiteral("NS.string")).isString())
        return member(s, v, QStringLiteral("NS.string")).toString();
    wrongType();
    return std::nullopt;
}

std::optional<QByteArray> ArchivedObject::decodeData(const QString& key) const
{
    VL_ARCHIVE_READ_PREAMBLE("data")
    if (v.isData())
        return v.toData();
    // The same two forms as for strings, with the bytes of a data object under NS.bytes.
    if (isA(s, v, {"NSData", "NSMutableData"}) && member(s, v, QStringLiteral("NS.bytes")).isData())
        return member(s, v, QStringLiteral("NS.bytes")).toData();
    wrongType();
    return std::nullopt;
}

std::optional<ArchivedObject> ArchivedObject::decodeObject(const QString& key) const
{
    auto& s = *state_;
    if (s.failed)
        return std::nullopt;
    // Works on the stored value and not through lookUp, which returns the target but drops the uid
    // that the new ArchivedObject needs.
    const PlistValue* stored = s.objects.at(qsizetype(uid_)).toDictionary().find(key);
    if (!stored || key == kClass)
        return std::nullopt;
    if (stored->isUid() && stored->toUid() == 0)
        return std::nullopt; // the null reference
    // A value held in place has no uid to wrap, so it becomes a null target and ends in the error
    // below.
    const PlistValue* target = stored->isUid() ? s.follow(stored->toUid()) : nullptr;
    if (s.failed)
        return std::nullopt;
    if (!target || s.classOf(*target).isEmpty()) {
        s.fail(QStringLiteral("keyed archive key \"%1\" of %2: expected an object").arg(key.left(200), className()));
        return std::nullopt;
    }
    return ArchivedObject(state_, stored->toUid());
}

std::optional<QList<ArchivedObject>> ArchivedObject::decodeObjectArray(const QString& key) const
{
    VL_ARCHIVE_READ_PREAMBLE("array")
    if (!isA(s, v, {"NSArray", "NSMutableArray"}) || !v.value(kObjects).isArray()) {
        wrongType();
        return std::nullopt;
    }
    QList<ArchivedObject> items;
    // Each element has to be a reference to an object with a class; a null reference or a bare
    // string fails the whole read. An empty array gives an empty list, distinct from the nothing
    // returned for an absent key.
    for (const PlistValue& ref : v.value(kObjects).toArray()) {
        const PlistValue* target = ref.isUid() && ref.toUid() != 0 ? s.follow(ref.toUid()) : nullptr;
        if (s.failed)
            return std::nullopt;
        if (!target || s.classOf(*target).isEmpty()) {
            s.fail(QStringLiteral("keyed archive key \"%1\" of %2: array element is not an object")
                       .arg(key.left(200), className()));
            return std::nullopt;
        }
        items.append(ArchivedObject(state_, ref.toUid()));
    }
    return items;
}

namespace {

// Converts archive entries into plain values. References are followed
// through the checked graph, and the walk keeps its own bounds as well: the
// entries on the current path (a cycle fails), the depth in references
// followed, and the
// number of values produced, since an entry shared by many collections is
// copied once per use.
class PlainWalk {
public:
    explicit PlainWalk(ArchivedObject::State& s) : s_(s), onPath_(size_t(s.objects.size()), 0) {}

    // Nothing (with an error) for objects that are not plain collections,
    // dates, strings, numbers or data.
    std::optional<PlistValue> toPlain(const PlistValue& v, int depth = 1)
    {
        if (s_.failed)
            return std::nullopt;
        if (depth > s_.limits.maxDepth) {
            s_.fail(QStringLiteral("keyed archive is nested deeper than %1 levels").arg(s_.limits.maxDepth));
            return std::nullopt;
        }
        // A reference and its target are counted separately, so a referenced array of three
        // strings costs 2 + 3 * 2 = 8. The count runs through the whole walk. Without it, a chain
        // of 20 arrays that each list the next one twice would grow to over a million values from
        // a tiny file.
        if (++produced_ > s_.limits.maxElements) {
            s_.fail(QStringLiteral("keyed archive expands to more than %1 values").arg(s_.limits.maxElements));
            return std::nullopt;
        }
        if (v.isUid()) {
            const quint64 uid = v.toUid();
            if (uid == 0) {
                s_.fail(QStringLiteral("keyed archive collection holds the null reference"));
                return std::nullopt;
            }
            const PlistValue* target = s_.follow(uid);
            if (!target)
                return std::nullopt;
            if (onPath_[uid]) {
                s_.fail(QStringLiteral("keyed archive contains a reference cycle"));
                return std::nullopt;
            }
            onPath_[uid] = 1;
            std::optional<PlistValue> plain = toPlain(*target, depth + 1);
            // Taken off the path again, so that one entry may occur twice side by side, as in an
            // array listing the same string two times. Only an entry inside itself is a cycle.
            onPath_[uid] = 0;
            return plain;
        }
        if (!v.isDictionary())
            return v; // a string, number, data or date entry
        return objectToPlain(v, depth);
    }

private:
    std::optional<PlistValue> objectToPlain(const PlistValue& v, int depth)
    {
        const QString cls = s_.classOf(v);
        const PlistValue objects = v.value(kObjects);
        if ((cls == QLatin1String("NSArray") || cls == QLatin1String("NSMutableArray")) && objects.isArray()) {
            PlistArray array;
            for (const PlistValue& item : objects.toArray()) {
                // The depth is passed on unchanged because toPlain adds a level when it follows
                // the item's reference.
                auto plain = toPlain(item, depth);
                if (!plain)
                    return std::nullopt;
                array.append(*plain);
            }
            return PlistValue(std::move(array));
        }
        const PlistValue keys = v.value(kKeys);
        // Key and object arrays of different lengths fail this test and fall through to the error
        // at the end.
        if ((cls == QLatin1String("NSDictionary") || cls == QLatin1String("NSMutableDictionary")) && objects.isArray()
            && keys.isArray() && keys.size() == objects.size()) {
            PlistDictionary dictionary;
            for (qsizetype i = 0; i < keys.size(); ++i) {
                auto key = toPlain(keys.at(i), depth);
                // The object is converted only if its key was, so the walk stops at the first
                // failure.
                auto item = key ? toPlain(objects.at(i), depth) : std::nullopt;
                if (!key || !item)
                    return std::nullopt;
                if (!key->isString()) {
                    s_.fail(QStringLiteral("keyed archive dictionary has a key that is not a string"));
                    return std::nullopt;
                }
                dictionary.insert(key->toString(), *item);
            }
            return PlistValue(std::move(dictionary));
        }
        if (cls == QLatin1String("NSDate") && member(s_, v, QStringLiteral("NS.time")).isNumber()) {
            const double seconds = member(s_, v, QStringLiteral("NS.time")).toDouble();
            // 1e14 seconds are 1e17 ms, well within a qint64, which ends near 9.2e18. NaN and
            // infinity are turned away because llround has no usable result for them.
            if (!std::isfinite(seconds) || std::abs(seconds) > 1e14) {
                s_.fail(QStringLiteral("keyed archive has a date out of range"));
                return std::nullopt;
            }
            // The reverse of what addValue stores: 1.0 becomes 978307201000 ms. Rounding recovers
            // the exact millisecond where the double lies slightly below it; truncating would lose
            // one.
            const qint64 ms = qint64(std::llround((seconds + double(kReferenceDateOffsetSeconds)) * 1000.0));
            return PlistValue(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
        }
        if ((cls == QLatin1String("NSString") || cls == QLatin1String("NSMutableString"))
            && member(s_, v, QStringLiteral("NS.string")).isString())
            return member(s_, v, QStringLiteral("NS.string"));
        if ((cls == QLatin1String("NSData") || cls == QLatin1String("NSMutableData"))
            && member(s_, v, QStringLiteral("NS.bytes")).isData())
            return member(s_, v, QStringLiteral("NS.bytes"));
        // Also reached by the classes handled above when their contents do not fit, such as an
        // NSDate without a number in NS.time.
        s_.fail(QStringLiteral("keyed archive object of class \"%1\" is not a plain value").arg(cls.left(200)));
        return std::nullopt;
    }

    ArchivedObject::State& s_;
    // One flag per table entry, indexed only with a uid that follow has accepted.
    std::vector<quint8> onPath_;
    qint64 produced_ = 0;
};

} // namespace

std::optional<PlistValue> ArchivedObject::decodeValue(const QString& key) const
{
    auto& s = *state_;
    if (s.failed)
        return std::nullopt;
    const PlistValue* stored = s.objects.at(qsizetype(uid_)).toDictionary().find(key);
    // A null directly under the key counts as absent and has to be caught here, because toPlain
    // treats uid 0 as an error.
    if (!stored || key == kClass || (stored->isUid() && stored->toUid() == 0))
        return std::nullopt;
    // Each call makes its own walk, so the limit on produced values applies per decoded member and
    // not to the archive as a whole.
    return PlainWalk(s).toPlain(*stored);
}

#undef VL_ARCHIVE_READ_PREAMBLE

} // namespace platform
