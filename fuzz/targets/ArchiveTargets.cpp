// Keyed archives: the generic unarchiver with every typed read, and the two
// records a project package keeps as keyed archives (PDLData, PDLMetadata)
// through their own unarchive(). An object handed out is always of an
// allowed class; a record that was read can be archived and read again.
#include "targets/Targets.h"

#include "FuzzTargets.h"
#include "model/ElementState.h"
#include "model/OEImageProperties.h"
#include "platform/plist/KeyedArchiver.h"
#include "storage/PDLData.h"
#include "storage/PDLMetadata.h"

#include <QPainter>
#include <QSet>

namespace fuzz {

namespace {

using platform::ArchivedObject;
using platform::ArchiveRef;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;
using platform::PlistValue;

// Used twice: the unarchiver gets it as its filter, and requireAllowed() holds what comes out
// against the same list. "Fuzz" is the class archiveOf() gives its own objects.
const QStringList kAllowed = {"Fuzz", "NSArray", "NSMutableArray", "NSDictionary", "NSMutableDictionary",
                              "NSData", "NSMutableData", "NSDate"};

// One kind of typed read per pass of runKeyedArchive(). Count is no read but the loop's bound, so
// it has to stay last.
enum class Read { Int, Bool, Double, String, Data, Value, ObjectArray, Count };

void requireAllowed(const ArchivedObject& object)
{
    require(kAllowed.contains(object.className()), "the unarchiver handed out an object of a class not allowed");
}

// Reads every key of `object` one way, descending into objects, until the
// unarchiver fails (after its first failure it answers nothing).
void walk(KeyedUnarchiver& unarchiver, const ArchivedObject& object, Read read, int depth)
{
    requireAllowed(object);
    // Objects of an archive refer to each other by index and can form a cycle, so the descent
    // needs a bound. The top object enters at depth 1: levels 1 to 24 have their keys read, and an
    // object at level 25 only has its class checked.
    if (depth > 24)
        return;
    for (const QString& key : object.keys()) {
        // Asked again before each key, because the failure may come from the previous key's read
        // or from deep inside a child's walk, which shares this unarchiver.
        if (!unarchiver.ok())
            return;
        (void)object.contains(key);
        switch (read) {
        case Read::Int: (void)object.decodeInt(key); break;
        case Read::Bool: (void)object.decodeBool(key); break;
        case Read::Double: (void)object.decodeDouble(key); break;
        case Read::String: (void)object.decodeString(key); break;
        case Read::Data: (void)object.decodeData(key); break;
        case Read::Value:
            // A value that was decoded must also survive being written as a binary property list;
            // the bytes themselves are dropped.
            if (const auto value = object.decodeValue(key))
                (void)value->toBinary();
            break;
        case Read::ObjectArray:
            if (const auto items = object.decodeObjectArray(key)) {
                for (const ArchivedObject& item : *items)
                    walk(unarchiver, item, read, depth + 1);
            }
            break;
        case Read::Count: break;
        }
        // Tried after the typed read whatever its kind, so nested objects are reached in every
        // pass and not only in the ObjectArray one.
        if (const auto child = object.decodeObject(key))
            walk(unarchiver, *child, read, depth + 1);
    }
}

// Builds a generic archive whose root holds one key for each simple kind of value, a null
// included. With withNested it adds a child object, an array of objects and a dictionary, which
// give walk() something to descend into.
QByteArray archiveOf(const QByteArray& photoPng, bool withNested)
{
    KeyedArchiver archiver;
    const ArchiveRef root = archiver.beginObject("Fuzz");
    archiver.encode(root, "count", 3);
    archiver.encode(root, "flag", true);
    archiver.encode(root, "scale", 0.5);
    archiver.encode(root, "name", QStringLiteral("first"));
    archiver.encode(root, "bytes", photoPng);
    archiver.encodeNull(root, "nothing");
    if (withNested) {
        const ArchiveRef child = archiver.beginObject("Fuzz");
        archiver.encode(child, "name", QStringLiteral("child"));
        archiver.encode(root, "child", child);
        // The child is already stored under its own key, so this archive refers to one object from
        // two places; the array's second object has no keys at all.
        archiver.encode(root, "children", archiver.addArray({child, archiver.beginObject("Fuzz")}));
        platform::PlistDictionary dictionary{{"a", PlistValue(1)}, {"b", PlistValue("two")}};
        archiver.encode(root, "value", archiver.addValue(PlistValue(dictionary)));
    }
    archiver.setTop("root", root);
    return archiver.finishBinary();
}

void checkPDLData(const PDLData& data)
{
    // The editor decodes these two later; they must refuse, not crash.
    if (data.stateData)
        (void)decodeElementStateSet(*data.stateData);
    if (data.ipData)
        (void)OEImageProperties::fromBinaryPlist(*data.ipData);
}

} // namespace

// Fills the picture with a gradient, red growing to the right and green downwards, then paints an
// ellipse over the middle half. Integer division keeps the last column below 255: at width 4 the
// reds are 0, 63, 127 and 191. The width and height must be positive.
QImage samplePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 255 / width, y * 255 / height, 128, 255));
    }
    QPainter painter(&image);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(width / 4.0, height / 4.0, width / 2.0, height / 2.0));
    return image;
}

// Reads the input once for each kind of read, with a new unarchiver every time. After its first
// failure an unarchiver answers nothing, so with a shared one a read of the wrong type would hide
// all the later kinds. Every top key is followed, whatever its name.
void runKeyedArchive(const QByteArray& input)
{
    for (int read = 0; read < int(Read::Count); ++read) {
        KeyedUnarchiver unarchiver(input, kAllowed);
        for (const QString& key : unarchiver.topKeys()) {
            if (const auto object = unarchiver.decodeTopObject(key))
                walk(unarchiver, *object, Read(read), 1);
        }
        (void)unarchiver.error();
    }
}

QList<QByteArray> seedsKeyedArchive()
{
    const QImage picture = samplePicture(4, 3);
    return {archiveOf(QByteArray("png"), false), archiveOf(QByteArray(), true),
            PDLData(picture).archive(), PDLMetadata(picture, "a prompt", "v.mp4").archive()};
}

// A null result is a refusal and passes. For a record that was read, the check is that it can be
// archived and that the result is accepted again; the two records are not compared, so a changed
// field would go unnoticed here.
void runPDLData(const QByteArray& input)
{
    const std::shared_ptr<PDLData> data = PDLData::unarchive(input);
    if (!data)
        return;
    checkPDLData(*data);
    const QByteArray again = data->archive();
    require(!again.isEmpty(), "a PDLData that was read cannot be archived again");
    require(PDLData::unarchive(again) != nullptr, "an archived PDLData cannot be read back");
}

// Three shapes of the record: a picture alone, one with mask, properties and an empty state set as
// well, and a default-constructed one. The second gives checkPDLData() both of its blobs to
// decode.
QList<QByteArray> seedsPDLData()
{
    PDLData plain(samplePicture(8, 6));
    PDLData full(samplePicture(6, 4));
    full.maskImage = samplePicture(6, 4).convertToFormat(QImage::Format_Grayscale8);
    OEImageProperties ip;
    full.ipData = ip.toBinaryPlist();
    full.stateData = encodeElementStateSet({});
    return {plain.archive(), full.archive(), PDLData().archive()};
}

// The same round trip as runPDLData(), without further decoding, and again without comparing the
// fields.
void runPDLMetadata(const QByteArray& input)
{
    const std::shared_ptr<PDLMetadata> metadata = PDLMetadata::unarchive(input);
    if (!metadata)
        return;
    const QByteArray again = metadata->archive();
    require(!again.isEmpty(), "a PDLMetadata that was read cannot be archived again");
    require(PDLMetadata::unarchive(again) != nullptr, "an archived PDLMetadata cannot be read back");
}

QList<QByteArray> seedsPDLMetadata()
{
    // The second seed has a null image and null strings, so a record with nothing filled in is in
    // the corpus too.
    return {PDLMetadata(samplePicture(6, 6), "sunset over the sea", "clip.mp4").archive(),
            PDLMetadata(QImage(), QString(), QString()).archive()};
}

} // namespace fuzz
