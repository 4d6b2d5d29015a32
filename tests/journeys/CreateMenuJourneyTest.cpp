// The Create menu as a new user meets it on the window the program opens,
// against the fake backend on 127.0.0.1: Explore… opens the explore screen,
// whose IMAGE button opens the prompt-to-image screen, and the picture
// made there is a project in the PROJECTS tab; the explore screen's tools
// each finish a job; the other items open their screens.
#include "journeys/BackendJourney.h"

#include "browse/explore/stockphotos/PhotoView.h"
#include "browse/home/ImageGalleryView.h"
#include "ClipEncoder.h"

namespace journey {
namespace {

const QString kExplore = QStringLiteral("Explore\u2026");

class CreateMenuJourney : public BackendJourney {
protected:
    // From the edit screen on top (Replace or Portrait): imports the library's
    // picture, erases a stripe of it in the mask editor, describes the new
    // picture and waits for the edit's result screen.
    void runMaskEdit(const QString& screen, const QString& create, const QString& prompt)
    {
        scrollTo(QStringLiteral("Import Picture"));
        click(QStringLiteral("Import Picture"));
        settle(1.0);
        pickLibraryPicture();
        ASSERT_EQ(topmostScreen().toStdString(), screen.toStdString()) << "the picker did not close";
        scrollTo(QStringLiteral("EDIT MASK"));
        clickButton(QStringLiteral("EDIT MASK"));
        settle(1.0);
        ASSERT_EQ(topmostScreen().toStdString(), "KestruneImageEdit");
        QWidget* canvas = maskEditorCanvasToErase();
        ASSERT_NE(canvas, nullptr) << "the mask editor shows no canvas";
        const QRect area = rectInWindow(canvas);
        drag(area.center() - QPoint(area.width() / 6, 0), area.center() + QPoint(area.width() / 6, 0));
        clickButton(QStringLiteral("Done"));
        settle(1.0);
        ASSERT_EQ(topmostScreen().toStdString(), screen.toStdString()) << "the mask editor did not close";
        clickPromptAndType(prompt);
        scrollTo(create);
        clickButton(create);
        ASSERT_TRUE(settleUntil([&] { return topmostScreen() == QStringLiteral("KestruneImageView"); }))
            << "no result (on top: " << topmostScreen().toStdString() << ")";
    }
};

TEST_F(CreateMenuJourney, ExploreImageMakesAPictureThatIsAProjectInProjects)
{
    openEditor();
    chooseMenu(QStringLiteral("Create"), kExplore);
    settle(1.0);
    ASSERT_EQ(topmostScreen().toStdString(), "ExploreViewHost");
    const QSize sheet = platform::ui::Presenter::topmostPresented(&window())->size();
    EXPECT_LE(sheet.width(), window().width());
    EXPECT_LE(sheet.height(), window().height());

    click(QStringLiteral("IMAGE"));
    settle(1.0);
    ASSERT_EQ(topmostScreen().toStdString(), "KestruneController");
    const QString prompt = QStringLiteral("a lighthouse on a cliff at dusk");
    clickPromptAndType(prompt);
    const int before = projectPackages();
    click(QStringLiteral("CREATE IMAGE"));
    ASSERT_TRUE(settleUntil([&] { return projectPackages() > before; })) << "no project was made";
    settle(1.0);

    // Back out to the editor and open the projects.
    while (!topmostScreen().isEmpty() && findReachable(QStringLiteral("Close")))
        click(QStringLiteral("Close"));
    ASSERT_TRUE(topmostScreen().isEmpty()) << topmostScreen().toStdString();
    chooseMenu(QStringLiteral("File"), QStringLiteral("New"));
    settle(1.0);
    clickTab(QStringLiteral("PROJECTS"));
    settle(1.0);
    ProjectsGrid* grid = projectsGrid();
    ASSERT_NE(grid, nullptr) << "the PROJECTS tab shows no grid";
    EXPECT_EQ(grid->placement().tiles.size(), before + 1);
}

TEST_F(CreateMenuJourney, TheShortcutOpensExploreAndCloseGivesTheMenuBack)
{
    openEditor();
    key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    settle(1.0);
    ASSERT_EQ(topmostScreen().toStdString(), "ExploreViewHost");
    click(QStringLiteral("Close"));
    settle(1.0);
    EXPECT_TRUE(topmostScreen().isEmpty());
    // The menu is the editor's again: Explore… opens once more.
    chooseMenu(QStringLiteral("Create"), kExplore);
    settle(1.0);
    EXPECT_EQ(topmostScreen().toStdString(), "ExploreViewHost");
}

// One tool of the explore screen: the feature button, the screen it opens,
// its create button, the prompt it needs (if any), the callable its job
// sends, and the result screen the job ends in over the tool (none: the
// job writes a description into the prompt).
struct ExploreToolRun {
    QString feature;
    QString screen;
    QString create;
    QString prompt;
    QString callable;
    QString result;
};

TEST_F(CreateMenuJourney, EachExploreToolOpensAndFinishesAJob)
{
    addLibraryPicture();
    openEditor();
    const QList<ExploreToolRun> runs = {
        {QStringLiteral("REMIX"), QStringLiteral("KestruneRemix"), QStringLiteral("REMIX"),
         QStringLiteral("make the sky pink"), QStringLiteral("create_image_flux_kontext"),
         QStringLiteral("OrvineImageHost")},
        {QStringLiteral("UPSCALE"), QStringLiteral("KestruneUpscale"), QStringLiteral("UPSCALE"), {},
         QStringLiteral("clarity_upscaler"), QStringLiteral("UpscaleImageHost")},
        {QStringLiteral("DESCRIBE"), QStringLiteral("KestruneAnalyze"), QStringLiteral("DESCRIBE"), {},
         QStringLiteral("get_image_analyze"), {}},
        {QStringLiteral("EXPAND"), QStringLiteral("KestruneExpander"), QStringLiteral("EXPAND"),
         QStringLiteral("a wide valley at dawn"), QStringLiteral("edit_image_flux"),
         QStringLiteral("KestruneImageView")},
    };
    for (const ExploreToolRun& run : runs) {
        SCOPED_TRACE(run.feature.toStdString());
        chooseMenu(QStringLiteral("Create"), kExplore);
        settle(1.0);
        ASSERT_EQ(topmostScreen().toStdString(), "ExploreViewHost");
        click(run.feature);
        settle(1.0);
        ASSERT_EQ(topmostScreen().toStdString(), run.screen.toStdString());
        scrollTo(QStringLiteral("Import Picture"));
        click(QStringLiteral("Import Picture"));
        settle(1.0);
        pickLibraryPicture();
        ASSERT_EQ(topmostScreen().toStdString(), run.screen.toStdString()) << "the picker did not close";
        if (!run.prompt.isEmpty())
            clickPromptAndType(run.prompt);
        scrollTo(run.create);
        clickButton(run.create);
        ASSERT_TRUE(settleUntil([&] {
            return backend.requestCount(run.callable) > 0 &&
                   (run.result.isEmpty() ? promptText().startsWith(QStringLiteral("A "))
                                         : topmostScreen() == run.result);
        })) << "the job did not finish (on top: " << topmostScreen().toStdString()
            << ", requests: " << backend.requestCount(run.callable) << ")";
        settle(1.0);
        // Everything closes again, back to the editor.
        for (int step = 0; step < 6 && !topmostScreen().isEmpty(); ++step) {
            if (findReachable(QStringLiteral("Close")))
                click(QStringLiteral("Close"));
            else
                key(Qt::Key_Escape);
            settle(0.5);
        }
        ASSERT_TRUE(topmostScreen().isEmpty()) << topmostScreen().toStdString();
    }
}


TEST_F(CreateMenuJourney, ClassicHomeReplaceWithTheMaskEditorShowsTheResult)
{
    addLibraryPicture();
    openEditor();
    openClassicHome();
    scrollTo(QStringLiteral("REPLACE"));
    click(QStringLiteral("REPLACE"));
    settle(1.0);
    ASSERT_EQ(topmostScreen().toStdString(), "KestruneReplace");
    runMaskEdit(QStringLiteral("KestruneReplace"), QStringLiteral("REPLACE"),
                QStringLiteral("a red kite over green dunes"));
}

TEST_F(CreateMenuJourney, ImageGalleryShowsPublishedPicturesAndItsPortraitUsesTheMaskEditor)
{
    addLibraryPicture();
    openEditor();
    chooseMenu(QStringLiteral("Create"), QStringLiteral("Image Gallery\u2026"));
    ASSERT_TRUE(settleUntil([&] { return topmostScreen() == QStringLiteral("ImageGalleryView"); }, 10));
    auto* gallery = qobject_cast<ImageGalleryView*>(platform::ui::Presenter::topmostPresented(&window()));
    ASSERT_NE(gallery, nullptr);
    // The pictures come with a pull to refresh: the wheel turned up over the
    // waterfall at its top.
    ASSERT_NE(gallery->collectionView, nullptr);
    const QPoint waterfall = rectInWindow(gallery->collectionView).center();
    for (int notch = 0; notch < 3; ++notch)
        wheel(waterfall, 120);
    EXPECT_TRUE(settleUntil([&] { return !gallery->images.isEmpty(); }, 20))
        << "the gallery shows none of the backend's published pictures";
    click(QStringLiteral("PORTRAIT"));
    settle(1.0);
    ASSERT_EQ(topmostScreen().toStdString(), "KestrunePortrait");
    runMaskEdit(QStringLiteral("KestrunePortrait"), QStringLiteral("PORTRAIT"),
                QStringLiteral("a portrait in warm evening light"));
}

TEST_F(CreateMenuJourney, ClassicHomeTemplatesShowTheStockPhotos)
{
    openEditor();
    openClassicHome();
    scrollTo(QStringLiteral("Start from a free stock photo"));
    click(QStringLiteral("Start from a free stock photo"));
    const auto photosShown = [&] {
        int shown = 0;
        for (PhotoView* photo : window().findChildren<PhotoView*>())
            if (photo->isVisible() && !photo->image().isNull() && !rectInWindow(photo).isEmpty())
                ++shown;
        return shown;
    };
    ASSERT_TRUE(settleUntil([&] { return photosShown() >= 4; }))
        << "the stock-photo picker shows " << photosShown() << " photos (on top: " << topmostScreen().toStdString()
        << ")";
}

TEST_F(CreateMenuJourney, ClassicProjectsAndTheVideoQueueOpenAndClose)
{
    openEditor();
    const QList<std::pair<QString, QString>> items = {
        {QStringLiteral("Classic Projects\u2026"), QStringLiteral("ProjectsViewController")},
        {QStringLiteral("Video Queue\u2026"), QStringLiteral("VideoQueueViewHost")},
    };
    for (const auto& [item, screen] : items) {
        SCOPED_TRACE(item.toStdString());
        chooseMenu(QStringLiteral("Create"), item);
        settle(1.0);
        ASSERT_EQ(topmostScreen().toStdString(), screen.toStdString());
        key(Qt::Key_Escape);
        settle(1.0);
        if (!topmostScreen().isEmpty() && findReachable(QStringLiteral("Close")))
            click(QStringLiteral("Close"));
        settle(1.0);
        EXPECT_TRUE(topmostScreen().isEmpty()) << topmostScreen().toStdString();
    }
}

TEST_F(CreateMenuJourney, ExploreSoundFxAddsSoundToALibraryVideo)
{
    // A short clip in the photo library, as one saved before would be there.
    const QString clip = QDir(env.root()).filePath(QStringLiteral("holiday.mp4"));
    {
        clips::ClipEncoder encoder;
        ASSERT_TRUE(encoder.open(clip, 320, 240, 10, 10));
        for (int frame = 0; frame < 15; ++frame) {
            QImage image(320, 240, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(frame * 20, 200, 220));
            ASSERT_TRUE(encoder.addFrame(image));
        }
        ASSERT_TRUE(encoder.finish());
    }
    platform::PhotoLibrary& library = platform::PhotoLibrary::shared();
    library.setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
    bool added = false;
    library.performChangesCreatingVideoAsset(
        clip, [&added](std::optional<platform::PhotoAsset> asset, QString) { added = asset.has_value(); });
    ASSERT_TRUE(settleUntil([&] { return added; }, 10)) << "the photo library took no video";
    const qsizetype before = library.assets().size();

    openEditor();
    chooseMenu(QStringLiteral("Create"), kExplore);
    settle(1.0);
    click(QStringLiteral("SOUND FX"));
    settle(1.0);
    ASSERT_EQ(topmostScreen().toStdString(), "KestruneAudio");
    scrollTo(QStringLiteral("IMPORT VIDEO"));
    clickButton(QStringLiteral("IMPORT VIDEO"));
    settle(1.0);
    pickLibraryPicture();
    ASSERT_TRUE(settleUntil([&] { return topmostScreen() == QStringLiteral("KestruneAudio"); }, 20));
    clickPromptAndType(QStringLiteral("waves on pebbles"));
    scrollTo(QStringLiteral("CREATE SOUND FX"));
    // The picked video is made ready off the main thread first.
    ASSERT_TRUE(settleUntil([&] { return findReachable(QStringLiteral("CREATE SOUND FX")) != nullptr; }, 20));
    clickButton(QStringLiteral("CREATE SOUND FX"));
    ASSERT_TRUE(settleUntil([&] {
        return backend.requestCount(QStringLiteral("create_audio")) > 0 && library.assets().size() > before;
    })) << "no video with sound was saved (on top: " << topmostScreen().toStdString() << ")";
}

} // namespace
} // namespace journey
