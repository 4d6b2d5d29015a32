// The launcher of the generative tools, every tool a row: the screen made is
// that tool's, it answers the owner handed in, it gets the picture the way
// that tool takes one, and it is presented as asked (the popup sheet without
// animation by default); on the next turn when asked, and then not at all
// when the presenter is gone by that turn.
#include "ai/launcher/ToolLauncher.h"

#include "ai/PromptScreenFixture.h"
#include "ai/edit/KestruneRemix.h"
#include "ai/edit/KestruneUpscale.h"
#include "ai/image/KestruneDelegate.h"
#include "ai/image/KestruneUser.h"
#include "ai/screens/KestruneVideo.h"
#include "ai/video/ModelManager.h"
#include "platform/ui/PopupContentSize.h"
#include "platform/ui/Presenter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using platform::ui::PresentationStyle;

// Opens each generative tool through ToolLauncher::present and compares what the presentation
// recorder saw with a row of kTools. The screen comes back at once, and a test then turns the
// virtual clock to run what was queued for later. Recorder, window and clock come from the fixture
// and are shared by the rows of a loop, so a row ends by dismissing its screen and flushing
// deferred deletes. The owner has empty bodies because only its address is compared.
class Owner final : public KestruneDelegate {
public:
    void createImage(const QString&) override {}
    void useImage(const QImage&, const QString&) override {}
    void openProject(const std::shared_ptr<PDLEntry>&) override {}
    void createVideo(const QImage&) override {}
    QSize toggleWindowSize() override { return kPopupContentSize; }
};

// One colour fills the whole picture, so a scaled or cropped copy can still be recognised by a
// single pixel. QImage compares by content, so the pictures of two calls are equal.
QImage picture()
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(30, 160, 90));
    return image;
}

// How a tool takes the opener's picture.
enum class Takes { nothing, loadedImage, startImage };

struct ToolRow {
    const char* name;
    GenerativeTool tool;
    const char* className;
    Takes takes;
};

// The loops walk this table only, so a tool without a row goes untested. A class that
// loadedPicture does not cast to yields no picture, which is also what Takes::nothing expects, so
// a new tool that takes a picture needs a row here and a cast there.
const ToolRow kTools[] = {
    {"prompt", GenerativeTool::prompt, "KestruneController", Takes::nothing},
    {"remix", GenerativeTool::remix, "KestruneRemix", Takes::loadedImage},
    {"analyze", GenerativeTool::analyze, "KestruneAnalyze", Takes::nothing},
    {"expand", GenerativeTool::expand, "KestruneExpander", Takes::nothing},
    {"replace", GenerativeTool::replace, "KestruneReplace", Takes::nothing},
    {"portrait", GenerativeTool::portrait, "KestrunePortrait", Takes::nothing},
    {"upscale", GenerativeTool::upscale, "KestruneUpscale", Takes::loadedImage},
    {"video", GenerativeTool::video, "KestruneVideo", Takes::startImage},
    {"audio", GenerativeTool::audio, "KestruneAudio", Takes::nothing},
};

// The picture a screen holds as loaded, if it is a tool that takes one.
std::optional<QImage> loadedPicture(KestrunePromptScreen* screen)
{
    // The cast gives null for another class and the search goes on. The flag is read first, so an
    // image not marked as loaded counts as none.
    if (auto* upscale = qobject_cast<KestruneUpscale*>(screen))
        return upscale->imageLoaded ? std::optional<QImage>(upscale->image) : std::nullopt;
    if (auto* remix = qobject_cast<KestruneRemix*>(screen))
        return remix->imageLoaded ? std::optional<QImage>(remix->image) : std::nullopt;
    if (auto* video = qobject_cast<KestruneVideo*>(screen))
        return video->imageLoaded ? std::optional<QImage>(video->image) : std::nullopt;
    return std::nullopt;
}

class ToolLauncherTest : public prompt_screen_test::PromptScreenTest {
protected:
    void TearDown() override
    {
        PromptScreenTest::TearDown();
        // An object deleted later goes only when its event is delivered, so that is done by hand
        // here; the null receiver means the events of all objects. It precedes the resets, so no
        // screen is left waiting when the shared state is replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModelManager::resetShared();
        KestruneUser::shared().tempImage = QImage();
    }

    Owner owner;
};

TEST_F(ToolLauncherTest, EveryToolOpensAsThePopupSheetAnsweringItsOwnerWithThePicture)
{
    for (const ToolRow& row : kTools) {
        SCOPED_TRACE(row.name);
        recorder.presentations.clear();
        KestrunePromptScreen* screen = ToolLauncher::present(row.tool, picture(), window.get(), &owner);
        ASSERT_TRUE(screen);
        // Checked before the clock moves, so the presentation must have happened inside the call
        // to present.
        ASSERT_EQ(recorder.presentations.size(), 1) << "presented at once";
        clock().runAll();
        const platform::ui::PresentationRecord& shown = recorder.presentations.first();
        EXPECT_EQ(shown.className, row.className);
        EXPECT_EQ(shown.screen, screen);
        EXPECT_EQ(shown.presenter, window.get());
        // No ToolPresentation was passed, so style, size and the missing animation are the
        // defaults.
        EXPECT_EQ(shown.style, PresentationStyle::formSheet);
        EXPECT_EQ(shown.preferredContentSize, QSize(1500, 1200));
        EXPECT_FALSE(shown.animated);
        EXPECT_EQ(screen->delegate, &owner);

        const std::optional<QImage> loaded = loadedPicture(screen);
        switch (row.takes) {
        case Takes::nothing:
            EXPECT_FALSE(loaded);
            break;
        case Takes::loadedImage:
            ASSERT_TRUE(loaded);
            EXPECT_EQ(*loaded, picture());
            break;
        case Takes::startImage:
            // The video screen fills its start image into its own frame.
            ASSERT_TRUE(loaded);
            // The frame may differ in size from the 120 by 80 picture, so the images are not
            // compared whole; the centre pixel stands for the fill.
            EXPECT_EQ(loaded->pixelColor(loaded->width() / 2, loaded->height() / 2), QColor(30, 160, 90));
            break;
        }
        platform::ui::Presenter::dismiss(screen, false);
        clock().runPending();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ToolLauncherTest, WithoutAPictureEveryToolOpensEmptyAndWithoutAnOwner)
{
    for (const ToolRow& row : kTools) {
        SCOPED_TRACE(row.name);
        KestrunePromptScreen* screen = ToolLauncher::present(row.tool, QImage(), window.get(), nullptr);
        clock().runPending();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->delegate, nullptr);
        EXPECT_FALSE(loadedPicture(screen));
        platform::ui::Presenter::dismiss(screen, false);
        clock().runPending();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ToolLauncherTest, TheOpenersPresentationIsKeptAndTheShownStepRunsOnceOnScreen)
{
    KestrunePromptScreen* seen = nullptr;
    int shownCalls = 0;
    ToolPresentation how;
    how.style = PresentationStyle::overFullScreen;
    // A default QSize is -1 by -1 and counts as empty. The record must stay empty too, instead of
    // falling back to the popup's size.
    how.size = QSize();
    how.animated = true;
    how.shown = [&](KestrunePromptScreen* screen) {
        ++shownCalls;
        seen = screen;
        EXPECT_TRUE(platform::ui::Presenter::isPresented(screen));
    };
    KestrunePromptScreen* screen = ToolLauncher::present(GenerativeTool::remix, QImage(), window.get(), &owner, how);
    EXPECT_EQ(shownCalls, 0) << "only once the screen is on screen";
    clock().runPending();
    EXPECT_EQ(shownCalls, 1);
    EXPECT_EQ(seen, screen);
    ASSERT_EQ(recorder.presentations.size(), 1);
    EXPECT_EQ(recorder.presentations.first().style, PresentationStyle::overFullScreen);
    EXPECT_TRUE(recorder.presentations.first().preferredContentSize.isEmpty());
    EXPECT_TRUE(recorder.presentations.first().animated);
}

TEST_F(ToolLauncherTest, OnTheNextTurnTheScreenWaitsAndGoesUnshownWhenThePresenterIsGone)
{
    auto* presenter = new QWidget(window.get());
    presenter->show();
    // The screen exists as soon as present returns; only its presentation waits. QPointer turns
    // null when the screen is destroyed, which the second half relies on.
    QPointer<KestrunePromptScreen> screen =
        ToolLauncher::present(GenerativeTool::upscale, picture(), presenter, &owner, {.nextTurn = true});
    ASSERT_TRUE(screen);
    EXPECT_TRUE(recorder.presentations.isEmpty()) << "not before the next turn";
    clock().runPending();
    ASSERT_EQ(recorder.presentations.size(), 1);
    EXPECT_EQ(recorder.presentations.first().screen, screen.data());

    // The recorder is not cleared between the two launches, so the count of 1 below is still the
    // first screen's record.
    QPointer<KestrunePromptScreen> orphan =
        ToolLauncher::present(GenerativeTool::upscale, picture(), presenter, &owner, {.nextTurn = true});
    ASSERT_TRUE(orphan);
    delete presenter;
    clock().runPending();
    EXPECT_EQ(recorder.presentations.size(), 1) << "nothing more presented";
    // Deferred deletes are not flushed by hand here, so the screen must be gone by the time
    // runPending returns.
    EXPECT_FALSE(orphan) << "the screen made for a presenter that went is deleted";
}

TEST_F(ToolLauncherTest, WithoutAPresenterNothingIsMade)
{
    EXPECT_EQ(ToolLauncher::present(GenerativeTool::upscale, picture(), nullptr, &owner), nullptr);
    clock().runPending();
    EXPECT_TRUE(recorder.presentations.isEmpty());
}

} // namespace
