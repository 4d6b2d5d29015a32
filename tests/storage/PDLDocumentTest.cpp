// The project package: what a save writes, reading it back, refusing crafted
// or truncated packages, and that a crash mid-save leaves the old package.
#include "storage/PDLDocument.h"

#include "model/ElementState.h"
#include "model/OEImageProperties.h"
#include "platform/plist/KeyedArchiver.h"
#include "platform/plist/PlistValue.h"
#include "storage/PDLData.h"
#include "storage/PDLMetadata.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Saves project packages into a temporary folder and checks them from two sides, through the
// document class and by reading the raw files. The fixture builds sample records and saves them,
// and the tests then open the result, replace single files in it or break off a second save. Each
// check of a stored package uses a new document object, so it sees what is on disk and not what an
// earlier object still holds. The package is a folder with two archives and two preview pictures,
// which is why interruptions are tried at four points.
QImage gradient(int width, int height, bool alpha = false)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 255 / width, y * 255 / height, 128, alpha ? 200 : 255));
    return image;
}

// A file that cannot be opened gives empty bytes, just like an empty file. Two failed reads would
// compare equal, so a comparison needs something else to prove that the file is there.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE returns from the function it stands in, so this helper has to return void. A failure
// ends the helper and marks the test as failed, but the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Hidden entries are included, so leftovers whose names start with a dot show up as well. The sort
// compares by character code, which puts QuickLook before photo.data.
QStringList entries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QString packageName()
{
    // A new UUID for each call keeps several packages in one folder apart.
    return QStringLiteral("Vistaloom_%1.vlm").arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

class PackageTest : public ::testing::Test {
protected:
    using SaveOp = PDLDocument::SaveOperation;

    QString path(const QString& name) const { return dir.filePath(name); }

    // Without the mask, the archive must leave out that entry. State and image properties are
    // stored as encoded bytes, so the read-back test can compare them exactly.
    std::shared_ptr<PDLData> sampleData(bool withMask = true)
    {
        auto data = std::make_shared<PDLData>(gradient(40, 30));
        if (withMask)
            data->maskImage = gradient(40, 30, true);
        ElementState state;
        state.id = QUuid::createUuid();
        state.ID = QStringLiteral("7");
        ElementStateSet set;
        set.insert(state.id, state);
        data->stateData = encodeElementStateSet(set);
        OEImageProperties ip;
        ip.prompt = QStringLiteral("a castle");
        data->ipData = ip.toBinaryPlist();
        return data;
    }

    std::shared_ptr<PDLMetadata> sampleMetadata()
    {
        return std::make_shared<PDLMetadata>(gradient(30, 30), QStringLiteral("a castle at dusk"),
                                             QStringLiteral("clip.mp4"));
    }

    // Null records are replaced by samples, so a test passes only what it cares about. The path is
    // returned even if the save failed, and the failure is then recorded against the running test.
    QString saveSample(const QString& name, std::shared_ptr<PDLData> data = nullptr,
                       std::shared_ptr<PDLMetadata> metadata = nullptr)
    {
        PDLDocument document(path(name));
        document.setData(data ? data : sampleData());
        document.setMetadata(metadata ? metadata : sampleMetadata());
        EXPECT_TRUE(document.save(SaveOp::forCreating)) << document.lastError().toStdString();
        return path(name);
    }

    // Deletes the folder with its contents when the fixture is destroyed, so each test starts with
    // an empty one.
    QTemporaryDir dir;
};

} // namespace

TEST_F(PackageTest, SavedPackageHasExactlyTheExpectedEntries)
{
    const QString package = saveSample(packageName());
    EXPECT_EQ(entries(package), (QStringList{"QuickLook", "photo.data", "photo.metadata"}));
    EXPECT_EQ(entries(package + "/QuickLook"), (QStringList{"Preview.png", "Thumbnail.png"}));
    const QByteArray thumbnail = readFile(package + "/QuickLook/Thumbnail.png");
    // Also proves that the file could be read, as the comparison below would pass for two empty
    // results. The escape ends before the P, which is no hex digit.
    EXPECT_TRUE(thumbnail.startsWith("\x89PNG"));
    EXPECT_EQ(thumbnail, readFile(package + "/QuickLook/Preview.png"));
    // Nothing else is left in the parent folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

TEST_F(PackageTest, ArchivesCarryTheClassNamesAndKeys)
{
    const QString package = saveSample(packageName());
    struct Case {
        const char* file;
        const char* className;
        QStringList keys;
    };
    const Case cases[] = {
        {"photo.metadata", "PDLMetadata", {"Version", "Thumbnail", "Prompt", "VideoFilename"}},
        {"photo.data", "PDLData", {"Version", "Photo", "Mask", "State", "SessionImagePropertiesKey"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Reads the file as a plain property list first, so names and keys are checked without
        // relying on the project's own decoder.
        const std::optional<platform::PlistValue> root = platform::PlistValue::parse(readFile(package + "/" + c.file));
        ASSERT_TRUE(root);
        EXPECT_EQ(root->value(QStringLiteral("$archiver")).toString(), QStringLiteral("NSKeyedArchiver"));
        const platform::PlistValue top = root->value(QStringLiteral("$top"));
        EXPECT_EQ(top.toDictionary().keys(), QStringList{"data"});
        const platform::PlistArray& objects = root->value(QStringLiteral("$objects")).toArray();
        // In a keyed archive, references are indexes into $objects. $top names the root by such an
        // index, and the root's $class leads to the record with the class name in the same way.
        const platform::PlistValue object = objects.at(qsizetype(top.value(QStringLiteral("data")).toUid()));
        QStringList keys = object.toDictionary().keys();
        // $class belongs to the archive format and not to the record, so it is taken out before
        // the comparison. The rest must match in order as well as in name.
        keys.removeAll(QStringLiteral("$class"));
        EXPECT_EQ(keys, c.keys);
        const platform::PlistValue classRecord = objects.at(qsizetype(object.value(QStringLiteral("$class")).toUid()));
        EXPECT_EQ(classRecord.value(QStringLiteral("$classname")).toString(), QLatin1String(c.className));
        EXPECT_EQ(object.value(QStringLiteral("Version")).toInt64(), 1);

        // The second argument lists the class names that may be decoded, here just the one
        // expected in this file.
        platform::KeyedUnarchiver unarchiver(readFile(package + "/" + c.file), {QLatin1String(c.className)});
        const auto decoded = unarchiver.decodeTopObject(QStringLiteral("data"));
        ASSERT_TRUE(decoded) << unarchiver.error().toStdString();
        EXPECT_EQ(decoded->className(), QLatin1String(c.className));
    }
}

TEST_F(PackageTest, WrittenPackageReadsBackEqual)
{
    const std::shared_ptr<PDLData> data = sampleData();
    const std::shared_ptr<PDLMetadata> metadata = sampleMetadata();
    const QString package = saveSample(packageName(), data, metadata);

    PDLDocument document(package);
    ASSERT_TRUE(document.open()) << document.lastError().toStdString();
    const std::shared_ptr<PDLMetadata> readMetadata = document.metadata();
    ASSERT_TRUE(readMetadata);
    EXPECT_EQ(readMetadata->prompt, metadata->prompt);
    EXPECT_EQ(readMetadata->videoFilename, metadata->videoFilename);
    ASSERT_EQ(readMetadata->thumbnail.size(), metadata->thumbnail.size()); // JPEG: size, not bytes
    const std::shared_ptr<PDLData> readData = document.data();
    ASSERT_TRUE(readData);
    // Converted to the sample's format first, since images of different formats do not compare
    // equal. The pixels must survive exactly, unlike those of the thumbnail.
    EXPECT_EQ(readData->photo.convertToFormat(QImage::Format_RGB32), data->photo);
    EXPECT_EQ(readData->maskImage.convertToFormat(QImage::Format_ARGB32), data->maskImage);
    EXPECT_EQ(readData->stateData, data->stateData);
    EXPECT_EQ(readData->ipData, data->ipData);
    EXPECT_EQ(OEImageProperties::fromBinaryPlist(*readData->ipData)->prompt, QStringLiteral("a castle"));
    EXPECT_EQ(document.photo().size(), QSize(40, 30));
    // The description is the package name without its .vlm ending.
    EXPECT_EQ(document.description(), QFileInfo(package).completeBaseName());
    EXPECT_TRUE(document.close());
}

TEST_F(PackageTest, AbsentMaskAndStateAreLeftOut)
{
    const QString name = packageName();
    PDLDocument document(path(name));
    auto data = sampleData(false);
    // An absent optional, which differs from a state that is present but empty.
    data->stateData.reset();
    document.setData(data);
    document.setMetadata(std::make_shared<PDLMetadata>(gradient(8, 8), QString()));
    ASSERT_TRUE(document.save(SaveOp::forCreating));

    PDLDocument reader(path(name));
    ASSERT_TRUE(reader.open());
    ASSERT_TRUE(reader.data());
    EXPECT_TRUE(reader.data()->maskImage.isNull());
    EXPECT_FALSE(reader.data()->stateData);
    const std::optional<platform::PlistValue> root = platform::PlistValue::parse(readFile(path(name) + "/photo.data"));
    const platform::PlistArray& objects = root->value(QStringLiteral("$objects")).toArray();
    const platform::PlistValue object = objects.at(qsizetype(root->value(QStringLiteral("$top")).value("data").toUid()));
    // The two absent values are stored differently: the mask's key is missing, while the state's
    // key is written and points to the null entry. A reader has to accept both forms.
    EXPECT_FALSE(object.contains(QStringLiteral("Mask")));
    EXPECT_EQ(object.value(QStringLiteral("State")).toUid(), 0u); // the null reference
}

TEST_F(PackageTest, NewDocumentAnswersEmptyRecords)
{
    PDLDocument document(path(packageName()));
    // Before any open or save, the records exist but are empty, so callers need not check for null
    // on a new document.
    ASSERT_TRUE(document.metadata());
    EXPECT_TRUE(document.metadata()->thumbnail.isNull());
    EXPECT_TRUE(document.metadata()->prompt.isEmpty());
    ASSERT_TRUE(document.data());
    EXPECT_TRUE(document.data()->photo.isNull());
}

TEST_F(PackageTest, MissingRecordsMakeTheSaveFail)
{
    PDLDocument document(path(packageName()));
    document.setData(nullptr);
    EXPECT_FALSE(document.save(SaveOp::forCreating));
    // The failed save must not leave a folder behind, not even an incomplete one.
    EXPECT_FALSE(QFileInfo::exists(document.fileURL()));
    // The state is a set of flags, so the error bit is tested on its own and other bits may be set
    // too.
    EXPECT_NE(document.documentState() & PDLDocument::savingError, 0u);
}

TEST_F(PackageTest, OtherVersionsAndMissingTextsReadLikeVersionOne)
{
    const QString name = packageName();
    const QString package = saveSample(name);
    // 2 stands for another version number, and −1 is this test's mark for leaving the key out
    // altogether.
    for (int version : {2, -1}) {
        platform::KeyedArchiver archiver;
        const auto root = archiver.beginObject(QStringLiteral("PDLMetadata"));
        if (version > 0)
            archiver.encode(root, QStringLiteral("Version"), version);
        // The thumbnail is present as a null reference, while prompt and file name are missing.
        // All three must read as empty values, not as an error.
        archiver.encodeNull(root, QStringLiteral("Thumbnail"));
        archiver.setTop(QStringLiteral("data"), root);
        writeFile(package + "/photo.metadata", archiver.finishBinary());
        PDLDocument document(package);
        ASSERT_TRUE(document.open());
        ASSERT_TRUE(document.metadata()) << version;
        EXPECT_TRUE(document.metadata()->prompt.isEmpty());
        EXPECT_TRUE(document.metadata()->videoFilename.isEmpty());
        EXPECT_TRUE(document.metadata()->thumbnail.isNull());
    }
}

TEST_F(PackageTest, CraftedOrTruncatedArchivesAreRefusedAndLeftUntouched)
{
    const QString package = saveSample(packageName());
    const QByteArray goodData = readFile(package + "/photo.data");

    platform::KeyedArchiver wrongClass;
    // A class that a package archive is not expected to hold, under the right top key. Only the
    // class name can be the reason for refusing it.
    const auto root = wrongClass.beginObject(QStringLiteral("NSDictionary"));
    wrongClass.encode(root, QStringLiteral("Photo"), QByteArray("x"));
    wrongClass.setTop(QStringLiteral("data"), root);

    platform::KeyedArchiver otherRecord;
    // PDLMetadata is a valid record, but it belongs in the other file.
    const auto meta = otherRecord.beginObject(QStringLiteral("PDLMetadata"));
    otherRecord.setTop(QStringLiteral("data"), meta);

    platform::KeyedArchiver wrongType;
    const auto typed = wrongType.beginObject(QStringLiteral("PDLData"));
    // The right class and a known key, but with text where bytes are expected.
    wrongType.encode(typed, QStringLiteral("State"), QStringLiteral("not data"));
    wrongType.setTop(QStringLiteral("data"), typed);

    // An object whose class reference points far outside "$objects".
    std::optional<platform::PlistValue> crafted = platform::PlistValue::parse(goodData);
    ASSERT_TRUE(crafted);
    // These are copies, so the changed object has to be put back into the array and the array into
    // the root before the archive is written.
    platform::PlistDictionary craftedRoot = crafted->toDictionary();
    platform::PlistArray objects = craftedRoot.value(QStringLiteral("$objects")).toArray();
    const qsizetype dataIndex = qsizetype(craftedRoot.value(QStringLiteral("$top")).value("data").toUid());
    platform::PlistDictionary object = objects.at(dataIndex).toDictionary();
    // The index 100000 lies far beyond the few objects of this archive, so looking it up unchecked
    // would read outside the array.
    object.insert(QStringLiteral("$class"), platform::PlistValue::uid(100000));
    objects[dataIndex] = platform::PlistValue(object);
    craftedRoot.insert(QStringLiteral("$objects"), platform::PlistValue(objects));

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"truncated", goodData.left(goodData.size() / 2)},
        {"empty", QByteArray()},
        {"not a plist", QByteArray("hello world")},
        {"disallowed class", wrongClass.finishBinary()},
        {"other record class", otherRecord.finishBinary()},
        {"wrong value type", wrongType.finishBinary()},
        {"dangling reference", platform::PlistValue(craftedRoot).toBinary()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(package + "/photo.data", c.bytes);
        PDLDocument document(package);
        // Opening succeeds even with a damaged photo.data. The refusal shows when data() is asked
        // for, as a null record with an error text.
        ASSERT_TRUE(document.open());
        EXPECT_FALSE(document.data());
        EXPECT_FALSE(document.lastError().isEmpty());
        EXPECT_TRUE(document.metadata()); // the other archive is still fine
        // Reading must not repair, replace or remove the file, so its bytes are the same after the
        // failed attempt.
        EXPECT_EQ(readFile(package + "/photo.data"), c.bytes);
    }
}

TEST_F(PackageTest, PackagesWithLinksOrNoFolderAreRefused)
{
    const QString package = saveSample(packageName());
    // An extra entry in the package is enough, as neither archive is replaced by a link. The
    // link's target plays no part in the check.
    ASSERT_TRUE(QFile::link("/etc/hostname", package + "/photo.metadata.link"));
    PDLDocument linked(package);
    EXPECT_FALSE(linked.open());
    EXPECT_TRUE(linked.lastError().contains(QStringLiteral("link")));

    writeFile(path("plain.vlm"), "file, not folder");
    PDLDocument plain(path("plain.vlm"));
    EXPECT_FALSE(plain.open());

    const QString missing = saveSample(packageName());
    // A missing archive is treated like a damaged one: the package opens and the other record can
    // still be read.
    QFile::remove(missing + "/photo.data");
    PDLDocument withoutData(missing);
    ASSERT_TRUE(withoutData.open());
    EXPECT_FALSE(withoutData.data());
    EXPECT_TRUE(withoutData.metadata());
}

TEST_F(PackageTest, OverwritingReplacesAndCreatingRefusesAnExistingPackage)
{
    const QString name = packageName();
    const QString package = saveSample(name);
    PDLDocument again(package);
    again.setData(sampleData());
    again.setMetadata(sampleMetadata());
    // Creating must not touch a package that is already there, so the same path needs
    // forOverwriting.
    EXPECT_FALSE(again.save(SaveOp::forCreating));

    PDLDocument update(package);
    // Has no mask while the saved package has one. A mask found on reading back would show that
    // old content was carried over.
    update.setData(sampleData(false));
    update.setMetadata(std::make_shared<PDLMetadata>(gradient(12, 12), QStringLiteral("new prompt")));
    ASSERT_TRUE(update.save(SaveOp::forOverwriting)) << update.lastError().toStdString();

    PDLDocument reader(package);
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.metadata()->prompt, QStringLiteral("new prompt"));
    EXPECT_TRUE(reader.data()->maskImage.isNull());
    // After a successful replacement just the package is left, with no staging folder or second
    // copy beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{name});
}

namespace {
// Stops after writing `filesBeforeStop` files: either failing the save or, in
// a child process, dying as a crash would.
class InterruptedDocument : public PDLDocument {
public:
    InterruptedDocument(const QString& path, int filesBeforeStop, bool crash)
        : PDLDocument(path), filesLeft_(filesBeforeStop), crash_(crash)
    {
    }

protected:
    // Stands between the save and the disk and is called for each file, so the save itself runs
    // unchanged up to the chosen point.
    bool writePackageFile(const QString& path, const QByteArray& bytes, QString* error) override
    {
        // The counter is compared before it is lowered, so a start value of 2 lets two files
        // through and stops at the third. With 0 not a single file is written.
        if (filesLeft_-- == 0) {
            // _exit() ends the process at once, without destructors or exit handlers, so nothing
            // gets the chance to tidy up, as in a crash. Status 0 tells the parent that the stop
            // was reached.
            if (crash_)
                ::_exit(0);
            *error = QStringLiteral("disk full");
            return false;
        }
        return PDLDocument::writePackageFile(path, bytes, error);
    }

private:
    int filesLeft_;
    bool crash_;
};
} // namespace

TEST_F(PackageTest, AnInterruptedSaveLeavesThePreviousPackageWhole)
{
    const QString package = saveSample(packageName());
    const QByteArray dataBefore = readFile(package + "/photo.data");
    const QByteArray metadataBefore = readFile(package + "/photo.metadata");

    // A package consists of four files, so 0 to 3 stops the save before each of them in turn.
    for (int files = 0; files < 4; ++files) {
        SCOPED_TRACE(files);
        InterruptedDocument failing(package, files, false);
        failing.setData(sampleData(false));
        failing.setMetadata(std::make_shared<PDLMetadata>(gradient(5, 5), QStringLiteral("other")));
        // The write error must come back as a failed save. The package is compared after the child
        // has run too, so one comparison covers both kinds of stop.
        EXPECT_FALSE(failing.save(SaveOp::forOverwriting));

        // The crash needs a process of its own, as it would otherwise end the test run. The child
        // works on the same folder, so the parent can look at what it left.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            InterruptedDocument crashing(package, files, true);
            crashing.setData(sampleData(false));
            crashing.setMetadata(std::make_shared<PDLMetadata>(gradient(5, 5), QStringLiteral("other")));
            // Does not return when the stop is reached. If the save came back anyway, the child
            // would leave with status 1 and not go on running the parent's tests.
            crashing.save(SaveOp::forOverwriting);
            ::_exit(1); // not reached: the writer stops the process first
        }
        int status = 0;
        // Waits for the child to end before the package is read, so the comparison cannot overlap
        // with its writing.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);

        // Compared byte by byte with the state before the loop, so a change made in one round
        // would also show in the later ones.
        EXPECT_EQ(readFile(package + "/photo.data"), dataBefore);
        EXPECT_EQ(readFile(package + "/photo.metadata"), metadataBefore);
        PDLDocument reader(package);
        ASSERT_TRUE(reader.open());
        ASSERT_TRUE(reader.metadata());
        // The interrupted saves carried the prompt "other", so the old text shows that nothing of
        // them reached the package.
        EXPECT_EQ(reader.metadata()->prompt, QStringLiteral("a castle at dusk"));
    }
    // A crashed save leaves only hidden staging folders, never another package.
    for (const QString& entry : QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_TRUE(entry == QFileInfo(package).fileName() || entry.startsWith(QLatin1Char('.'))) << entry.toStdString();
}
