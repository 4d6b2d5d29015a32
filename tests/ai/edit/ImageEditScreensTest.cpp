// The Replace and Portrait screens offscreen with the virtual clock: the
// square import, the prompt limits, what goes to the image edit callable and
// how each reply ends (against a scripted server on 127.0.0.1), the mask
// editor's round trip, the portrait segmentation, and Replace end to end on
// the local fake backend. What every tool promises (a create without a
// picture, cancel and the late reply, a viewer's answers) is in the contract
// table.
#include "ai/edit/KestruneImageEdit.h"
#include "ai/edit/KestrunePortrait.h"
#include "ai/edit/KestruneReplace.h"

#include "EditScreenDoubles.h"
#include "FakeBackend.h"
#include "ai/PromptScreenFixture.h"
#include "ai/edit/ImageEditElementStore.h"
#include "ai/image/KestruneImageView.h"
#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasImageView.h"
#include "media/KestrunePicker.h"
#include "platform/Services.h"
#include "platform/net/AnalyticsClient.h"
#include "platform/net/CallableClient.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Presenter.h"
#include "platform/vision/MultiArray.h"
#include "platform/vision/SegmentationModel.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using testing_support::LoopbackServer;
using edit_test::pngResponse;

// A segmenter that sees a person in the middle third of every picture.
class MiddlePersonModel final : public SegmentationModel {
public:
    // Marks the columns from a third up to, but not including, two thirds of the width, whatever
    // the picture shows: at 900 wide, columns 300 to 599. Since the answer depends on the size
    // alone, the tests can tell which pixels a mask must keep.
    std::optional<MultiArray> predict(const QImage& image) override
    {
        MultiArray labels({image.height(), image.width()}, MultiArray::DataType::int32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                labels.setValue2D(y, x,
                                  x >= image.width() / 3 && x < 2 * image.width() / 3 ? DeepLabV3::personLabel : 0);
        return labels;
    }
};

// `Format_RGB32` holds no transparency, so a transparent pixel in a later picture was made by the
// screen and not by its input.
QImage picture(int width, int height, QColor colour = QColor(200, 60, 40))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// `response` may be any JSON value, not just the list of objects with a `url` that leads to a
// picture; the reply table passes an object and an empty list too.
LoopbackServer::Response answer(const QJsonValue& response)
{
    return LoopbackServer::Response::json(QJsonObject{{"result", QJsonObject{{"response", response}}}});
}

LoopbackServer::Response failure()
{
    return LoopbackServer::Response::json(
        QJsonObject{{"error", QJsonObject{{"status", "INTERNAL"}, {"message", "upstream failed"}}}}, 500);
}

// Turns the `image_url` of a request back into pixels. A wrong prefix, or bytes that are not PNG,
// give a null picture, which then fails the size checks of the callers.
QImage decodedDataUrl(const QString& url)
{
    const QString prefix = QString::fromLatin1(ImageEditRequest::dataUrlPrefix);
    if (!url.startsWith(prefix))
        return {};
    return QImage::fromData(QByteArray::fromBase64(url.mid(prefix.size()).toLatin1()), "PNG");
}

enum class Kind { replace, portrait };

// The fixture for both screens. The mask editor keeps its states in one shared store that outlives
// a test, so the store is reset before the screens exist and again after they are gone.
class ImageEditScreensTest : public prompt_screen_test::PromptScreenTest {
protected:
    void SetUp() override
    {
        ImageEditElementStore::resetShared();
        PromptScreenTest::SetUp();
        server.on("/files/result.png", pngResponse(picture(64, 64, QColor(10, 200, 30))));
        server.on("/files/page.png", LoopbackServer::Response::text("<html>moved</html>"));
    }
    void TearDown() override
    {
        // The base clean-up destroys the window and runs the clock dry; only then is the store
        // reset, so that work still queued does not land in the new store.
        PromptScreenTest::TearDown();
        ImageEditElementStore::resetShared();
    }

    // The screen as its openers present it; a portrait screen given a
    // segmenter of its own is presented the same way.
    ImageEditScreen* open(Kind kind, std::unique_ptr<SegmentationModel> model = nullptr)
    {
        if (kind == Kind::replace)
            return openTool<ImageEditScreen>(GenerativeTool::replace);
        if (!model)
            return openTool<ImageEditScreen>(GenerativeTool::portrait);
        // The launcher takes no segmenter, so this screen is built here and presented directly,
        // followed by `runPending` as in `openTool`. A model passed with `Kind::replace` is not
        // used.
        auto* screen = new KestrunePortrait(std::move(model));
        platform::ui::Presenter::present(screen, window.get(), popupSheet());
        clock().runPending();
        return screen;
    }

    void importAndType(ImageEditScreen* screen, const QImage& source, const QString& prompt)
    {
        screen->importPhoto(source);
        // Runs the queued work of the import first, which for Portrait includes the mask, so the
        // prompt is set on a screen whose picture is final.
        clock().runAll();
        screen->setPromptText(prompt);
    }

    QList<QJsonObject> sent() const { return sentTo("get_image_edit_openai"); }

    static void expectIdle(ImageEditScreen* screen)
    {
        EXPECT_TRUE(screen->createButton->isEnabled());
        EXPECT_FALSE(screen->cancelButton);
        EXPECT_FALSE(screen->isRequestRunning());
    }

};

TEST_F(ImageEditScreensTest, ImportsBecomeSquaresAndGoOutAsPngWithTheirBands)
{
    for (Kind kind : {Kind::replace, Kind::portrait}) {
        SCOPED_TRACE(kind == Kind::replace ? "replace" : "portrait");
        // Both kinds use the same server, so without this the second round would count the first
        // round's request.
        server.clearRequests();
        ImageEditScreen* screen = open(kind);
        // 600 × 1200 scales to 512 × 1024 and is centred in the 1024 square, leaving (1024 - 512)
        // / 2 = 256 transparent columns on each side: the picture fills columns 256 to 767, and
        // the checks below read both edges.
        importAndType(screen, picture(600, 1200), QStringLiteral("a beach at dawn"));
        ASSERT_TRUE(screen->imageLoaded);
        EXPECT_EQ(screen->image.deviceIndependentSize(), QSizeF(1024, 1024));
        EXPECT_EQ(screen->originalImage, screen->image);
        EXPECT_TRUE(screen->maskImage.isNull());

        server.enqueue(answer(QJsonArray{QJsonObject{{"url", server.url("/files/result.png")}}}));
        create(screen);
        // The viewer comes after two replies, the callable's and the file's, so waiting for it
        // covers the whole path.
        ASSERT_TRUE(settle([&] { return presented<KestruneImageView>() != nullptr; }));
        const QList<QJsonObject> requests = sent();
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests.first().keys(), (QStringList{"image_url", "prompt"}));
        EXPECT_EQ(requests.first().value("prompt").toString(), "a beach at dawn");
        const QImage out = decodedDataUrl(requests.first().value("image_url").toString());
        ASSERT_EQ(out.size(), QSize(1024, 1024));
        EXPECT_EQ(qAlpha(out.pixel(255, 512)), 0) << "a transparent band of 256 on the left";
        EXPECT_EQ(qAlpha(out.pixel(256, 512)), 255);
        EXPECT_EQ(qAlpha(out.pixel(767, 512)), 255);
        EXPECT_EQ(qAlpha(out.pixel(768, 512)), 0) << "and on the right";

        KestruneImageView* viewer = presented<KestruneImageView>();
        // 64 × 64 is the size of the served file, so the viewer shows the downloaded picture and
        // not the one sent.
        EXPECT_EQ(viewer->image.size(), QSize(64, 64));
        EXPECT_EQ(viewer->delegate, screen);
        expectIdle(screen);
        // The recorder joins the event's name and its model: "create" with the model "dalle".
        EXPECT_EQ(analytics->events, QStringList{"create dalle"});
        analytics->events.clear();
        platform::ui::Presenter::dismiss(screen, false);
        clock().runAll();
        // `presented` returns the first match, so a viewer left in the list would end the next
        // round's wait too early.
        recorder.presentations.clear();
    }

    // A square picture is not padded.
    ImageEditScreen* screen = open(Kind::replace);
    screen->importPhoto(picture(1024, 1024, Qt::blue));
    clock().runAll();
    EXPECT_EQ(qAlpha(screen->image.pixel(0, 0)), 255);
}

// Replace and Portrait: the inset toggle shrinks the shown picture into the
// inset square and back; what is sent does not change.
TEST_F(ImageEditScreensTest, TheInsetToggleShrinksTheShownPictureAndBack)
{
    for (Kind kind : {Kind::replace, Kind::portrait}) {
        SCOPED_TRACE(kind == Kind::replace ? "replace" : "portrait");
        ImageEditScreen* screen = open(kind);
        screen->importPhoto(picture(400, 400, QColor(250, 20, 20)));
        clock().runAll();
        auto* inset = screen->findChild<QPushButton*>("insetButton");
        ASSERT_TRUE(inset);
        EXPECT_TRUE(inset->isVisible());
        EXPECT_FALSE(inset->isChecked());
        const QImage sentBefore = screen->pictureToSend();

        // Grabs the widget as painted, since the toggle changes the drawing and not
        // `pictureToSend()`. The imported red is 250, so above 200 means the picture covers the
        // point and below 100 that something else shows there.
        const auto shownAt = [&](QPoint at) {
            return screen->imageView->grab().toImage().pixelColor(at);
        };
        const QPoint middle = screen->imageView->rect().center();
        const QPoint insetMiddle = ImageEditScreen::insetFrame.center();
        EXPECT_GT(shownAt(middle).red(), 200) << "the picture fills the middle of its area";

        QTest::mouseClick(inset, Qt::LeftButton);
        EXPECT_TRUE(inset->isChecked());
        EXPECT_LT(shownAt(middle).red(), 100) << "the picture has left the middle of its area";
        EXPECT_GT(shownAt(insetMiddle).red(), 200) << "the picture shows in the inset square";
        EXPECT_EQ(screen->pictureToSend(), sentBefore);

        QTest::mouseClick(inset, Qt::LeftButton);
        EXPECT_FALSE(inset->isChecked());
        EXPECT_GT(shownAt(middle).red(), 200);
        platform::ui::Presenter::dismiss(screen, false);
        clock().runAll();
    }
}

TEST_F(ImageEditScreensTest, PromptLimitsAndCommentsFollowTheScreensRules)
{
    // `sent` is the prompt in the request and `viewer` the one handed to the viewer; they differ
    // just when a comment is stripped.
    struct Row {
        const char* name;
        QString prompt;
        QString sent;
        QString viewer;
    };
    const QString x995(995, u'x');
    // The cut is not to the limit itself: 995 characters pass, but a longer prompt comes down to
    // 994, one less.
    const Row rows[] = {
        {"995 characters go whole", x995, x995, x995},
        {"1200 characters are cut to 994", QString(1200, u'y'), QString(994, u'y'), QString(994, u'y')},
        {"a comment is stripped from the request only", "a red dress // keep it subtle", "a red dress",
         "a red dress // keep it subtle"},
    };
    for (Kind kind : {Kind::replace, Kind::portrait}) {
        ImageEditScreen* screen = open(kind);
        screen->importPhoto(picture(300, 300));
        clock().runAll();
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(kind == Kind::replace ? "replace: " : "portrait: ") + row.name);
            server.clearRequests();
            recorder.presentations.clear();
            // A demo's prompt goes into the view without the typing limit.
            screen->demoImagesUsePrompt(row.prompt);
            EXPECT_EQ(screen->textView->toPlainText(), row.prompt);
            server.enqueue(answer(QJsonArray{QJsonObject{{"url", server.url("/files/result.png")}}}));
            create(screen);
            ASSERT_TRUE(settle([&] { return presented<KestruneImageView>() != nullptr; }));
            ASSERT_EQ(sent().size(), 1);
            // Trimmed because cutting at "//" can leave the space before it, and the row is about
            // the words that are sent.
            EXPECT_EQ(sent().first().value("prompt").toString().trimmed(), row.sent);
            EXPECT_EQ(presented<KestruneImageView>()->prompt.value_or(QString()), row.viewer);
            clock().advance(2);
        }

        // Typing the 996th character keeps 989 and shows the limit for 1 s.
        screen->setPromptText(QString(995, u'z'));
        screen->textView->setFocus();
        screen->textView->moveCursor(QTextCursor::End);
        QTest::keyClick(screen->textView, Qt::Key_Z);
        EXPECT_EQ(screen->textView->toPlainText(), QString(989, u'z'));
        // `isVisibleTo(screen)` asks for the label's own state within the screen, so the result
        // does not depend on whether the screen itself is on show.
        EXPECT_TRUE(screen->promptErrorLabel->isVisibleTo(screen));
        EXPECT_EQ(screen->promptErrorLabel->text(), "1000 char limit");
        clock().advance(1.0);
        EXPECT_FALSE(screen->promptErrorLabel->isVisibleTo(screen));
        platform::ui::Presenter::dismiss(screen, false);
        clock().runAll();
    }
}

TEST_F(ImageEditScreensTest, EachReplyEndsTheBusyStateItsOwnWay)
{
    struct Row {
        const char* name;
        LoopbackServer::Response reply;
        bool viewer;
        bool alert;
    };
    // A reply without a usable picture ends quietly; the failure alone brings an alert. "link"
    // stands where "url" is expected, page.png is served but holds text, and gone.png is never
    // registered with the server.
    const Row rows[] = {
        {"a picture", answer(QJsonArray{QJsonObject{{"url", server.url("/files/result.png")}}}), true, false},
        {"a failure", failure(), false, true},
        {"an empty response", answer(QJsonArray{}), false, false},
        {"no url", answer(QJsonArray{QJsonObject{{"link", server.url("/files/result.png")}}}), false, false},
        {"a response that is no array", answer(QJsonObject{{"url", server.url("/files/result.png")}}), false, false},
        {"data that is no picture", answer(QJsonArray{QJsonObject{{"url", server.url("/files/page.png")}}}), false,
         false},
        {"a missing file", answer(QJsonArray{QJsonObject{{"url", server.url("/files/gone.png")}}}), false, false},
    };
    // One screen serves all rows, so each row also shows that the screen can create again after
    // the reply before it.
    ImageEditScreen* screen = open(Kind::replace);
    importAndType(screen, picture(300, 300), QStringLiteral("a green sofa"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sheets.presented.clear();
        recorder.presentations.clear();
        callables->replies = 0;
        server.enqueue(row.reply);
        create(screen);
        ASSERT_TRUE(screen->cancelButton);
        // `replies` is raised before the screen sees the reply, and a picture still has to be
        // downloaded after it, so the count alone would end the wait too soon.
        ASSERT_TRUE(settle([&] { return callables->replies == 1 && !screen->isRequestRunning(); }));
        clock().runPending();
        expectIdle(screen);
        EXPECT_EQ(presented<KestruneImageView>() != nullptr, row.viewer);
        ASSERT_EQ(sheets.presented.size(), row.alert ? 1 : 0);
        if (row.alert) {
            EXPECT_EQ(sheets.presented.first().title, QString("Error"));
            EXPECT_EQ(sheets.presented.first().message, QString("Unable to process request."));
            sheets.presented.first().sheet->triggerAction("OK");
        }
        clock().advance(2);
    }
}

// A picture without a long enough prompt sends nothing either (without a
// picture: the contract table).
TEST_F(ImageEditScreensTest, ATooShortPromptSendsNothingAndSaysWhy)
{
    ImageEditScreen* screen = open(Kind::replace);
    screen->importPhoto(picture(200, 200));
    clock().runAll();
    screen->setPromptText(QStringLiteral("ab"));
    QTest::mouseClick(screen->createButton, Qt::LeftButton);
    // Checked before the clock runs on, since running it could hide the label again.
    EXPECT_TRUE(screen->promptErrorLabel->isVisibleTo(screen));
    EXPECT_EQ(screen->promptErrorLabel->text(), "Replace requires a prompt!");
    clock().runAll();
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(ImageEditScreensTest, TheMaskEditorStartsFromTheImportWithTheReturnedMask)
{
    ImageEditScreen* screen = open(Kind::replace);
    screen->importPhoto(picture(400, 400));
    clock().runAll();
    // Kept for comparison: `image` changes when the editor is done, while `originalImage` must
    // stay this picture, or a second edit would start from an already cut one.
    const QImage imported = screen->originalImage;
    screen->editButton->click();
    clock().runAll();
    auto* editor = presented<KestruneImageEdit>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->image, imported);
    EXPECT_EQ(editor->imageEditMode, ImageEditMode::replace);
    EXPECT_TRUE(editor->maskImage.isNull());
    editor->onDone();
    clock().runAll();
    EXPECT_NE(screen->image, imported) << "the snapshot is what create sends now";
    EXPECT_EQ(screen->originalImage, imported);
    ASSERT_FALSE(screen->maskImage.isNull());
    const QImage mask = screen->maskImage;

    recorder.presentations.clear();
    screen->editButton->click();
    clock().runAll();
    auto* again = presented<KestruneImageEdit>();
    ASSERT_TRUE(again);
    // The second editor gets the import and the returned mask separately, not the snapshot now in
    // `screen->image`, so earlier edits are not baked into the picture it starts from.
    EXPECT_EQ(again->image, imported);
    EXPECT_EQ(again->maskImage, mask);
    const QImage beforeCancel = screen->image;
    again->onCancel();
    clock().runAll();
    EXPECT_EQ(screen->image, beforeCancel) << "Cancel keeps the picture to send";

    screen->importPhoto(picture(300, 300));
    clock().runAll();
    EXPECT_TRUE(screen->maskImage.isNull()) << "a new import drops the mask";
}

// The mask editor renders its snapshot at several pixels a point; what the
// screen shows fills its picture area, and what goes out is the square at
// one pixel a point.
TEST_F(ImageEditScreensTest, AfterTheMaskEditorTheWholeSquareShowsAndGoesOutAt1024)
{
    // A window of a 1366 × 768 screen: the editor's canvas is a small part
    // of the snapshot background's side, so the snapshot is rendered at
    // several pixels a point.
    window->resize(1366, 700);
    const QColor colour(200, 60, 40);
    for (Kind kind : {Kind::replace, Kind::portrait}) {
        SCOPED_TRACE(kind == Kind::replace ? "replace" : "portrait");
        // The wait below ends at the first edit call found, so the first round's call must be gone
        // before the second round.
        server.clearRequests();
        recorder.presentations.clear();
        ImageEditScreen* screen = open(kind);
        importAndType(screen, picture(1024, 1024, colour), QStringLiteral("a lighthouse at night"));
        screen->editButton->click();
        clock().runAll();
        auto* editor = presented<KestruneImageEdit>();
        ASSERT_TRUE(editor);
        // Confirms that the case is really set up: at a factor of 1 the snapshot would have one
        // pixel a point, and the size checks below would pass without any scaling down.
        ASSERT_GE(KestruneImageEdit::snapshotFactor(editor->blankBackground.deviceIndependentSize(),
                                                    editor->imageView->bounds().size()),
                  2.0);
        editor->onDone();
        clock().runAll();
        EXPECT_EQ(screen->image.size(), QSize(1024, 1024));
        // Size and ratio count together: at a ratio of 2, 1024 pixels would cover just 512 points.
        EXPECT_EQ(screen->image.devicePixelRatio(), 1.0);

        // The picture, not the grid, at the shown square's middle and near
        // its far corner (Portrait's element covers the middle four fifths).
        const QImage shown = screen->imageView->pixmap().toImage();
        ASSERT_FALSE(shown.isNull());
        for (QPointF at : {QPointF(0.5, 0.5), QPointF(0.85, 0.85)}) {
            // The points are fractions of the pixmap, so they hold for any pixel size it has: at
            // 1000 wide, 0.85 is column 850.
            const QColor seen = shown.pixelColor(int(at.x() * shown.width()), int(at.y() * shown.height()));
            EXPECT_NEAR(seen.red(), colour.red(), 8) << "at " << at.x() << ", " << at.y();
            EXPECT_NEAR(seen.green(), colour.green(), 8) << "at " << at.x() << ", " << at.y();
        }

        server.enqueue(answer(QJsonArray{QJsonObject{{"url", server.url("/files/result.png")}}}));
        create(screen);
        ASSERT_TRUE(settle([&] { return !sent().isEmpty(); }));
        EXPECT_EQ(decodedDataUrl(sent().first().value("image_url").toString()).size(), QSize(1024, 1024));
        settle([&] { return !screen->isRequestRunning(); });
    }
}

TEST_F(ImageEditScreensTest, ASecondPressOfImportOpensNoSecondPicker)
{
    ImageEditScreen* screen = open(Kind::replace);
    recorder.presentations.clear();
    QTest::mouseClick(screen->importButton, Qt::LeftButton);
    // Both clicks come before the clock runs, so the second arrives while work queued by the first
    // is still waiting.
    QTest::mouseClick(screen->importButton, Qt::LeftButton);
    clock().runPending();
    int pickers = 0;
    for (const platform::ui::PresentationRecord& r : recorder.presentations)
        pickers += qobject_cast<KestrunePicker*>(r.screen.data()) != nullptr;
    EXPECT_EQ(pickers, 1);
}

TEST_F(ImageEditScreensTest, PortraitSendsTheCutOutWithATransparentBackground)
{
    auto* screen = static_cast<KestrunePortrait*>(open(Kind::portrait, std::make_unique<MiddlePersonModel>()));
    // The segmenter is loaded after this delay, and the mask checked below depends on it.
    clock().advance(KestrunePortrait::modelLoadDelay);
    ASSERT_TRUE(screen->pdlVision().modelLoaded());
    // A generated figure: a dark body on a light backdrop.
    QImage figure = picture(900, 900, QColor(230, 220, 200));
    // The body takes columns 350 to 549 of 900, inside the 300 to 599 the model keeps. In the 1024
    // square it runs from about column 398 to 625, so 512 is on the body, while 50 and 1000 lie
    // outside the kept third, 341 to 681.
    for (int y = 200; y < 900; ++y)
        for (int x = 350; x < 550; ++x)
            figure.setPixel(x, y, qRgb(40, 40, 90));
    importAndType(screen, figure, QStringLiteral("on a beach at sunset"));
    ASSERT_FALSE(screen->maskImage.isNull());
    EXPECT_EQ(qAlpha(screen->image.pixel(50, 500)), 0) << "the background is cut away";
    EXPECT_EQ(qAlpha(screen->image.pixel(512, 500)), 255) << "the person stays";

    server.enqueue(answer(QJsonArray{QJsonObject{{"url", server.url("/files/result.png")}}}));
    create(screen);
    ASSERT_TRUE(settle([&] { return presented<KestruneImageView>() != nullptr; }));
    const QImage out = decodedDataUrl(sent().first().value("image_url").toString());
    ASSERT_EQ(out.size(), QSize(1024, 1024));
    EXPECT_EQ(qAlpha(out.pixel(50, 500)), 0);
    EXPECT_EQ(qAlpha(out.pixel(1000, 500)), 0);
    EXPECT_EQ(out.pixelColor(512, 500), QColor(40, 40, 90));
}

// With the segmenter in force (the classical one: no network is configured)
// on a generated demo figure.
TEST_F(ImageEditScreensTest, PortraitCutsTheDemoFigureOutWithTheRealSegmenter)
{
    auto* screen = static_cast<KestrunePortrait*>(open(Kind::portrait, DeepLabV3::load()));
    clock().advance(KestrunePortrait::modelLoadDelay);
    ASSERT_TRUE(screen->pdlVision().modelLoaded());
    const QImage figure = platform::Resources::shared().image(QStringLiteral("inspiration_10.jpg"));
    ASSERT_EQ(figure.size(), QSize(768, 1024));
    screen->importPhoto(figure);
    clock().runAll();
    ASSERT_FALSE(screen->maskImage.isNull());
    // 768 × 1024 needs no scaling, only 128 added columns on each side. Column 200 of the square
    // is thus column 72 of the figure, a point on the backdrop, while column 900 lies in the right
    // band, which starts at 896.
    EXPECT_EQ(qAlpha(screen->image.pixel(200, 100)), 0) << "the backdrop is cut away";
    EXPECT_EQ(qAlpha(screen->image.pixel(900, 900)), 0);
    EXPECT_EQ(qAlpha(screen->image.pixel(512, 400)), 255) << "the figure's body stays";
    EXPECT_EQ(qAlpha(screen->image.pixel(512, 210)), 255) << "and its face";
}

TEST_F(ImageEditScreensTest, PortraitDropsAMaskOvertakenByANewerPicture)
{
    auto* screen = static_cast<KestrunePortrait*>(open(Kind::portrait, std::make_unique<MiddlePersonModel>()));
    clock().advance(KestrunePortrait::modelLoadDelay);

    // A second import before the first mask arrived: only its own mask applies.
    screen->importPhoto(picture(800, 800, Qt::red));
    // Runs what is due now and no more, so the first mask is still on its way when the second
    // picture arrives.
    clock().runPending();
    screen->importPhoto(picture(800, 800, Qt::blue));
    clock().runAll();
    // The model marks the same columns in both pictures, so the colour tells which picture was
    // cut, and the transparent column 20 that a mask was applied.
    EXPECT_EQ(screen->image.pixelColor(512, 512), QColor(Qt::blue));
    EXPECT_EQ(qAlpha(screen->image.pixel(20, 512)), 0);

    // The mask editor's cut-out overtakes a mask still on its way.
    screen->importPhoto(picture(800, 800, Qt::green));
    clock().runPending();
    // Makes sure the green import is in place before the editor answers; otherwise there would be
    // no mask to overtake.
    ASSERT_EQ(screen->originalImage.pixelColor(512, 512), QColor(Qt::green));
    QImage snapshot = picture(1024, 1024, Qt::yellow);
    screen->imageEditDidFinish(snapshot, QImage(1024, 1024, QImage::Format_ARGB32));
    clock().runAll();
    EXPECT_EQ(screen->image, snapshot);
    // Column 20 is outside the kept third, so a late mask would have made it transparent.
    EXPECT_EQ(qAlpha(screen->image.pixel(20, 512)), 255);
}

// End to end on the local fake backend: what the user erased comes back painted.
TEST_F(ImageEditScreensTest, ReplaceRepaintsTheErasedAreaOnTheFakeBackend)
{
    fake_backend::FakeBackend backend;
    ASSERT_TRUE(backend.start());
    // Set before the screen opens, so that its create goes to this backend and not to the scripted
    // server of the fixture.
    for (const auto& [key, value] : backend.settings())
        services().settings().set(key, value);

    const QColor original(200, 60, 40);
    ImageEditScreen* screen = open(Kind::replace);
    importAndType(screen, picture(1024, 1024, original), QStringLiteral("a blue vase on the table"));
    screen->editButton->click();
    clock().runAll();
    auto* editor = presented<KestruneImageEdit>();
    ASSERT_TRUE(editor);
    ElementView* element = editor->selectedElement();
    ASSERT_TRUE(element);
    QWidget* viewport = editor->canvasHost->viewport();
    // Sends straight to the canvas viewport, as the mouse would. For a move `button` is `NoButton`
    // and the held button is in `buttons`, which is how Qt reports a drag.
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    // The stroke runs at half height from 20% to 80% of the element's side, so it passes the
    // middle. The points are converted out of the content view's own coordinates, since the events
    // are sent to another widget.
    const double side = element->contentView->bounds().width();
    const QPointF from = element->contentView->convertPointTo(QPointF(0.2, 0.5) * side, nullptr);
    const QPointF to = element->contentView->convertPointTo(QPointF(0.8, 0.5) * side, nullptr);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // 60 even moves of 1% of the side each (0.6 / 60), so the stroke is continuous as in a real
    // drag instead of one jump.
    for (int i = 1; i <= 60; ++i)
        send(QEvent::MouseMove, from + (to - from) * (i / 60.0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    clock().runAll();
    editor->onDone();
    clock().runAll();
    const int mid = screen->image.width() / 2;
    ASSERT_EQ(qAlpha(screen->image.pixel(mid, mid)), 0) << "the erased middle goes out transparent";

    create(screen);
    ASSERT_TRUE(settle([&] { return presented<KestruneImageView>() != nullptr; }));
    const QImage result = presented<KestruneImageView>()->image.convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(result.isNull());
    const int rmid = result.width() / 2;
    EXPECT_EQ(qAlpha(result.pixel(rmid, rmid)), 255) << "the service painted the erased part";
    EXPECT_NE(result.pixelColor(rmid, rmid), original);
    // A point at one eighth of the height, well above the stroke at one half; it must keep its
    // colour to within 3 levels.
    const QColor kept = result.pixelColor(rmid, result.height() / 8);
    EXPECT_NEAR(kept.red(), original.red(), 3);
    EXPECT_NEAR(kept.green(), original.green(), 3);
    EXPECT_EQ(backend.requestCount("get_image_edit_openai"), 1);
}

} // namespace
