// The upscale screen offscreen with the virtual clock: opened by the projects
// host on the session's picture and run against the fake backend to the
// before/after viewer; each reply against a scripted callable server; the
// callable's time-out; import, slider and what is sent; the full-screen form
// for result viewers. What every tool promises (a create without a picture,
// cancel and the late reply, a viewer's answers) is in the contract table.
#include "ai/edit/KestruneUpscale.h"
#include "ai/edit/UpscaleView.h"

#include "FakeBackend.h"
#include "ai/PromptScreenFixture.h"
#include "ai/image/KestruneDelegate.h"
#include "ai/image/KestruneUser.h"
#include "ai/image/UpscaleImageHost.h"
#include "ai/video/ModelManager.h"
#include "browse/home/ProjectsViewHost.h"
#include "platform/Services.h"
#include "platform/net/AnalyticsClient.h"
#include "platform/net/CallableClient.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/settings/Settings.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/Presenter.h"
#include "EditScreenDoubles.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"
#include "widgets/feedback/helpers/BlurLoader.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"
#include "widgets/feedback/helpers/ViewHelpers.h"
#include "widgets/feedback/helpers/VisualEffectView.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testing_support::LoopbackServer;
using platform::ui::PresentationStyle;
using prompt_screen_test::callableFailure;

// The real callable client, counting the replies it hands on.
QImage picture(int width, int height, QColor colour = QColor(200, 60, 40))
{
    // Filled because the pixels of a new QImage are undefined; the tests compare whole pictures
    // with their source, so the content must be the same on each run.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The upscaler's output is a list of addresses. Taking any JSON value lets a test also send an
// empty list.
LoopbackServer::Response output(const QJsonValue& list)
{
    return LoopbackServer::Response::json(
        QJsonObject{{"result", QJsonObject{{"response", QJsonObject{{"output", list}}}}}});
}

// Direct children only: the loader has to lie on this very view, not somewhere below it.
bool hasLoader(QWidget* view)
{
    return !view->findChildren<BlurLoader*>(Qt::FindDirectChildrenOnly).isEmpty();
}
bool hasBlur(QWidget* view)
{
    return !view->findChildren<feedback_detail::VisualEffectView*>(Qt::FindDirectChildrenOnly).isEmpty();
}

// Base of the upscale tests. Photo access is granted from the start, so a result can be saved at
// once and an empty library at the end of a test means that nothing was saved, not that saving was
// refused.
class KestruneUpscaleTest : public prompt_screen_test::PromptScreenTest {
protected:
    void SetUp() override
    {
        PromptScreenTest::SetUp();
        platform::PhotoLibrary::resetShared();
        platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
    }

    void TearDown() override
    {
        PromptScreenTest::TearDown();
        ModelManager::resetShared();
        platform::PhotoLibrary::resetShared();
        // KestruneUser is not reset by this fixture, so the picture a test handed over through it
        // is cleared by hand. Otherwise the next screen could open on it.
        KestruneUser::shared().tempImage = QImage();
    }

    // The screen as an opener presents it, with `source` handed over (none: empty).
    KestruneUpscale* open(const QImage& source) { return openTool<KestruneUpscale>(GenerativeTool::upscale, source); }

    void startUpscale(KestruneUpscale* screen) { create(screen); }

    // Goes through the presentations in order and returns the first upscale viewer, or null.
    // qobject_cast gives null for other screens, so they are passed over.
    UpscaleImageHost* viewer() const
    {
        for (const platform::ui::PresentationRecord& r : recorder.presentations)
            if (auto* host = qobject_cast<UpscaleImageHost*>(r.screen.data()))
                return host;
        return nullptr;
    }

    // Finds a presentation by class name, for checks on how it was shown. The pointer leads into
    // the recorder's own list, so use it before anything else is presented or the list is cleared.
    const platform::ui::PresentationRecord* recordOf(const char* className) const
    {
        for (const platform::ui::PresentationRecord& r : recorder.presentations)
            if (r.className == QLatin1String(className))
                return &r;
        return nullptr;
    }

    QList<QJsonObject> sent() const { return sentTo("clarity_upscaler"); }

    // Besides the button, the cancel button and the loader, the blur over the picture must be
    // gone. It does not ask whether a request is running; tests that need that wait for it first.
    static void expectIdle(KestruneUpscale* screen)
    {
        EXPECT_TRUE(screen->createButton->isEnabled());
        EXPECT_FALSE(ButtonHelpers::isBusy(screen->createButton));
        EXPECT_FALSE(screen->cancelButton);
        EXPECT_FALSE(hasLoader(screen->imageView));
        EXPECT_FALSE(hasBlur(screen->imageView));
    }

};

// Runs the same screen against the fake backend, with the backend's settings copied into the
// services. If the start fails, gtest skips the test body.
class UpscaleWithFakeBackendTest : public KestruneUpscaleTest {
protected:
    void SetUp() override
    {
        KestruneUpscaleTest::SetUp();
        ASSERT_TRUE(backend.start());
        for (const auto& [key, value] : backend.settings())
            services().settings().set(key, value);
    }
    fake_backend::FakeBackend backend;
};

// Follows the picture from the session through the projects host, the upscale screen and the
// service to the viewer, which must get both the enlarged result and the untouched source.
TEST_F(UpscaleWithFakeBackendTest, FromTheProjectsHostAResultIsDoubledSavedAndShownBesideItsSource)
{
    const QImage source = picture(200, 150, QColor(40, 90, 200));
    // Set before the host is asked for the screen, because the host hands over the session's
    // picture and takes none as an argument.
    KestruneUser::shared().tempImage = source;
    auto* host = new ProjectsViewHost(window.get());
    host->resize(window->size());
    host->show();
    host->onUpscale();
    clock().runPending();

    const platform::ui::PresentationRecord* shown = recordOf("KestruneUpscale");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->style, PresentationStyle::formSheet);
    EXPECT_EQ(shown->preferredContentSize, QSize(1500, 1200));
    EXPECT_FALSE(shown->animated);
    auto* screen = qobject_cast<KestruneUpscale*>(shown->screen.data());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->shownImage(), source);
    EXPECT_EQ(screen->viewTitle->text(), "UPSCALE");

    // Only the tap, without letting the clock run, so the steps up to 0.3 s can be looked at one
    // by one.
    tapCreate(screen);
    EXPECT_TRUE(KestruneUpscale::busyTitles().contains(screen->createButton->text()));
    EXPECT_TRUE(ButtonHelpers::isBusy(screen->createButton));
    EXPECT_FALSE(screen->createButton->isEnabled());
    // The request itself waits too: at 0.29 s nothing is running, and at 0.30 s the cancel button,
    // the loader and the request are all there.
    clock().advance(0.29);
    EXPECT_FALSE(screen->cancelButton);
    EXPECT_FALSE(screen->isRequestRunning());
    clock().advance(0.01);
    ASSERT_TRUE(screen->cancelButton);
    EXPECT_EQ(screen->cancelButton->parentWidget(), screen->imageView);
    EXPECT_TRUE(hasLoader(screen->imageView));
    EXPECT_TRUE(screen->isRequestRunning());

    // The service answers over a real connection, so this waits on events, not on the virtual
    // clock. What the screen schedules after the reply is run by the next line.
    ASSERT_TRUE(settle([&] { return viewer() != nullptr; }));
    clock().runPending();
    UpscaleImageHost* result = viewer();
    // The service doubles 200 x 150 and the screen doubles that again.
    EXPECT_EQ(result->image.size(), QSize(800, 600));
    // image0 is optional and is read on the next line, so a missing source has to stop the test
    // here.
    ASSERT_TRUE(result->image0.has_value());
    EXPECT_EQ(*result->image0, source);
    EXPECT_TRUE(result->prompt.isEmpty());
    const platform::ui::PresentationRecord* resultRecord = recordOf("UpscaleImageHost");
    EXPECT_EQ(resultRecord->style, PresentationStyle::formSheet);
    EXPECT_EQ(resultRecord->preferredContentSize, QSize(1500, 1200));
    EXPECT_FALSE(resultRecord->animated);
    EXPECT_EQ(resultRecord->presenter, screen);

    const QList<platform::PhotoAsset> assets = platform::PhotoLibrary::shared().assets();
    ASSERT_EQ(assets.size(), 1);
    // The library gets the 800 x 600 picture the viewer shows, not the 400 x 300 one that came
    // from the service.
    EXPECT_EQ(QImage(platform::PhotoLibrary::shared().filePath(assets.first())).size(), QSize(800, 600));
    EXPECT_EQ(analytics->events, QStringList{"create upscale"});
    expectIdle(screen);
    EXPECT_EQ(ViewHelpers::alpha(screen->createButton), 1.0);
    EXPECT_EQ(backend.requestCount("clarity_upscaler"), 1);
    EXPECT_TRUE(sheets.presented.isEmpty());
}

// Four ways to end without a result on one and the same screen. Only a failed callable is
// reported; a good reply that yields no picture just puts the screen back to idle.
TEST_F(KestruneUpscaleTest, OnlyACallableFailureEndsWithTheErrorAlert)
{
    struct Row {
        const char* name;
        LoopbackServer::Response reply;
        bool alert;
    };
    const Row rows[] = {
        {"a failure", callableFailure(), true},
        {"an empty output", output(QJsonArray{}), false},
        {"an address that is no picture", output(QJsonArray{server.url("/files/page.png")}), false},
        {"a missing file", output(QJsonArray{server.url("/files/gone.png")}), false},
    };
    // The address ends in .png and the download succeeds, but the body is HTML. So this row fails
    // at decoding, while the missing file fails at fetching.
    server.on("/files/page.png", LoopbackServer::Response::text("<html>moved</html>"));
    KestruneUpscale* screen = open(picture(64, 48));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared at the start of each row, as the alert of the first row would otherwise still be
        // counted in the rows that expect none.
        sheets.presented.clear();
        callables->replies = 0;
        server.enqueue(row.reply);
        startUpscale(screen);
        // Waits for exactly one reply and for the work after it, such as fetching the file.
        // Checking sooner could find no alert simply because the screen was not done.
        ASSERT_TRUE(settle([&] { return callables->replies == 1 && !screen->isRequestRunning(); }));
        clock().runPending();
        expectIdle(screen);
        EXPECT_FALSE(viewer());
        if (!row.alert) {
            EXPECT_TRUE(sheets.presented.isEmpty());
            continue;
        }
        ASSERT_EQ(sheets.presented.size(), 1);
        const platform::ui::ActionSheetRecord& alert = sheets.presented.first();
        EXPECT_EQ(alert.title, QString("Error"));
        EXPECT_EQ(alert.message, QString("Unable to process request. Please try again in a minute."));
        EXPECT_EQ(alert.actionTitles, QStringList{"OK"});
        EXPECT_EQ(alert.style, platform::ui::ActionSheet::Style::alert);
        alert.sheet->triggerAction("OK");
        clock().runPending();
    }
    // Saving was allowed throughout, so the empty library shows that none of the four endings
    // stored anything.
    EXPECT_TRUE(platform::PhotoLibrary::shared().assets().isEmpty());
}

// Puts the time-out on the virtual clock, so the test checks the exact moment without waiting for
// it.
TEST_F(KestruneUpscaleTest, AStalledUpscalerEndsWithTheErrorAlertAtTheCallablesTimeOut)
{
    LoopbackServer::Response stalled = output(QJsonArray{server.url("/files/up.png")});
    // Half a minute of real time, far longer than the test takes, so the reply cannot arrive
    // before the time-out is reached.
    stalled.delayMs = 30000;
    server.enqueue(stalled);
    KestruneUpscale* screen = open(picture(64, 48));
    startUpscale(screen);
    // The clock must not be moved until the request has reached the server, or it would run ahead
    // of the call being timed.
    ASSERT_TRUE(settle([&] { return server.requestCount() == 1; }));
    // The constant is in milliseconds and the clock counts seconds. Stopping half a second short
    // shows that the screen is still waiting; the 0.5 s below then reaches the limit.
    clock().advance(platform::CallableClient::defaultTimeoutMs / 1000.0 - 0.5);
    EXPECT_TRUE(screen->cancelButton);
    EXPECT_TRUE(sheets.presented.isEmpty());
    clock().advance(0.5);
    ASSERT_TRUE(settle([&] { return !sheets.presented.isEmpty(); }));
    EXPECT_EQ(sheets.presented.first().title, QString("Error"));
    expectIdle(screen);
    // Lets go of the reply the server is still holding back, now that the screen has given up on
    // it.
    server.releaseStalled();
}

// Checks the size an import is fitted to, then sends it four times with different slider
// positions, and finally imports again to see what is put back.
TEST_F(KestruneUpscaleTest, AnImportIsFittedAndSentWithTheSlidersCreativity)
{
    KestruneUpscale* screen = open(QImage());
    screen->importPhoto(picture(3000, 2000, QColor(30, 200, 90)));
    clock().runPending();
    ASSERT_TRUE(screen->imageLoaded);
    // The longer side becomes 1024 and the other follows: 2000 x 1024 / 3000 is 682.67, cut down
    // to 682.
    EXPECT_EQ(screen->image.size(), QSize(1024, 682));
    EXPECT_EQ(screen->shownImage().size(), QSize(1024, 682));

    struct Row {
        const char* name;
        int sliderValue;  // hundredths; -1: not moved
        const char* label;
        float sent;
    };
    // The order matters because the slider keeps its place between rows: "untouched" has to be
    // first to see the starting value. Positions 100 and 10 lie outside the range and end at 0.90
    // and 0.20. The last row leaves the label text checked at the end.
    const Row rows[] = {
        {"untouched", -1, "Creativity: 0.30", 0.3f},
        {"at the top", 100, "Creativity: 0.90", 0.9f},
        {"at the bottom", 10, "Creativity: 0.20", 0.2f},
        {"inside", 47, "Creativity: 0.47", 0.47f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        sheets.presented.clear();
        server.enqueue(callableFailure());
        if (row.sliderValue >= 0)
            screen->slider->setValue(row.sliderValue);
        EXPECT_EQ(screen->sliderLabel->text(), row.label);
        startUpscale(screen);
        ASSERT_TRUE(settle([&] { return !sheets.presented.isEmpty(); }));
        const QList<QJsonObject> data = sent();
        ASSERT_EQ(data.size(), 1);
        // Compared exactly, which works only because the expected value is a float widened to
        // double: 0.3f becomes about 0.30000001, not 0.3. Writing 0.3 as a double would fail.
        EXPECT_EQ(data[0].value("creativity").toDouble(), double(row.sent));
        EXPECT_EQ(data[0].value("resemblance").toDouble(), double(0.6f));
        // The base64 data begins after the first 22 characters. Decoding it shows that the fitted
        // picture is sent and not the 3000 x 2000 original.
        const QImage jpeg = QImage::fromData(QByteArray::fromBase64(data[0].value("image").toString().mid(22).toLatin1()),
                                             "JPG");
        EXPECT_EQ(jpeg.size(), QSize(1024, 682));
        sheets.presented.first().sheet->triggerAction("OK");
        clock().runPending();
    }

    // A new import puts creativity and the slider back; the label keeps its text.
    screen->importPhoto(picture(500, 800));
    clock().runPending();
    // Smaller pictures are enlarged: the longer side goes from 800 to 1024, a factor of 1.28, and
    // 500 x 1.28 is 640.
    EXPECT_EQ(screen->image.size(), QSize(640, 1024));
    EXPECT_FLOAT_EQ(screen->creativity, 0.3f);
    EXPECT_FLOAT_EQ(screen->resemblance, 0.6f);
    // The slider counts in hundredths, so 30 stands for the creativity of 0.3 checked above.
    EXPECT_EQ(screen->slider->value(), 30);
    EXPECT_EQ(screen->sliderLabel->text(), "Creativity: 0.47");
}

// The other way in: the screen is given no picture by its opener and takes the session's, and it
// is shown full screen instead of as a form sheet.
TEST_F(KestruneUpscaleTest, AResultViewerOpensItFullScreenOnTheSessionsPicture)
{
    const QImage source = picture(90, 60, QColor(10, 10, 250));
    KestruneUser::shared().tempImage = source;
    KestruneUpscale* screen = UpscaleView::present(window.get());
    clock().runPending();
    ASSERT_TRUE(screen);
    const platform::ui::PresentationRecord* shown = recordOf("KestruneUpscale");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->style, PresentationStyle::fullScreen);
    EXPECT_FALSE(shown->animated);
    EXPECT_TRUE(screen->imageLoaded);
    // A picture handed over is kept as it is. An import of 90 x 60 would have been fitted to a
    // longer side of 1024; here the picture stays equal to its source.
    EXPECT_EQ(screen->image, source);
    EXPECT_EQ(screen->shownImage(), source);
}

} // namespace
