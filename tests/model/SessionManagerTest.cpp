// The last session across restarts: settings, cache images, element set and
// image properties, the first launch of a new version, and the shared live
// record of the base photo.
#include "model/SessionManager.h"

#include "FakeRenderCore.h"
#include "common/VersionTracker.h"
#include "model/OEImageProperties.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/Folders.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class SessionManagerTest : public testing_support::ServicesTest {
protected:
    platform::UserDefaults& defaults() { return services().defaults(); }
    QString documents() { return services().folders().documents(); }

    // One launch of the given version: the tracker records it first, as the
    // scene delegate does, then the store starts as the editor starts it.
    std::unique_ptr<SessionManager> launch(const QString& version)
    {
        trackers.push_back(std::make_unique<VersionTracker>(defaults(), version, version));
        trackers.back()->track();
        auto session = std::make_unique<SessionManager>(defaults(), documents(), *trackers.back());
        session->initSession();
        session->loadSession();
        return session;
    }

    static QImage solidImage(QColor color, int width = 4, int height = 3)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(color);
        return image;
    }

    std::vector<std::unique_ptr<VersionTracker>> trackers;
};

ElementState makeState(qint64 index)
{
    ElementState state;
    state.id = QUuid::createUuid();
    state.ID = QStringLiteral("e%1").arg(index);
    state.index = index;
    state.ep.blur = float(index);
    return state;
}

} // namespace

TEST_F(SessionManagerTest, SessionSurvivesARestart)
{
    FakeRenderCore core;
    ScopedRenderCore installed(core);
    {
        std::unique_ptr<SessionManager> first = launch(QStringLiteral("1.0"));
        EXPECT_FALSE(first->sessionAvailable);
        EXPECT_FALSE(first->imageStored);
        first->image = solidImage(Qt::red);
        first->saveImage();
        EXPECT_TRUE(first->sessionAvailable);
        first->maskImage = solidImage(Qt::white);
        first->saveMask();
        EXPECT_TRUE(first->maskStored);
        for (int i = 0; i < 3; ++i) {
            const ElementState state = makeState(i);
            first->elements.insert(state.id, state);
        }
        first->projectFilename = QStringLiteral("Vistaloom_ABC.vlm");
        first->defaultImageFormat = 1;
        first->defaultAutosave = false;
        first->save();
        core.installPhoto().brightness = 1.5f;
        first->saveImageProperties();
    }
    std::unique_ptr<SessionManager> second = launch(QStringLiteral("1.0"));
    EXPECT_TRUE(second->sessionAvailable);
    EXPECT_TRUE(second->imageStored);
    EXPECT_EQ(second->image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(second->maskStored);
    EXPECT_EQ(second->maskImage.size(), QSize(4, 3));
    EXPECT_EQ(second->elements.size(), 3);
    for (const ElementState& state : second->elements)
        EXPECT_EQ(state.ep.blur, float(state.index));
    EXPECT_EQ(second->projectFilename, QStringLiteral("Vistaloom_ABC.vlm"));
    EXPECT_EQ(second->defaultImageFormat, 1);
    EXPECT_FALSE(second->defaultAutosave);
    EXPECT_TRUE(second->defaultPlaySounds);
    EXPECT_EQ(second->imageProperties->brightness, 1.5f);
}

TEST_F(SessionManagerTest, WithoutAnAvailableSessionOnlyTheSettingsAreRead)
{
    launch(QStringLiteral("1.0"));
    defaults().setBool(QStringLiteral("SESSION_DEFAULT_AUTOSAVE"), false);
    defaults().setInteger(QStringLiteral("SessionDefaultImageFormat"), 1);
    defaults().setString(QStringLiteral("SESSION_PROJECT_FILENAME"), QStringLiteral("left.vlm"));
    std::unique_ptr<SessionManager> session = launch(QStringLiteral("1.0"));
    EXPECT_FALSE(session->sessionAvailable);
    EXPECT_FALSE(session->projectFilename.has_value());
    EXPECT_FALSE(session->defaultAutosave);
    EXPECT_EQ(session->defaultImageFormat, 1);
    // A missing size key gives 1, as it does with a session.
    EXPECT_EQ(session->defaultImageSize, 1);
}

// The user picks JPG and the other settings before any picture is stored in
// the session; a restart and the next save keep them.
TEST_F(SessionManagerTest, SettingsChosenWithoutASessionPictureSurviveARestartAndTheNextSave)
{
    const qint64 jpg = 1;
    {
        std::unique_ptr<SessionManager> first = launch(QStringLiteral("1.0"));
        ASSERT_FALSE(first->sessionAvailable);
        first->defaultImageFormat = jpg;
        first->defaultImageSize = 3;
        first->defaultPlaySounds = false;
        first->defaultAutosave = false;
        first->defaultAutosaveProject = false;
        first->save();
    }
    for (int restart = 1; restart <= 2; ++restart) {
        SCOPED_TRACE(restart);
        std::unique_ptr<SessionManager> next = launch(QStringLiteral("1.0"));
        EXPECT_FALSE(next->sessionAvailable);
        EXPECT_FALSE(next->imageStored);
        EXPECT_EQ(next->defaultImageFormat, jpg);
        EXPECT_EQ(next->defaultImageSize, 3);
        EXPECT_FALSE(next->defaultPlaySounds);
        EXPECT_FALSE(next->defaultAutosave);
        EXPECT_FALSE(next->defaultAutosaveProject);
        // Still no picture: this save must not put the initial values back.
        next->save();
        EXPECT_EQ(defaults().integerIfPresent(QStringLiteral("SessionDefaultImageFormat")), jpg);
        EXPECT_EQ(defaults().integerIfPresent(QStringLiteral("SessionDefaultImageSize")), 3);
        EXPECT_EQ(defaults().boolIfPresent(QStringLiteral("SESSION_DEFAULT_PLAY_SOUNDS")), false);
        EXPECT_EQ(defaults().boolIfPresent(QStringLiteral("SESSION_DEFAULT_AUTOSAVE")), false);
        EXPECT_EQ(defaults().boolIfPresent(QStringLiteral("SESSION_DEFAULT_AUTOSAVE_PROJECT")), false);
    }
}

TEST_F(SessionManagerTest, FirstLaunchOfANewVersionSkipsThePictureButKeepsSettings)
{
    {
        std::unique_ptr<SessionManager> old = launch(QStringLiteral("1.0"));
        old->image = solidImage(Qt::green);
        old->saveImage();
        const ElementState state = makeState(1);
        old->elements.insert(state.id, state);
        old->defaultPlaySounds = false;
        old->defaultAutosaveProject = false;
        old->defaultImageFormat = 0;
        old->defaultImageSize = 5;
        old->save();
    }
    std::unique_ptr<SessionManager> updated = launch(QStringLiteral("2.0"));
    EXPECT_FALSE(updated->sessionAvailable);
    EXPECT_FALSE(updated->imageStored);
    EXPECT_TRUE(updated->image.isNull());
    EXPECT_TRUE(updated->elements.isEmpty());
    EXPECT_FALSE(updated->defaultPlaySounds);
    EXPECT_FALSE(updated->defaultAutosaveProject);
    EXPECT_EQ(updated->defaultImageFormat, 0);
    EXPECT_EQ(updated->defaultImageSize, 5);
    // The stored flag itself is left alone.
    EXPECT_TRUE(defaults().boolValue(QStringLiteral("SessionAvailableKey")));
    // Saving now keeps the user's settings.
    updated->save();
    EXPECT_FALSE(defaults().boolValue(QStringLiteral("SESSION_DEFAULT_PLAY_SOUNDS"), true));
}

TEST_F(SessionManagerTest, UnreadableCacheAndRecordsAreReportedAndSkipped)
{
    {
        std::unique_ptr<SessionManager> first = launch(QStringLiteral("1.0"));
        first->image = solidImage(Qt::blue);
        first->saveImage();
    }
    QFile cache(QDir(documents()).filePath(QStringLiteral("SessionImageCache.png")));
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cache.write("not a png");
    cache.close();
    defaults().setData(QStringLiteral("SessionEffectLayersKey"), QByteArray("garbage"));
    defaults().setData(QStringLiteral("SessionImagePropertiesKey"), QByteArray("garbage"));

    std::unique_ptr<SessionManager> session = launch(QStringLiteral("1.0"));
    EXPECT_FALSE(session->imageStored);
    EXPECT_FALSE(session->sessionAvailable);
    EXPECT_TRUE(session->elements.isEmpty());
    EXPECT_EQ(*session->imageProperties, OEImageProperties());
    // A missing size key gives 1.
    EXPECT_EQ(session->defaultImageSize, 1);
}

TEST_F(SessionManagerTest, ProjectFilenameStaysWhenTheFieldIsAbsent)
{
    std::unique_ptr<SessionManager> session = launch(QStringLiteral("1.0"));
    session->image = solidImage(Qt::red);
    session->saveImage();
    session->projectFilename = QStringLiteral("first.vlm");
    session->save();
    session->projectFilename.reset();
    session->save();
    EXPECT_EQ(launch(QStringLiteral("1.0"))->projectFilename, QStringLiteral("first.vlm"));
}

TEST_F(SessionManagerTest, SavedImagePropertiesAreTheLiveRecord)
{
    FakeRenderCore core;
    ScopedRenderCore installed(core);
    std::unique_ptr<SessionManager> session = launch(QStringLiteral("1.0"));
    const auto before = session->imageProperties;
    session->saveImageProperties(); // no base photo: nothing changes
    EXPECT_EQ(session->imageProperties, before);
    EXPECT_FALSE(defaults().isPresent(QStringLiteral("SessionImagePropertiesKey")));

    OEImageProperties& live = core.installPhoto();
    session->saveImageProperties();
    live.exposure = 0.75f;
    EXPECT_EQ(session->imageProperties->exposure, 0.75f);

    // Nothing to save: no image means no file and no flag.
    std::unique_ptr<SessionManager> other = launch(QStringLiteral("1.0"));
    other->saveImage();
    EXPECT_FALSE(defaults().isPresent(QStringLiteral("SessionAvailableKey")));
}
