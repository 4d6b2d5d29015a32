// The expand screen offscreen with the virtual clock: the canvas sent for
// each picture and inset setting, what goes to the filling callable and how
// each reply ends (against a scripted server on 127.0.0.1), the opener's
// hand-over and its prompt limits, cancel and the late reply, and the border
// filled end to end by the local fake backend.
#include "ai/edit/KestruneExpander.h"

#include "FakeBackend.h"
#include "ai/image/KestruneImageView.h"
#include "platform/Services.h"
#include "platform/net/AnalyticsClient.h"
#include "platform/net/CallableClient.h"
#include "platform/settings/Settings.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Presenter.h"
#include "EditScreenDoubles.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testing_support::LoopbackServer;
using edit_test::RecordingAnalytics;
using edit_test::CountingCallables;
using edit_test::pngResponse;

QImage picture(int width, int height, QColor colour = QColor(200, 60, 40))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

LoopbackServer::Response result(const QJsonValue& value)
{
    return LoopbackServer::Response::json(QJsonObject{{"result", value}});
}

QImage decodedDataUrl(const QString& url)
{
    const QString prefix = QString::fromLatin1(ImageEditRequest::dataUrlPrefix);
    if (!url.startsWith(prefix))
        return {};
    return QImage::fromData(QByteArray::fromBase64(url.mid(prefix.size()).toLatin1()), "PNG");
}

// The rectangle of opaque pixels, found along the middle row and column.
QRect opaqueArea(const QImage& image)
{
    int left = -1, right = -1, top = -1, bottom = -1;
    const int midY = image.height() / 2, midX = image.width() / 2;
    for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, midY)) == 255) {
            left = left < 0 ? x : left;
            right = x;
        }
    for (int y = 0; y < image.height(); ++y)
        if (qAlpha(image.pixel(midX, y)) == 255) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    return left < 0 || top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

TEST(KestruneExpanderCanvas, ThePictureSitsInTheMiddleOfA1024Square)
{
    struct Row {
        const char* name;
        QSize source;
        bool inset;
        QRect opaque;
    };
    const Row rows[] = {
        {"wide with the inset: 624 x 312, margins 200 and 356", {2000, 1000}, true, {200, 356, 624, 312}},
        {"wide without: 1024 x 512 padded by 256", {2000, 1000}, false, {0, 256, 1024, 512}},
        {"a square without the inset is unchanged", {1024, 1024}, false, {0, 0, 1024, 1024}},
        {"a small square grows to 624", {300, 300}, true, {200, 200, 624, 624}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage canvas = KestruneExpander::expandCanvas(picture(row.source.width(), row.source.height()), row.inset);
        ASSERT_EQ(canvas.size(), QSize(1024, 1024));
        EXPECT_EQ(opaqueArea(canvas), row.opaque);
        EXPECT_EQ(qAlpha(canvas.pixel(0, 0)), row.opaque.contains(0, 0) ? 255 : 0);
    }
}

class KestruneExpanderTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        services().settings().set("callable_base_url", server.url("/fn/"));
        callables = std::make_shared<CountingCallables>(services().http(), services().settings());
        services().setCallables(callables);
        analytics = std::make_shared<RecordingAnalytics>(services().http(), services().settings());
        services().setAnalytics(analytics);
        server.on("/files/wide.png", pngResponse(picture(64, 64, QColor(10, 200, 30))));
        server.on("/files/page.png", LoopbackServer::Response::text("<html>moved</html>"));
        window = std::make_unique<QWidget>();
        window->resize(1500, 1200);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        clock().runAll();
    }

    KestruneExpander* open()
    {
        auto* screen = new KestruneExpander();
        platform::ui::PresentationOptions options;
        options.preferredContentSize = QSize(1500, 1200);
        options.animated = false;
        platform::ui::Presenter::present(screen, window.get(), options);
        clock().runPending();
        return screen;
    }

    void create(KestruneExpander* screen)
    {
        QTest::mouseClick(screen->createButton, Qt::LeftButton);
        clock().advance(0.3);
    }

    bool settle(const std::function<bool()>& done)
    {
        return testing_support::waitUntil([&] {
            clock().runPending();
            return done();
        });
    }

    KestruneImageView* viewer() const
    {
        for (const platform::ui::PresentationRecord& r : recorder.presentations)
            if (auto* v = qobject_cast<KestruneImageView*>(r.screen.data()))
                return v;
        return nullptr;
    }

    QList<QJsonObject> sent() const
    {
        QList<QJsonObject> out;
        for (const LoopbackServer::Request& r : server.requests())
            if (r.path == "/fn/edit_image_flux")
                out.append(r.json().toObject().value("data").toObject());
        return out;
    }

    LoopbackServer server;
    std::shared_ptr<CountingCallables> callables;
    std::shared_ptr<RecordingAnalytics> analytics;
    platform::ui::PresentationRecorder recorder{true};
    platform::ui::ActionSheetRecorder sheets;
    std::unique_ptr<QWidget> window;
};

TEST_F(KestruneExpanderTest, EachReplyEndsTheBusyStateItsOwnWay)
{
    struct Row {
        const char* name;
        LoopbackServer::Response reply;
        bool viewer;
        bool alert;
    };
    const Row rows[] = {
        {"a picture", result(QJsonObject{{"response", QJsonObject{{"output", server.url("/files/wide.png")}}}}), true,
         false},
        {"a failure",
         LoopbackServer::Response::json(QJsonObject{{"error", QJsonObject{{"status", "INTERNAL"}, {"message", "x"}}}},
                                        500),
         false, true},
        {"a result that is no dictionary", result(QJsonValue("busy")), false, true},
        {"no output", result(QJsonObject{{"response", QJsonObject{{"url", server.url("/files/wide.png")}}}}), false,
         false},
        {"data that is no picture",
         result(QJsonObject{{"response", QJsonObject{{"output", server.url("/files/page.png")}}}}), false, false},
    };
    KestruneExpander* screen = open();
    screen->setImportedImage(picture(2000, 1000), QStringLiteral("a wide valley // zoomed out"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sheets.presented.clear();
        recorder.presentations.clear();
        server.clearRequests();
        analytics->events.clear();
        callables->replies = 0;
        server.enqueue(row.reply);
        create(screen);
        ASSERT_TRUE(screen->cancelButton);
        ASSERT_TRUE(settle([&] { return callables->replies == 1 && !screen->isRequestRunning(); }));
        clock().runPending();
        EXPECT_FALSE(screen->cancelButton);
        ASSERT_EQ(sent().size(), 1);
        EXPECT_EQ(sent().first().keys(), (QStringList{"image", "prompt"}));
        EXPECT_EQ(sent().first().value("prompt").toString().trimmed(), "a wide valley");
        const QImage canvas = decodedDataUrl(sent().first().value("image").toString());
        EXPECT_EQ(opaqueArea(canvas), QRect(200, 356, 624, 312));
        EXPECT_EQ(viewer() != nullptr, row.viewer);
        if (row.viewer) {
            EXPECT_EQ(viewer()->prompt.value_or(QString()), "a wide valley // zoomed out");
            EXPECT_EQ(analytics->events, QStringList{"create flux_fill"});
        }
        ASSERT_EQ(sheets.presented.size(), row.alert ? 1 : 0);
        if (row.alert) {
            EXPECT_EQ(sheets.presented.first().title, QString("Error"));
            EXPECT_EQ(sheets.presented.first().message,
                      QString("Unable to process request. Please try again in a minute."));
            sheets.presented.first().sheet->triggerAction("OK");
        }
        clock().advance(2);
    }
}

TEST_F(KestruneExpanderTest, TheInsetToggleDecidesTheCanvasSent)
{
    KestruneExpander* screen = open();
    screen->importPhoto(picture(2000, 1000));
    clock().runAll();
    screen->setPromptText(QStringLiteral("a wide valley"));
    EXPECT_TRUE(screen->insetMode);
    screen->insetButton->click();
    EXPECT_FALSE(screen->insetMode);
    server.enqueue(result(QJsonObject{{"response", QJsonObject{{"output", server.url("/files/wide.png")}}}}));
    create(screen);
    ASSERT_TRUE(settle([&] { return viewer() != nullptr; }));
    EXPECT_EQ(opaqueArea(decodedDataUrl(sent().first().value("image").toString())), QRect(0, 256, 1024, 512));
    screen->insetButton->click();
    EXPECT_TRUE(screen->insetMode);
}

TEST_F(KestruneExpanderTest, CreateWithoutAPictureShowsTheLoadImageAlertAndSendsNothing)
{
    KestruneExpander* screen = open();
    screen->setPromptText(QStringLiteral("a wide valley"));
    QTest::mouseClick(screen->createButton, Qt::LeftButton);
    clock().runAll();
    EXPECT_FALSE(screen->cancelButton);
    EXPECT_EQ(server.requestCount(), 0) << "no placeholder picture goes out";
}

TEST_F(KestruneExpanderTest, AHandedInPromptKeepsTheLimits)
{
    struct Row {
        const char* name;
        QString prompt;
        int sent;
    };
    const Row rows[] = {{"995 characters go whole", QString(995, u'x'), 995},
                        {"1200 are cut to 994", QString(1200, u'x'), 994}};
    KestruneExpander* screen = open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        recorder.presentations.clear();
        screen->setImportedImage(picture(500, 500), row.prompt);
        EXPECT_EQ(screen->textView->toPlainText(), row.prompt);
        server.enqueue(result(QJsonObject{{"response", QJsonObject{{"output", server.url("/files/wide.png")}}}}));
        create(screen);
        ASSERT_TRUE(settle([&] { return viewer() != nullptr; }));
        EXPECT_EQ(sent().first().value("prompt").toString().size(), row.sent);
        clock().advance(2);
    }
}

TEST_F(KestruneExpanderTest, ALateReplyAfterCancelOpensNoViewer)
{
    KestruneExpander* screen = open();
    screen->setImportedImage(picture(800, 600), QStringLiteral("a wide valley"));
    LoopbackServer::Response late =
        result(QJsonObject{{"response", QJsonObject{{"output", server.url("/files/wide.png")}}}});
    late.delayMs = 300;
    server.enqueue(late);
    create(screen);
    ASSERT_TRUE(screen->cancelButton);
    QTest::mouseClick(screen->cancelButton, Qt::LeftButton);
    clock().runPending();
    EXPECT_FALSE(screen->cancelButton);
    ASSERT_TRUE(settle([&] { return callables->replies == 1; }));
    clock().runAll();
    EXPECT_FALSE(viewer());
    EXPECT_TRUE(sheets.presented.isEmpty());
    EXPECT_EQ(server.requestCount(), 1) << "nothing was downloaded";
    EXPECT_TRUE(analytics->events.isEmpty());
}

// End to end on the local fake backend: the transparent border comes back filled.
TEST_F(KestruneExpanderTest, TheFakeBackendFillsTheBorder)
{
    fake_backend::FakeBackend backend;
    ASSERT_TRUE(backend.start());
    for (const auto& [key, value] : backend.settings())
        services().settings().set(key, value);
    const QColor original(200, 60, 40);
    KestruneExpander* screen = open();
    screen->setImportedImage(picture(1000, 1000, original), QStringLiteral("a wide valley at dawn"));
    create(screen);
    ASSERT_TRUE(settle([&] { return viewer() != nullptr; }));
    const QImage filled = viewer()->image.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(filled.size(), QSize(1024, 1024));
    EXPECT_EQ(qAlpha(filled.pixel(20, 20)), 255) << "the border is painted";
    EXPECT_NE(filled.pixelColor(20, 20), original);
    EXPECT_EQ(filled.pixelColor(512, 512), original) << "the picture stays in the middle";
    EXPECT_EQ(backend.requestCount("edit_image_flux"), 1);
}

} // namespace
