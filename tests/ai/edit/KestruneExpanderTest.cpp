// The expand screen offscreen with the virtual clock: the canvas sent for
// each picture and inset setting, what goes to the filling callable and how
// each reply ends (against a scripted server on 127.0.0.1), the opener's
// hand-over and its prompt limits, and the border filled end to end by the
// local fake backend. What every tool promises (a create without a picture,
// cancel and the late reply, a viewer's answers) is in the contract table.
#include "ai/edit/KestruneExpander.h"

#include "FakeBackend.h"
#include "ai/PromptScreenFixture.h"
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
using edit_test::pngResponse;

// Most tests here follow a picture and a prompt through the screen to the server and back. A
// create draws the picture onto a 1024 square canvas and sends it as a data URL; decodedDataUrl
// and opaqueArea turn the request back into a rectangle that can be compared. The scripted reply
// carries only an address, so a second fetch from the same server's /files paths has to succeed
// before a viewer opens. Replies are queued before the create, and loops clear the requests and
// presentations so that a row cannot pass on the one before it.
QImage picture(int width, int height, QColor colour = QColor(200, 60, 40))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The value goes directly under result, so a row can break the reply at any level: no dictionary,
// no output, or an output that leads to no picture.
LoopbackServer::Response result(const QJsonValue& value)
{
    return LoopbackServer::Response::json(QJsonObject{{"result", value}});
}

// A text without the PNG data prefix gives a null image. opaqueArea then finds nothing and returns
// an empty rectangle, so the comparison fails instead of reading pixels that do not exist.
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
    // -1 stands for "no opaque pixel seen yet"; 0 could not, since it is a valid edge.
    int left = -1, right = -1, top = -1, bottom = -1;
    const int midY = image.height() / 2, midX = image.width() / 2;
    // Only the middle lines are scanned, so the result holds for one solid rectangle that crosses
    // the centre. Pixels must be fully opaque, so a half-blended edge would show as a smaller
    // rectangle.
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
    // This QRect constructor counts both corners as inside. With the inset, a 2000 x 1000 picture
    // is opaque from x 200 to 823, and 823 - 200 + 1 gives the width 624.
    return left < 0 || top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// With the inset the longer side becomes 624, which is 1024 less 200 on both sides; without it the
// longer side becomes 1024. The shorter side follows the proportions and is centred, as in (1024 -
// 312) / 2 = 356. Small pictures are enlarged by the same rule.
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
        // The scan never looks at the corners, so one is checked here. Only the full 1024 square
        // contains it; the wide picture without inset starts at row 256 and leaves it transparent.
        EXPECT_EQ(qAlpha(canvas.pixel(0, 0)), row.opaque.contains(0, 0) ? 255 : 0);
    }
}

class KestruneExpanderTest : public prompt_screen_test::PromptScreenTest {
protected:
    void SetUp() override
    {
        PromptScreenTest::SetUp();
        server.on("/files/wide.png", pngResponse(picture(64, 64, QColor(10, 200, 30))));
        // Text under a .png name: the download succeeds but its bytes cannot be decoded.
        server.on("/files/page.png", LoopbackServer::Response::text("<html>moved</html>"));
    }

    KestruneExpander* open() { return openTool<KestruneExpander>(GenerativeTool::expand); }

    // Null when no viewer has been presented, so the tests also use it to wait for one.
    KestruneImageView* viewer() const { return presented<KestruneImageView>(); }

    QList<QJsonObject> sent() const { return sentTo("edit_image_flux"); }
};

// A failed call and a result that is no dictionary raise the alert. A dictionary without a usable
// output ends quietly, with neither viewer nor alert. In every row the cancel button has to go
// away.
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
    // One screen and one picture serve all rows. The part from // on is there to show that it is
    // kept out of the request.
    screen->setImportedImage(picture(2000, 1000), QStringLiteral("a wide valley // zoomed out"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sheets.presented.clear();
        // The first row opens a viewer and the later ones expect none, so its presentation must
        // not be left on record.
        recorder.presentations.clear();
        server.clearRequests();
        analytics->events.clear();
        callables->replies = 0;
        server.enqueue(row.reply);
        create(screen);
        ASSERT_TRUE(screen->cancelButton);
        // The viewer is checked next, so the wait has to cover the reply and the download that may
        // follow it.
        ASSERT_TRUE(settle([&] { return callables->replies == 1 && !screen->isRequestRunning(); }));
        clock().runPending();
        EXPECT_FALSE(screen->cancelButton);
        ASSERT_EQ(sent().size(), 1);
        // QJsonObject returns its keys sorted, so this order does not depend on how the request
        // was built.
        EXPECT_EQ(sent().first().keys(), (QStringList{"image", "prompt"}));
        // Cutting at // can leave the space in front of it, hence the trim.
        EXPECT_EQ(sent().first().value("prompt").toString().trimmed(), "a wide valley");
        const QImage canvas = decodedDataUrl(sent().first().value("image").toString());
        // The same rectangle is expected in every row, so a result must not replace the source:
        // the served 64 x 64 square would show as 624 x 624 in the next request.
        EXPECT_EQ(opaqueArea(canvas), QRect(200, 356, 624, 312));
        EXPECT_EQ(viewer() != nullptr, row.viewer);
        if (row.viewer) {
            // The viewer gets the prompt as typed, including the part that was not sent.
            EXPECT_EQ(viewer()->prompt.value_or(QString()), "a wide valley // zoomed out");
            EXPECT_EQ(analytics->events, QStringList{"create flux_fill"});
        }
        ASSERT_EQ(sheets.presented.size(), row.alert ? 1 : 0);
        if (row.alert) {
            EXPECT_EQ(sheets.presented.first().title, QString("Error"));
            EXPECT_EQ(sheets.presented.first().message,
                      QString("Unable to process request. Please try again in a minute."));
            // Answers the alert so that it is not still open when the next row creates.
            sheets.presented.first().sheet->triggerAction("OK");
        }
        clock().advance(2);
    }
}

// The picture is imported with the inset on and the button clicked afterwards, so the canvas must
// follow the setting at the create, not the one at the import.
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

// The limit applies to what is sent; the text view keeps the whole prompt. The cut length of 994
// is one below the 995 that still goes whole.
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
        // Without this the second row's wait would be met at once by the first row's viewer,
        // before its request was sent.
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

// End to end on the local fake backend: the transparent border comes back filled.
TEST_F(KestruneExpanderTest, TheFakeBackendFillsTheBorder)
{
    fake_backend::FakeBackend backend;
    ASSERT_TRUE(backend.start());
    for (const auto& [key, value] : backend.settings())
        services().settings().set(key, value);
    const QColor original(200, 60, 40);
    KestruneExpander* screen = open();
    // With the inset on from the start, the square covers 200 to 823 both ways, so (20, 20) lies
    // in the border and (512, 512) in the picture.
    screen->setImportedImage(picture(1000, 1000, original), QStringLiteral("a wide valley at dawn"));
    create(screen);
    ASSERT_TRUE(settle([&] { return viewer() != nullptr; }));
    const QImage filled = viewer()->image.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(filled.size(), QSize(1024, 1024));
    EXPECT_EQ(qAlpha(filled.pixel(20, 20)), 255) << "the border is painted";
    EXPECT_NE(filled.pixelColor(20, 20), original);
    // An exact match is possible because scaling a single colour does not change it and PNG loses
    // nothing.
    EXPECT_EQ(filled.pixelColor(512, 512), original) << "the picture stays in the middle";
    EXPECT_EQ(backend.requestCount("edit_image_flux"), 1);
}

} // namespace
