// What the library takes in besides plain pictures: encoded files kept byte
// for byte, videos copied in, access asked and granted per level, and the
// plain save-to-album call that stores pixels only.
#include "platform/files/Folders.h"
#include "platform/photos/PhotoLibrary.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>

namespace {

using platform::PhotoAccessLevel;
using platform::PhotoAsset;
using Status = platform::PhotoAuthorizationStatus;

// A file that cannot be opened reads as an empty array, the same as an empty file, so comparing
// with non-empty bytes also fails when the file is missing.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Encoding happens in memory, so a test holds the exact bytes it hands over and can compare them
// with the stored file later.
QByteArray encoded(const char* format)
{
    QImage image(4, 3, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before it is encoded.
    image.fill(Qt::darkMagenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The library reports through callbacks that the test clock drives. run() turns such a call into a
// plain Outcome, so each test reads as call, then check. Every test starts with a library
// authorized at both levels.
class PhotoLibraryAssetsTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        library = std::make_unique<platform::PhotoLibrary>(services().folders().photoLibrary());
        library->setAuthorizationStatus(Status::authorized);
    }

    struct Outcome {
        std::optional<PhotoAsset> asset;
        QString error;
        // Tells a callback that reported failure from one that never came, since asset is empty in
        // both cases.
        bool called = false;
    };

    template<typename Start>
    Outcome run(Start start)
    {
        Outcome outcome;
        // The callback writes to a local by reference, so it has to run before run() returns;
        // draining the clock below is what brings that about.
        start([&outcome](std::optional<PhotoAsset> asset, QString error) {
            outcome = {asset, error, true};
        });
        clock().runAll();
        return outcome;
    }

    Outcome addEncoded(const QByteArray& bytes, const QString& name)
    {
        return run([&](auto done) { library->performChangesCreatingImageAsset(bytes, name, done); });
    }

    std::unique_ptr<platform::PhotoLibrary> library;
};

TEST_F(PhotoLibraryAssetsTest, encodedPicturesAreKeptAsGiven)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        QString originalName;
        bool added;
        QString suffix;
        QString keptName;
    };
    // The kept name is the last part of the given path: "../../outside/fox.jpg" becomes "fox.jpg",
    // while ".." leaves nothing and the picture is still added. The row without a name still
    // expects "png", so the suffix cannot depend on the name. The error page is refused although
    // its name ends in ".png".
    const Row rows[] = {
        {"png with a plain name", encoded("PNG"), "fox.png", true, "png", "fox.png"},
        {"jpeg with a path for a name", encoded("JPEG"), "../../outside/fox.jpg", true, "jpg", "fox.jpg"},
        {"png without a name", encoded("PNG"), QString(), true, "png", QString()},
        {"a name that is only dots", encoded("PNG"), "..", true, "png", QString()},
        {"an error page", "<html>Not found</html>", "page.png", false, QString(), QString()},
        {"nothing", QByteArray(), "empty.png", false, QString(), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One library serves all rows and grows with them, so a refusal is checked against the
        // count just before it, not a fixed number.
        const int before = library->assets().size();
        const Outcome outcome = addEncoded(row.bytes, row.originalName);
        ASSERT_TRUE(outcome.called);
        // Stops the test on a mismatch, because the lines below dereference the asset.
        ASSERT_EQ(outcome.asset.has_value(), row.added) << qPrintable(outcome.error);
        if (!row.added) {
            EXPECT_FALSE(outcome.error.isEmpty());
            EXPECT_EQ(library->assets().size(), before);
            continue;
        }
        EXPECT_EQ(read(library->filePath(*outcome.asset)), row.bytes);
        EXPECT_TRUE(outcome.asset->fileName.endsWith(QLatin1Char('.') + row.suffix));
        // Relies on a new asset being listed last.
        const PhotoAsset listed = library->assets().constLast();
        EXPECT_EQ(listed.identifier, outcome.asset->identifier);
        EXPECT_EQ(listed.mediaType, QStringLiteral("image"));
        EXPECT_EQ(listed.originalFileName, row.keptName);
    }
    // Nothing was written outside the library folder.
    EXPECT_FALSE(QFile::exists(QDir(services().folders().photoLibrary()).filePath("../../outside/fox.jpg")));
}

TEST_F(PhotoLibraryAssetsTest, videosAreCopiedIn)
{
    const QString documents = services().folders().documents();
    ASSERT_TRUE(QDir().mkpath(documents));
    // The explicit length is needed because the literal starts with zero bytes and would otherwise
    // count as empty. It is 4 + 8 = 12 bytes, and 52 with the filler. The literal is split because
    // "f" is a hex digit and would be read as part of the \x18 escape.
    const QByteArray bytes = QByteArray("\0\0\0\x18" "ftypisom", 12) + QByteArray(40, 'v');
    const QString source = QDir(documents).filePath("A1B2.mp4");
    {
        // The inner scope closes the file, so its bytes are on disk before the library copies it.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const Outcome added = run([&](auto done) { library->performChangesCreatingVideoAsset(source, done); });
    ASSERT_TRUE(added.asset) << qPrintable(added.error);
    EXPECT_EQ(added.asset->mediaType, QStringLiteral("video"));
    EXPECT_TRUE(added.asset->fileName.endsWith(QStringLiteral(".mp4")));
    EXPECT_EQ(read(library->filePath(*added.asset)), bytes);
    EXPECT_EQ(read(source), bytes) << "the file in Documents stays";
    EXPECT_EQ(library->assets().constLast().originalFileName, QStringLiteral("A1B2.mp4"));
    // A finished copy leaves no partial file behind.
    EXPECT_TRUE(QDir(library->folder()).entryList({"*.part"}).isEmpty());

    const QString text = QDir(documents).filePath("notes.txt");
    QFile(text).open(QIODevice::WriteOnly);
    // Three kinds of refusal: a file that exists but is no video, a path with no file, and a
    // folder.
    for (const QString& path : {text, QDir(documents).filePath("missing.mp4"), documents + QStringLiteral("/")}) {
        SCOPED_TRACE(qPrintable(path));
        const Outcome refused = run([&](auto done) { library->performChangesCreatingVideoAsset(path, done); });
        EXPECT_TRUE(refused.called);
        EXPECT_FALSE(refused.asset);
    }
    EXPECT_EQ(library->assets().size(), 1);
}

TEST_F(PhotoLibraryAssetsTest, accessIsAskedAndGrantedPerLevel)
{
    struct Row {
        const char* name;
        Status addOnly, readWrite;
        bool mayAdd;
    };
    // Full authorization at either level is enough to add; limited access is not.
    const Row rows[] = {
        {"add-only alone", Status::authorized, Status::denied, true},
        {"read-write alone", Status::denied, Status::authorized, true},
        {"limited read-write", Status::notDetermined, Status::limited, false},
        {"both refused", Status::restricted, Status::denied, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        library->setAuthorizationStatus(row.addOnly, PhotoAccessLevel::addOnly);
        library->setAuthorizationStatus(row.readWrite, PhotoAccessLevel::readWrite);
        EXPECT_EQ(library->authorizationStatus(PhotoAccessLevel::addOnly), row.addOnly);
        EXPECT_EQ(library->authorizationStatus(PhotoAccessLevel::readWrite), row.readWrite);
        EXPECT_EQ(addEncoded(encoded("PNG"), QString()).asset.has_value(), row.mayAdd);
    }

    // Asking at one level settles that level only, once.
    library->setAuthorizationStatus(Status::notDetermined);
    // The two levels get opposite answers, so mixing them up would show in the checks below.
    library->setRequestAnswer(Status::authorized, PhotoAccessLevel::addOnly);
    library->setRequestAnswer(Status::denied, PhotoAccessLevel::readWrite);
    std::optional<Status> answered;
    library->requestAuthorization(PhotoAccessLevel::addOnly, [&](Status s) { answered = s; });
    // Asked again before the clock runs, so both requests are pending together and must share one
    // prompt.
    library->requestAuthorization(PhotoAccessLevel::addOnly, [](Status) {});
    clock().runAll();
    EXPECT_EQ(answered, Status::authorized);
    EXPECT_EQ(library->promptCount(), 1);
    EXPECT_EQ(library->authorizationStatus(PhotoAccessLevel::readWrite), Status::notDetermined);
    library->requestAuthorization(PhotoAccessLevel::readWrite, [&](Status s) { answered = s; });
    clock().runAll();
    EXPECT_EQ(answered, Status::denied);
    // The count runs on from the first level: one prompt for each level asked.
    EXPECT_EQ(library->promptCount(), 2);
}

TEST_F(PhotoLibraryAssetsTest, plainSaveToAlbumStoresPixelsOnly)
{
    QImage image(5, 4, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 255));
    // Qt's PNG writer would carry this text into the file, so its absence below shows that it was
    // dropped.
    image.setText(QStringLiteral("Description"), QStringLiteral("a prompt that must not travel"));

    struct Row {
        const char* name;
        Status addOnly;
        Status answer;
        bool saved;
        int prompts;
    };
    // The answer matters only while the status is undecided. The denied and limited rows would be
    // answered with authorized, yet expect no prompt and no picture.
    const Row rows[] = {
        {"authorized", Status::authorized, Status::authorized, true, 0},
        {"undecided, then allowed", Status::notDetermined, Status::authorized, true, 1},
        {"undecided, then refused", Status::notDetermined, Status::denied, false, 1},
        {"denied", Status::denied, Status::authorized, false, 0},
        {"limited", Status::limited, Status::authorized, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has its own folder and library, so assets and prompts count from zero.
        platform::PhotoLibrary fresh(QDir(services().folders().photoLibrary()).filePath(row.name));
        // Read-write access alone would permit adding, so it is denied to let the add-only status
        // decide.
        fresh.setAuthorizationStatus(Status::denied, PhotoAccessLevel::readWrite);
        fresh.setAuthorizationStatus(row.addOnly, PhotoAccessLevel::addOnly);
        fresh.setRequestAnswer(row.answer);
        // This call takes no callback, so the outcome is read from the prompt count and the asset
        // list.
        fresh.saveImageToAlbum(image);
        clock().runAll();
        EXPECT_EQ(fresh.promptCount(), row.prompts);
        const QList<PhotoAsset> assets = fresh.assets();
        ASSERT_EQ(assets.size(), row.saved ? 1 : 0);
        if (!row.saved)
            continue;
        QImageReader reader(fresh.filePath(assets[0]));
        EXPECT_TRUE(reader.textKeys().isEmpty());
        const QImage stored = reader.read();
        EXPECT_EQ(stored.size(), image.size());
        // pixel() gives an ARGB value whatever the image format, so the two compare directly;
        // equality needs lossless storage.
        EXPECT_EQ(stored.pixel(2, 2), image.pixel(2, 2));
    }
}

} // namespace
