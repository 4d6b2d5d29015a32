// The prompt-to-image screen as the program wires it: the root tab bar
// opens its IMAGE tab with a prompt, and each model, served by the local
// fake backend, brings a picture that is shown, saved to the photo library
// with its prompt in the file's metadata (read back with exiv2) and listed
// as a project carrying the model's name.
#include "KestruneControllerFixture.h"

#include "FakeBackend.h"

#include "ai/image/KestruneControllerModels.h"
#include "app/QuennelViewController.h"

#include <QTabBar>
#include <QTest>

#include <exiv2/exiv2.hpp>

using namespace controller_test;

namespace {

// The caption exiv2 reads from the file: EXIF's image description.
QString promptInFile(const QString& path)
{
    // Exiv2 reports problems by throwing, and the EXIF data is filled only by readMetadata. A file
    // without the tag gives an empty string; an exception also records a test failure, so an
    // unreadable file can't pass for one without a caption.
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.toStdString());
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.ImageDescription"));
        return it == exif.end() ? QString() : QString::fromStdString(it->toString());
    } catch (const Exiv2::AnyError& error) {
        ADD_FAILURE() << "exiv2: " << error.what();
        return {};
    }
}

} // namespace

// Adds the fake backend to the base fixture and lets the program reach it through its ordinary
// settings, so a test can start from the tab bar and follow a prompt to the saved file and
// project.
class ControllerEndToEndTest : public ControllerTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because it writes settings and resets the stores itself.
        // The configuration is reset last, so that it is made anew with the backend's settings in
        // place.
        ControllerTest::SetUp();
        ASSERT_TRUE(backend.start());
        for (const auto& [key, value] : backend.settings())
            services().settings().set(key, value);
        KestruneConfig::resetShared();
    }

    // As a member it outlives TearDown, so it is still there while the base fixture runs out the
    // last delayed steps.
    fake_backend::FakeBackend backend;
};

// One screen makes seven pictures in a row and nothing is cleared between passes, so assets and
// projects add up: the third pass expects three of each.
TEST_F(ControllerEndToEndTest, EveryModelFromTheImageTabShowsASavedPictureAndAProject)
{
    auto* tabBar = new QuennelViewController();
    platform::ui::PresentationOptions options;
    options.preferredContentSize = QSize(1500, 1200);
    options.animated = false;
    platform::ui::Presenter::present(tabBar, window.get(), options);
    clock().runPending();

    // The home screen hands a prompt on: the IMAGE tab opens with it.
    const QString prompt = "a lighthouse at dusk // seen from the sea";
    tabBar->createImage(prompt);
    EXPECT_EQ(user().lastPrompt, prompt);
    clock().runPending();
    QCoreApplication::sendPostedEvents();
    // A QPointer, so that the last check can see the screen's deletion.
    QPointer<KestruneController> controller = tabBar->createTab;
    ASSERT_TRUE(controller);
    const int imageTab = int(tabBar->viewControllers().indexOf(controller.data()));
    ASSERT_GE(imageTab, 0);
    EXPECT_EQ(tabBar->selectedIndex(), imageTab);
    EXPECT_EQ(tabBar->tabBar()->tabText(imageTab), "IMAGE");
    EXPECT_TRUE(controller->isVisible());
    EXPECT_EQ(controller->textView->toPlainText(), prompt);
    EXPECT_EQ(user().promptHistory, prompt + "\n\n");
    EXPECT_EQ(controller->delegate, static_cast<KestruneDelegate*>(tabBar));

    struct Row {
        const char* name;
        // A function rather than a button, since the "Leonardo fast" row calls its handler
        // directly.
        std::function<void()> choose;
        IMAGE_MODELS model;
    };
    const QList<Row> rows = {
        {"FLUX", [&] { QTest::mouseClick(controller->flux_button, Qt::LeftButton); }, IMAGE_MODELS::flux},
        {"DALLE 3", [&] { QTest::mouseClick(controller->DALLE_button, Qt::LeftButton); }, IMAGE_MODELS::dalle},
        {"Imagen", [&] { QTest::mouseClick(controller->SDXL_button, Qt::LeftButton); }, IMAGE_MODELS::sdxl},
        {"Kestrune XL", [&] { QTest::mouseClick(controller->Leonardo_button, Qt::LeftButton); },
         IMAGE_MODELS::leonardo},
        {"Leonardo fast", [&] { controller->onLeonardoFast(); }, IMAGE_MODELS::leonardo_fast},
        {"Anime XL", [&] { QTest::mouseClick(controller->anime_button, Qt::LeftButton); },
         IMAGE_MODELS::leonardo_anime},
        {"LUMA", [&] { QTest::mouseClick(controller->fast_button, Qt::LeftButton); }, IMAGE_MODELS::luma},
    };
    int made = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.choose();
        ASSERT_EQ(user().imageModel, row.model);
        controller->createButton->click();
        clock().advance(0.3);
        // Needed before the wait: had no request started, runUntilIdle could find the screen idle
        // and succeed at once.
        ASSERT_TRUE(controller->isRequestRunning());
        ASSERT_TRUE(runUntilIdle(controller));
        ++made;

        const QImage shown = controller->resultImage();
        // Two null images compare equal, so the next check means something only after this one.
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(controller->outputView->image(), shown);

        const QList<platform::PhotoAsset> assets = platform::PhotoLibrary::shared().assets();
        ASSERT_EQ(assets.size(), made);
        const QString file = QDir(platform::PhotoLibrary::shared().folder()).filePath(assets.last().fileName);
        EXPECT_EQ(promptInFile(file), user().lastPrompt);
        EXPECT_EQ(QImage(file).size(), shown.size());
        // Only the start is compared, because a chosen style can append its keys to lastPrompt.
        EXPECT_TRUE(user().lastPrompt.startsWith(prompt));

        const QList<std::shared_ptr<PDLEntry>> listed = projects();
        ASSERT_EQ(listed.size(), made);
        ASSERT_TRUE(controller->fileURL.has_value());
        const QString path = controller->fileURL->toLocalFile();
        EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                                [&](const std::shared_ptr<PDLEntry>& entry) { return entry->fileURL == path; }));
        // The name doesn't tell all models apart: Kestrune XL and Anime XL both give "leonardo".
        EXPECT_EQ(readProject(path).model, kestrune_models::analyticsName(row.model));
    }

    // Generating again from the projects opens the same tab with the new prompt.
    tabBar->recreateImage("a red kite over the dunes");
    clock().runPending();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(tabBar->selectedIndex(), imageTab);
    // Still three tabs and the same controller: the prompt goes to the existing screen, and its
    // history entry goes in front of the older ones.
    EXPECT_EQ(tabBar->viewControllers().size(), 3);
    EXPECT_EQ(controller->textView->toPlainText(), "a red kite over the dunes");
    EXPECT_TRUE(user().promptHistory.startsWith("a red kite over the dunes\n\n"));

    platform::ui::Presenter::dismiss(tabBar, false);
    clock().runPending();
    // Deferred deletions are asked for by type, after the pending steps of the dismissal have run;
    // the controller must go together with its tab bar.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(controller);
}
