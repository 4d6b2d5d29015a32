// Saving generated pictures and videos: the picture's file format by setting,
// its metadata as an independent reader (exiftool) sees it, the plain save
// when add access is missing, and the two video saves with their outcomes.
#include "app/KestruneManager.h"
#include "media/KestrunePromptManager.h"
#include "media/VideoSaving.h"
#include "model/SessionManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/settings/Settings.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace {

using platform::PhotoAccessLevel;
using Status = platform::PhotoAuthorizationStatus;

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every tag exiftool finds in the file, keyed "<group>:<tag>", without the
// groups that describe the file rather than its metadata.
QJsonObject exiftool(const QString& path)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable("exiftool"), {"-j", "-a", "-G0", "-charset", "iptc=UTF8", path});
    EXPECT_TRUE(process.waitForFinished(60000));
    const QJsonArray all = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    EXPECT_EQ(all.size(), 1);
    QJsonObject tags;
    const QJsonObject object = all.at(0).toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString group = it.key().section(':', 0, 0);
        // The PNG group also holds the image header and resolution chunks.
        static const QStringList pngStructure = {"BitDepth", "ColorType", "Compression", "Filter", "ImageHeight",
                                                 "ImageWidth", "Interlace", "PixelUnits", "PixelsPerUnitX",
                                                 "PixelsPerUnitY"};
        if (group == "PNG" && pngStructure.contains(it.key().section(':', 1)))
            continue;
        if (group == "EXIF" || group == "IPTC" || group == "XMP" || group == "PNG" || group == "Photoshop")
            tags.insert(it.key(), it.value());
    }
    return tags;
}

class PromptSaveTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(QStandardPaths::findExecutable("exiftool").isEmpty()) << "exiftool is in scripts/packages.txt";
        resetSingletons();
        image = QImage(40, 30, QImage::Format_RGB32);
        image.fill(QColor(200, 120, 40));
    }
    void TearDown() override
    {
        clock().runAll();
        resetSingletons();
    }
    // Fresh stores and an empty photo library, for each test and table row.
    void resetSingletons()
    {
        KestruneManager::resetShared();
        SessionManager::resetShared();
        platform::PhotoLibrary::resetShared();
        QDir(services().folders().photoLibrary()).removeRecursively();
    }
    platform::PhotoLibrary& library() { return platform::PhotoLibrary::shared(); }

    QImage image;
};

TEST_F(PromptSaveTest, savedPictureCarriesThePromptInItsMetadata)
{
    const QString prompt = QStringLiteral("a red fox in snow, \"low sun\", Überblick :: watercolor, bokeh");
    struct Row {
        const char* name;
        qint64 formatSetting;
        QString webDomain;
        QString prompt;
        bool png;
    };
    const Row rows[] = {
        {"png", 2, "vistaloom.example", prompt, true},
        {"jpeg", 1, "vistaloom.example", prompt, false},
        {"any other value is jpeg", 0, "vistaloom.example", prompt, false},
        {"png without a web domain", 2, QString(), prompt, true},
        {"jpeg without a web domain", 7, QString(), prompt, false},
        {"empty prompt", 2, "vistaloom.example", QString(), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetSingletons();
        services().settings().set(KestrunePromptManager::webDomainSetting, row.webDomain);
        SessionManager::shared().defaultImageFormat = row.formatSetting;
        library().setAuthorizationStatus(Status::authorized, PhotoAccessLevel::addOnly);
        library().setAuthorizationStatus(Status::denied, PhotoAccessLevel::readWrite);
        KestruneManager::shared().menuState = MenuState::popupMode;

        KestrunePromptManager::shared().saveImage(image, row.prompt);
        clock().runAll();

        EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
        EXPECT_EQ(library().promptCount(), 0);
        const QList<platform::PhotoAsset> assets = library().assets();
        ASSERT_EQ(assets.size(), 1);
        const QString path = library().filePath(assets[0]);
        const QByteArray bytes = read(path);
        EXPECT_TRUE(row.png ? bytes.startsWith("\x89PNG") : bytes.startsWith("\xff\xd8\xff"));
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(bytes));
        EXPECT_EQ(decoded.size(), image.size());

        QJsonObject expected{
            {"EXIF:ImageDescription", row.prompt},
            {"IPTC:Keywords", row.prompt},
            {"IPTC:Caption-Abstract", row.prompt},
            {"XMP:Subject", row.prompt},
        };
        // XMP keeps no empty language alternative.
        if (!row.prompt.isEmpty())
            expected.insert("XMP:Description", row.prompt);
        if (!row.webDomain.isEmpty()) {
            expected.insert("EXIF:Artist", row.webDomain);
            expected.insert("IPTC:By-line", row.webDomain);
            expected.insert("IPTC:Contact", row.webDomain);
            expected.insert("XMP:Creator", row.webDomain);
            expected.insert("XMP:CreatorWorkURL", row.webDomain);
        }
        if (row.png) {
            expected.insert("PNG:Description", row.prompt);
            if (!row.webDomain.isEmpty())
                expected.insert("PNG:Author", row.webDomain);
        }
        QJsonObject found = exiftool(path);
        // Bookkeeping entries of the containers themselves, not metadata we wrote.
        for (const char* key : {"EXIF:ExifByteOrder", "XMP:XMPToolkit", "IPTC:ApplicationRecordVersion",
                                "IPTC:CodedCharacterSet", "IPTC:EnvelopeRecordVersion", "Photoshop:IPTCDigest"})
            found.remove(key);
        EXPECT_EQ(found, expected) << QJsonDocument(found).toJson().constData();
    }
}

TEST_F(PromptSaveTest, withoutAddAccessThePlainSaveStoresNoMetadata)
{
    services().settings().set(KestrunePromptManager::webDomainSetting, "vistaloom.example");
    struct Row {
        const char* name;
        Status addOnly;
        bool stored;
        int prompts;
    };
    const Row rows[] = {
        {"denied", Status::denied, false, 0},
        {"limited", Status::limited, false, 0},
        {"restricted", Status::restricted, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetSingletons();
        library().setAuthorizationStatus(row.addOnly, PhotoAccessLevel::addOnly);
        // Read-write access alone does not send the picture through the change request.
        library().setAuthorizationStatus(Status::authorized, PhotoAccessLevel::readWrite);
        KestruneManager::shared().menuState = MenuState::popupMode;

        KestrunePromptManager::shared().saveImage(image, QStringLiteral("a quiet harbour"));
        clock().runAll();

        EXPECT_EQ(library().promptCount(), row.prompts);
        EXPECT_EQ(KestruneManager::shared().menuState, MenuState::popupMode);
        const QList<platform::PhotoAsset> assets = library().assets();
        ASSERT_EQ(assets.size(), row.stored ? 1 : 0);
        if (row.stored) {
            EXPECT_EQ(exiftool(library().filePath(assets[0])), QJsonObject());
        }
    }
}

// The first save of a run finds access undecided: it asks first, and a yes
// saves this very picture with its prompt and in the chosen format.
TEST_F(PromptSaveTest, undecidedAccessIsAskedFirstThenThePictureIsSavedWithItsPrompt)
{
    services().settings().set(KestrunePromptManager::webDomainSetting, "vistaloom.example");
    struct Row {
        const char* name;
        Status answer;
        bool stored;
    };
    const Row rows[] = {
        {"allowed", Status::authorized, true},
        {"refused", Status::denied, false},
        {"limited", Status::limited, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetSingletons();
        ASSERT_EQ(library().authorizationStatus(PhotoAccessLevel::addOnly), Status::notDetermined);
        library().setRequestAnswer(row.answer);
        SessionManager::shared().defaultImageFormat = 1; // JPG
        KestruneManager::shared().menuState = MenuState::popupMode;

        KestrunePromptManager::shared().saveImage(image, QStringLiteral("a quiet harbour"));
        clock().runAll();

        EXPECT_EQ(library().promptCount(), 1);
        EXPECT_EQ(KestruneManager::shared().menuState, row.stored ? MenuState::editMode : MenuState::popupMode);
        const QList<platform::PhotoAsset> assets = library().assets();
        ASSERT_EQ(assets.size(), row.stored ? 1 : 0);
        if (!row.stored)
            continue;
        const QString path = library().filePath(assets[0]);
        EXPECT_TRUE(read(path).startsWith("\xff\xd8\xff")) << "a JPEG, as the setting says";
        const QJsonObject found = exiftool(path);
        EXPECT_EQ(found.value("EXIF:ImageDescription").toString(), "a quiet harbour");
        EXPECT_EQ(found.value("IPTC:Caption-Abstract").toString(), "a quiet harbour");
        EXPECT_EQ(found.value("EXIF:Artist").toString(), "vistaloom.example");
    }
}

TEST_F(PromptSaveTest, videoFilesLandInDocumentsAtomically)
{
    const QString documents = services().folders().documents();
    const std::optional<QUrl> first = media::saveVideoToDocuments("first", "0A1B.mp4");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->toLocalFile(), QDir(documents).filePath("0A1B.mp4"));
    EXPECT_EQ(read(first->toLocalFile()), "first");

    const std::optional<QUrl> again = media::saveVideoToDocuments("second", "0A1B.mp4");
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);
    EXPECT_EQ(read(first->toLocalFile()), "second");

    // A name is one plain component inside Documents.
    const std::optional<QUrl> outside = media::saveVideoToDocuments("third", "../escape.mp4");
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->toLocalFile(), QDir(documents).filePath("escape.mp4"));
    EXPECT_FALSE(media::saveVideoToDocuments("fourth", ".."));
    EXPECT_EQ(QDir(documents).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary files left";

    // A Documents folder that cannot hold files gives no value.
    ASSERT_TRUE(QDir(documents).removeRecursively());
    QFile blocker(documents);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(media::saveVideoToDocuments("fifth", "0A1C.mp4"));
}

TEST_F(PromptSaveTest, videoSaveToTheLibraryAlwaysAnswers)
{
    const std::optional<QUrl> file = media::saveVideoToDocuments(QByteArray("\0\0\0\x08" "free", 8), "C0DE.mp4");
    ASSERT_TRUE(file);
    struct Row {
        const char* name;
        Status readWrite;
        Status answer;
        bool saved;
        int prompts;
    };
    const Row rows[] = {
        {"authorized", Status::authorized, Status::authorized, true, 0},
        {"undecided, then allowed", Status::notDetermined, Status::authorized, true, 1},
        {"undecided, then refused: the library's error", Status::notDetermined, Status::denied, false, 1},
        {"denied", Status::denied, Status::authorized, false, 0},
        {"restricted", Status::restricted, Status::authorized, false, 0},
        {"limited", Status::limited, Status::authorized, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetSingletons();
        library().setAuthorizationStatus(row.readWrite, PhotoAccessLevel::readWrite);
        library().setAuthorizationStatus(Status::denied, PhotoAccessLevel::addOnly);
        library().setRequestAnswer(row.answer);
        int calls = 0;
        std::optional<QString> error;
        media::saveVideoToPhotoLibrary(*file, [&](const std::optional<QString>& e) {
            ++calls;
            error = e;
            EXPECT_TRUE(platform::Dispatch::isMainThread());
        });
        EXPECT_EQ(calls, 0) << "the completion runs later";
        clock().runAll();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(!error.has_value(), row.saved);
        EXPECT_EQ(library().promptCount(), row.prompts);
        const QList<platform::PhotoAsset> assets = library().assets();
        ASSERT_EQ(assets.size(), row.saved ? 1 : 0);
        if (row.saved) {
            EXPECT_EQ(assets[0].mediaType, QStringLiteral("video"));
            EXPECT_EQ(read(library().filePath(assets[0])), read(file->toLocalFile()));
        }
    }
}

} // namespace
