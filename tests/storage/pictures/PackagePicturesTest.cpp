// Pictures stored in project packages, and what a killed save leaves beside
// them: bounded decoding (small thumbnails, photos reduced to the base photo's
// largest side), incomplete JPEGs refused, copies and imports that carry a
// picture they cannot decode over unchanged, and the sweep of interrupted
// saves when the library starts.
#include "platform/defaults/UserDefaults.h"
#include "platform/files/Folders.h"
#include "platform/plist/KeyedArchiver.h"
#include "platform/plist/PlistValue.h"
#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"
#include "storage/PDLMetadata.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QUuid>

#include <algorithm>
#include <optional>

namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255));
    return image;
}

// A flat picture: tiny as a PNG however large it decodes.
QImage flat(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

// No picture has no size.
QSize sizeOf(const QImage& image) { return image.isNull() ? QSize() : image.size(); }

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The raw bytes stored under `key` in one archive of a package.
std::optional<QByteArray> storedBytes(const QString& package, const QString& archive, const QString& key)
{
    const std::optional<platform::PlistValue> root = platform::PlistValue::parse(readFile(package + "/" + archive));
    if (!root)
        return std::nullopt;
    const platform::PlistDictionary top = root->toDictionary();
    const platform::PlistArray objects = top.value(QStringLiteral("$objects")).toArray();
    const qsizetype index = qsizetype(top.value(QStringLiteral("$top")).value("data").toUid());
    const platform::PlistDictionary object = objects.at(index).toDictionary();
    if (!object.contains(key))
        return std::nullopt;
    const qsizetype ref = qsizetype(object.value(key).toUid());
    const platform::PlistValue value = objects.at(ref);
    if (!value.isData())
        return std::nullopt;
    return value.toData();
}

// Writes a package the way a foreign or damaged writer could: the picture
// bytes are stored exactly as given.
void writeRawPackage(const QString& path, const QByteArray& photo, const QByteArray& thumbnail,
                     const QString& prompt, const QByteArray& mask = {})
{
    ASSERT_TRUE(QDir().mkpath(path + "/QuickLook"));
    platform::KeyedArchiver meta;
    const auto m = meta.beginObject(QStringLiteral("PDLMetadata"), {QStringLiteral("PDLMetadata"), QStringLiteral("NSObject")});
    meta.encode(m, QStringLiteral("Version"), 1);
    meta.encode(m, QStringLiteral("Thumbnail"), thumbnail);
    meta.encode(m, QStringLiteral("Prompt"), prompt);
    meta.encode(m, QStringLiteral("VideoFilename"), QString());
    meta.setTop(QStringLiteral("data"), m);

    platform::KeyedArchiver data;
    const auto d = data.beginObject(QStringLiteral("PDLData"), {QStringLiteral("PDLData"), QStringLiteral("NSObject")});
    data.encode(d, QStringLiteral("Version"), 1);
    data.encode(d, QStringLiteral("Photo"), photo);
    if (!mask.isEmpty())
        data.encode(d, QStringLiteral("Mask"), mask);
    data.encodeNull(d, QStringLiteral("State"));
    data.encodeNull(d, QStringLiteral("SessionImagePropertiesKey"));
    data.setTop(QStringLiteral("data"), d);

    for (const auto& [name, bytes] : {std::pair{QStringLiteral("photo.metadata"), meta.finishBinary()},
                                      std::pair{QStringLiteral("photo.data"), data.finishBinary()}}) {
        QFile file(path + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
}

QString packageName()
{
    return QStringLiteral("Vistaloom_%1.vlm").arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

class PicturesTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        documents = services().folders().documents();
        QDir().mkpath(documents);
        library = std::make_unique<DocumentManager>(documents, services().defaults());
        wholeJpeg = encoded(pattern(64, 48), "jpeg");
    }

    QString inDocuments(const QString& name) const { return QDir(documents).filePath(name); }

    QStringList documentEntries() const
    {
        QStringList names = QDir(documents).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    QString documents;
    std::unique_ptr<DocumentManager> library;
    QByteArray wholeJpeg;
};

} // namespace

// What one stored picture decodes to: the thumbnail is bounded to a few
// megabytes, a photo or mask is reduced to 8000 points on its larger side,
// and a JPEG that stops short of its end is no picture at all.
TEST_F(PicturesTest, StoredPicturesDecodeWithinBounds)
{
    const QByteArray truncatedJpeg = wholeJpeg.left(wholeJpeg.size() * 3 / 4);
    const QByteArray hugeFlatPng = encoded(flat(3000, 3000), "png");  // 36 MB once decoded
    ASSERT_LT(hugeFlatPng.size(), 200 * 1024);

    struct Case {
        const char* name;
        QByteArray photo;
        QByteArray thumbnail;
        QSize photoSize;      // invalid: no photo
        QSize thumbnailSize;  // invalid: no thumbnail
    };
    const Case cases[] = {
        {"whole pictures", encoded(pattern(40, 30), "png"), encoded(pattern(300, 300), "jpeg"), {40, 30}, {300, 300}},
        {"thumbnail larger than the limit", wholeJpeg, hugeFlatPng, {64, 48}, {}},
        {"wide photo reduced to 8000", encoded(flat(9000, 90), "png"), wholeJpeg, {8000, 80}, {64, 48}},
        {"tall photo reduced to 8000", encoded(flat(45, 16000), "png"), wholeJpeg, {22, 8000}, {64, 48}},
        {"photo of exactly 8000 kept", encoded(flat(8000, 10), "png"), wholeJpeg, {8000, 10}, {64, 48}},
        {"truncated JPEG thumbnail and photo", truncatedJpeg, truncatedJpeg, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString package = inDocuments(packageName());
        writeRawPackage(package, c.photo, c.thumbnail, QStringLiteral("kept"));
        PDLDocument document(package);
        ASSERT_TRUE(document.open());
        ASSERT_TRUE(document.metadata());
        ASSERT_TRUE(document.data());
        EXPECT_EQ(document.metadata()->prompt, QStringLiteral("kept"));  // the rest of the record is used
        EXPECT_EQ(sizeOf(document.metadata()->thumbnail), c.thumbnailSize);
        EXPECT_EQ(sizeOf(document.photo()), c.photoSize);
    }
}

// The list keeps one small thumbnail per project: a package whose thumbnail
// would decode to tens of megabytes is listed with one made afresh from its
// photo, no larger than a saved project's.
TEST_F(PicturesTest, TheProjectListHoldsOnlySmallThumbnails)
{
    const QString small = inDocuments(packageName());
    const QString huge = inDocuments(packageName());
    writeRawPackage(small, wholeJpeg, encoded(pattern(300, 300), "jpeg"), QStringLiteral("small"));
    writeRawPackage(huge, wholeJpeg, encoded(flat(4000, 4000), "png"), QStringLiteral("huge"));

    library->initDocumentManager();
    clock().runAll();
    ASSERT_EQ(library->objects.size(), 2);
    for (const auto& entry : library->objects) {
        SCOPED_TRACE(entry->metadata->prompt.toStdString());
        const QImage& thumbnail = entry->metadata->thumbnail;
        EXPECT_LE(thumbnail.sizeInBytes(), 4 * 1024 * 1024);
        EXPECT_FALSE(thumbnail.isNull());
        EXPECT_LE(std::max(thumbnail.width(), thumbnail.height()), 300);
    }
}

// A copy or an import of a package whose pictures cannot be decoded (or are
// decoded reduced) writes the pictures' original bytes, not "no picture".
TEST_F(PicturesTest, CopyAndImportCarryUndecodablePicturesOver)
{
    struct Case {
        const char* name;
        QByteArray photo;
        QByteArray mask;
        QByteArray thumbnail;
    };
    const QByteArray wholePng = encoded(pattern(40, 30), "png");
    const Case cases[] = {
        {"truncated JPEG photo", wholeJpeg.left(wholeJpeg.size() / 2), {}, wholeJpeg},
        {"photo that is not an image", QByteArray("not a picture at all"), {}, wholeJpeg},
        {"photo wider than 8000", encoded(flat(8200, 20), "png"), {}, wholeJpeg},
        {"undecodable mask", wholePng, QByteArray("\x89PNG broken", 11), wholeJpeg},
        {"oversized thumbnail", wholePng, {}, encoded(flat(3000, 3000), "png")},
    };
    for (const Case& c : cases) {
        for (const bool import : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (import ? ", import" : ", copy"));
            const QString outside = QDir(services().folders().temporary()).filePath(packageName());
            const QString source = import ? outside : inDocuments(packageName());
            writeRawPackage(source, c.photo, c.thumbnail, QStringLiteral("source"), c.mask);
            const QByteArray sourceData = readFile(source + "/photo.data");
            const QByteArray sourceMetadata = readFile(source + "/photo.metadata");
            library->objects.clear();

            ASSERT_TRUE(import ? library->importProject(source) : library->copyProject(source));
            ASSERT_EQ(library->objects.size(), 1);
            const QString copy = library->objects.first()->fileURL;
            ASSERT_NE(copy, source);
            EXPECT_EQ(storedBytes(copy, "photo.data", "Photo"), std::optional<QByteArray>(c.photo));
            EXPECT_EQ(storedBytes(copy, "photo.data", "Mask"),
                      c.mask.isEmpty() ? std::nullopt : std::optional<QByteArray>(c.mask));
            EXPECT_EQ(storedBytes(copy, "photo.metadata", "Thumbnail"), std::optional<QByteArray>(c.thumbnail));
            // The source is untouched.
            EXPECT_EQ(readFile(source + "/photo.data"), sourceData);
            EXPECT_EQ(readFile(source + "/photo.metadata"), sourceMetadata);
        }
    }
}

// A picture that is replaced, or changed in place, is encoded afresh: the
// bytes it was read from are not written for a picture they no longer show.
TEST_F(PicturesTest, AChangedPictureIsEncodedAfresh)
{
    const QString source = inDocuments(packageName());
    writeRawPackage(source, encoded(pattern(40, 30), "png"), wholeJpeg, QStringLiteral("source"));
    PDLDocument reader(source);
    ASSERT_TRUE(reader.open());
    std::shared_ptr<PDLData> data = reader.data();
    std::shared_ptr<PDLMetadata> metadata = reader.metadata();
    ASSERT_TRUE(data && metadata);
    data->photo.setPixel(0, 0, qRgb(255, 0, 0));  // changed in place
    metadata->thumbnail = pattern(10, 10);        // replaced

    const QString saved = inDocuments(packageName());
    PDLDocument writer(saved);
    writer.setData(data);
    writer.setMetadata(metadata);
    ASSERT_TRUE(writer.save(PDLDocument::SaveOperation::forCreating));
    PDLDocument check(saved);
    ASSERT_TRUE(check.open());
    EXPECT_EQ(check.photo().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(check.metadata()->thumbnail.size(), QSize(10, 10));
}

// What killed saves leave beside the packages goes when the library starts;
// a previous package that a killed save had moved aside comes back; nothing
// else in the folder is touched.
TEST_F(PicturesTest, StartingTheLibrarySweepsWhatInterruptedSavesLeft)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString kept = packageName();
    const QString lost = packageName();
    writeRawPackage(inDocuments(kept), wholeJpeg, wholeJpeg, QStringLiteral("kept"));

    // Staging folders of a create and of an overwrite, and the old package
    // an overwrite moved aside after the new one was in place.
    const QString stagingNew = QStringLiteral(".%1.saving-%2").arg(packageName(), uuid);
    const QString stagingOver = QStringLiteral(".%1.saving-%2").arg(kept, QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString asideDone = QStringLiteral(".%1.saving-%2.old").arg(kept, QUuid::createUuid().toString(QUuid::WithoutBraces));
    // An overwrite stopped after moving the old package aside: it is the project.
    const QString asideOnly = QStringLiteral(".%1.saving-%2.old").arg(lost, QUuid::createUuid().toString(QUuid::WithoutBraces));
    writeRawPackage(inDocuments(stagingNew), wholeJpeg, wholeJpeg, QStringLiteral("half"));
    writeRawPackage(inDocuments(stagingOver), wholeJpeg, wholeJpeg, QStringLiteral("half"));
    writeRawPackage(inDocuments(asideDone), wholeJpeg, wholeJpeg, QStringLiteral("older"));
    writeRawPackage(inDocuments(asideOnly), wholeJpeg, wholeJpeg, QStringLiteral("restored"));

    // Look-alikes that are not ours, or not folders, stay.
    const QStringList others = {
        QStringLiteral(".%1.saving-not-a-uuid").arg(kept),
        QStringLiteral(".notes.txt.saving-%1").arg(uuid),
        QStringLiteral("%1.saving-%2").arg(kept, uuid),
        QStringLiteral(".hidden"),
    };
    for (const QString& name : others)
        ASSERT_TRUE(QDir().mkpath(inDocuments(name) + "/inside"));
    const QString plainFile = QStringLiteral(".%1.saving-%2").arg(packageName(), QUuid::createUuid().toString(QUuid::WithoutBraces));
    {
        QFile file(inDocuments(plainFile));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    const QString linkTarget = QDir(services().folders().temporary()).filePath(QStringLiteral("target"));
    ASSERT_TRUE(QDir().mkpath(linkTarget + "/inside"));
    const QString link = QStringLiteral(".%1.saving-%2").arg(packageName(), QUuid::createUuid().toString(QUuid::WithoutBraces));
    ASSERT_TRUE(QFile::link(linkTarget, inDocuments(link)));

    library->initDocumentManager();
    clock().runAll();

    QStringList expected = others;
    expected << kept << lost << plainFile << link;
    expected.sort();
    EXPECT_EQ(documentEntries(), expected);
    EXPECT_TRUE(QFileInfo::exists(linkTarget + "/inside"));
    QStringList prompts;
    for (const auto& entry : library->objects)
        prompts.append(entry->metadata->prompt);
    prompts.sort();
    EXPECT_EQ(prompts, (QStringList{QStringLiteral("kept"), QStringLiteral("restored")}));
}
