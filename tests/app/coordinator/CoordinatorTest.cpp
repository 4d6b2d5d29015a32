// The coordinator: file names of generated images, projects from generated
// images and videos, interface sounds and the sidebar that follows the editor.
#include "CoordinatorFixture.h"

#include "common/StringHelpers.h"
#include "editor/panels/SidebarPanels.h"
#include "model/OEImageProperties.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"
#include "storage/PDLMetadata.h"
#include "widgets/controls/SplitViewController.h"

#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QTest>
#include <QToolButton>

namespace {
using CoordinatorTest = CoordinatorFixture;

// A UUID without braces is 36 characters long, 32 hex digits and 4 hyphens, so the last 36
// characters of a generated name are its unique part.
QString uuidSuffix(const QString& name) { return name.right(36); }
} // namespace

TEST_F(CoordinatorTest, ImageFileNames)
{
    // A null prompt adds no stem: the whole name is the UUID, which is why it is parsed here
    // without cutting anything off.
    const QString empty = KestruneManager::imageFileName(QString());
    EXPECT_EQ(empty.size(), 36);
    EXPECT_FALSE(QUuid::fromString(empty).isNull());

    // The stem is what remains of a name once its 36 UUID characters are taken off the end.
    struct Row {
        const char* prompt;
        QString stem;
    };
    // Expected stems go through asciiSlug too, so the rows fix what is handed to it, not how a
    // slug looks. Blank space counts as no text, the apostrophe is dropped rather than replaced,
    // and the 50-character prompt is cut to its first 40, which loses ABCDEFGHIJ.
    const Row rows[] = {
        {"  \n ", asciiSlug(QString())},
        {"Don't stop", asciiSlug(QStringLiteral("Dont stop"))},
        {"0123456789012345678901234567890123456789ABCDEFGHIJ", asciiSlug(QStringLiteral("0123456789012345678901234567890123456789"))},
    };
    for (const Row& row : rows) {
        const QString name = KestruneManager::imageFileName(QString::fromUtf8(row.prompt));
        EXPECT_EQ(name.left(name.size() - 36), row.stem) << row.prompt;
        EXPECT_FALSE(QUuid::fromString(uuidSuffix(name)).isNull());
    }
    // Equal prompts must still give different names, or a second image would take the file name of
    // the first.
    EXPECT_NE(KestruneManager::imageFileName(QStringLiteral("sky")), KestruneManager::imageFileName(QStringLiteral("sky")));
}

TEST_F(CoordinatorTest, CreatedProjectsCarryPromptModelAndVideoNameWithoutBecomingCurrent)
{
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    // A marker value: creating a project must leave it as it is, because only opening a project
    // makes that project the current one.
    library.currentDocName = QStringLiteral("Vistaloom_current.vlm");
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::green);

    const std::optional<QString> url = KestruneManager::shared().createProject(image, QStringLiteral("a prompt"), QString());
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(library.currentDocName, QStringLiteral("Vistaloom_current.vlm"));
    // The project is opened again from its path, so the checks below see what was stored and not
    // what the manager still holds in memory.
    PDLDocument document(*url);
    ASSERT_TRUE(document.open());
    EXPECT_EQ(document.metadata()->prompt, QStringLiteral("a prompt"));
    // The longer side becomes 300: 640 x 480 is scaled by 300 / 640 = 0.46875, which gives 300 x
    // 225.
    EXPECT_EQ(document.metadata()->thumbnail.size(), QSize(300, 225));
    ASSERT_TRUE(document.data()->ipData.has_value());
    // The prompt is kept twice, in the metadata and in the image properties, a binary property
    // list inside the document data. Both copies have to agree.
    const auto properties = OEImageProperties::fromBinaryPlist(*document.data()->ipData);
    ASSERT_TRUE(properties.has_value());
    EXPECT_EQ(properties->prompt, QStringLiteral("a prompt"));
    EXPECT_EQ(properties->model, QString());
    // The library lists the new project at once, without a rescan by the caller; a negative index
    // would mean that it is not found.
    EXPECT_TRUE(library.indexOfEntryWithFileURL(*url) >= 0);

    const auto video = KestruneManager::shared().createProjectVideo(image, QStringLiteral("v"), QStringLiteral("veo3"),
                                                                    QStringLiteral("clip.mp4"));
    ASSERT_TRUE(video.has_value());
    PDLDocument videoDocument(*video);
    ASSERT_TRUE(videoDocument.open());
    EXPECT_EQ(videoDocument.metadata()->videoFilename, QStringLiteral("clip.mp4"));
}

TEST_F(CoordinatorTest, ThumbnailFitsInto300Pixels)
{
    // A scale of 0.75 takes 400 x 300 to 300 x 225. The next picture is smaller than the limit and
    // is enlarged by 2.5, from 90 x 120 to 225 x 300.
    EXPECT_EQ(KestruneManager::projectThumbnail(QImage(400, 300, QImage::Format_RGB32), 0).size(), QSize(300, 225));
    EXPECT_EQ(KestruneManager::projectThumbnail(QImage(90, 120, QImage::Format_RGB32), 5).size(), QSize(225, 300));
    const QImage rounded = KestruneManager::projectThumbnail(QImage(400, 400, QImage::Format_RGB32), 5);
    // With a radius of 5 the outermost corner pixel is cut away while the centre stays opaque. The
    // source format has no alpha channel, so the thumbnail must be given one.
    EXPECT_EQ(qAlpha(rounded.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(rounded.pixel(150, 150)), 255);
}

TEST_F(CoordinatorTest, SoundsPlayOnlyWhenOnAndPresent)
{
    QStringList played;
    KestruneManager& manager = KestruneManager::shared();
    manager.soundPlayer = [&played](const QString& path) {
        played.append(path);
        return true;
    };
    // The build generates the interface sounds: with sounds on, the named one plays.
    SessionManager::shared().defaultPlaySounds = true;
    manager.playSound(SoundType::magic);
    ASSERT_EQ(played.size(), 1);
    // Only the end of the path is compared, since the directory depends on where the resources
    // lie.
    EXPECT_TRUE(played.first().endsWith("magic.aif")) << qPrintable(played.first());
    // Switched off, nothing plays.
    SessionManager::shared().defaultPlaySounds = false;
    manager.playSound(SoundType::music);
    EXPECT_EQ(played.size(), 1);
    EXPECT_EQ(KestruneManager::soundResourceName(SoundType::analyze), QStringLiteral("analyze.aif"));

    // A value without a sound of its own falls back to the default file name instead of an empty
    // one.
    EXPECT_EQ(KestruneManager::soundResourceName(SoundType(9)), QStringLiteral("defaultSound.aif"));
}

// The real player on a machine without an audio output (CI has none): every
// sound is left unplayed, and the process lives on while the media backend's
// threads run (an output made for no device crashed its render thread within
// half a second of the sound).
TEST_F(CoordinatorTest, TheRealSoundPlayerLeavesSoundsUnplayedWithoutAnAudioDevice)
{
    if (!QMediaDevices::audioOutputs().isEmpty())
        GTEST_SKIP() << "this machine has an audio output";
    KestruneManager& manager = KestruneManager::shared();
    // An empty function takes away any replacement player, so playSound goes to the real one.
    manager.soundPlayer = {};
    SessionManager::shared().defaultPlaySounds = true;
    for (const SoundType type :
         {SoundType::magic, SoundType::analyze, SoundType::music, SoundType::intro, SoundType::defaultSound}) {
        const QString path = platform::Resources::shared().path(KestruneManager::soundResourceName(type));
        // The file must be found first; otherwise the refusal below could come from a missing
        // resource and not from the missing device.
        ASSERT_FALSE(path.isEmpty()) << qPrintable(KestruneManager::soundResourceName(type));
        EXPECT_FALSE(KestruneManager::playSoundFile(path)) << qPrintable(path);
        manager.playSound(type);
    }
    // Real time for the backend's own threads, which no virtual clock drives.
    QTest::qWait(800);
    EXPECT_FALSE(KestruneManager::playSoundFile(platform::Resources::shared().path(QStringLiteral("magic.aif"))));
}

TEST_F(CoordinatorTest, SidebarFollowsTheEditorState)
{
    platform::ui::ScopedIdiomOverride idiom(platform::ui::DeviceIdiom::pad);
    SplitViewController split;
    split.setViewController(editor.get(), SplitViewController::Column::secondary);
    KestruneManager& manager = KestruneManager::shared();
    // The manager is given plain pointers here; the split view and the editor stay owned by the
    // test and its fixture.
    manager.splitViewController = &split;
    manager.mainViewController = editor.get();
    ElementsViewController* elements = editor->sidebar_elements.get();

    manager.updateSplitView(MainViewState::skyMode, GroupType::skies);
    EXPECT_EQ(split.viewController(SplitViewController::Column::primary), elements);
    EXPECT_EQ(elements->reloadCount(), 1);

    // The adjustments panel takes no group, so the text group passed here must neither reach the
    // elements panel nor reload it.
    manager.updateSplitView(MainViewState::adjustMode, GroupType::text);
    EXPECT_EQ(split.viewController(SplitViewController::Column::primary), editor->sidebar_adjustments.get());
    EXPECT_EQ(elements->groupType, GroupType::skies);
    EXPECT_EQ(elements->reloadCount(), 1);

    manager.updateSplitView(MainViewState::lensBlurMode, GroupType::text);
    EXPECT_EQ(split.viewController(SplitViewController::Column::primary), editor->sidebar_lensblur.get());

    // Asking twice for the same state reloads twice: one reload from the sky state and two from
    // here make 3.
    manager.updateSplitView(MainViewState::textMode, GroupType::text);
    manager.updateSplitView(MainViewState::textMode, GroupType::text);
    EXPECT_EQ(elements->groupType, GroupType::text);
    EXPECT_EQ(elements->viewState, MainViewState::textMode);
    EXPECT_EQ(elements->reloadCount(), 3);

    // Hiding the sidebar: the column goes at once, the editor's scene state on the next turn.
    editor->setViewState(MainViewState::textMode);
    manager.hideSidebar();
    EXPECT_FALSE(split.isColumnVisible(SplitViewController::Column::primary));
    EXPECT_FALSE(editor->sidebarMode);
    EXPECT_EQ(editor->viewState, MainViewState::textMode);
    // Runs the turn that hideSidebar left pending; until then the editor still reports the text
    // state.
    clock().runAll();
    EXPECT_EQ(editor->viewState, MainViewState::sceneMode);
    // The scene state asked for the adjustments sidebar.
    EXPECT_EQ(split.viewController(SplitViewController::Column::primary), editor->sidebar_adjustments.get());

    // Other idioms leave the split view alone.
    platform::ui::ScopedIdiomOverride phone(platform::ui::DeviceIdiom::phone);
    manager.updateSplitView(MainViewState::skyMode, GroupType::skies);
    EXPECT_EQ(split.viewController(SplitViewController::Column::primary), editor->sidebar_adjustments.get());
}
