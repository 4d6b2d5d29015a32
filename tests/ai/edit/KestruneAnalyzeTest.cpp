// The describing screen offscreen with the virtual clock: picked and dropped
// pictures' sizes, the request and each reply against a scripted callable
// server on 127.0.0.1, quote trimming, the aspect menu, the hand-over to the
// owner, and the prompt filled end to end by the local fake backend. What
// every tool promises (a create before an import, cancel and the late
// description) is in the contract table.
#include "ai/edit/KestruneAnalyze.h"

#include "FakeBackend.h"
#include "ai/PromptScreenFixture.h"
#include "ai/image/KestruneDelegate.h"
#include "ai/image/KestruneUser.h"
#include "app/KestruneManager.h"
#include "platform/Services.h"
#include "platform/net/AnalyticsClient.h"
#include "platform/net/CallableClient.h"
#include "platform/settings/Settings.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Presenter.h"
#include "EditScreenDoubles.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QJsonObject>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using testing_support::LoopbackServer;

// Each screen test opens the tool through the fixture with the recording owner as its delegate,
// puts a picture or a text in, and runs the virtual clock before going on. A reply is queued on
// the loopback server ahead of the create, because the request then crosses a real socket and is
// waited for with settle. The results are read back from the request bodies, the text view, the
// buttons and the recorders. Those recorders belong to the fixture and outlast a table row, so
// loops clear the ones they count.
class RecordingOwner final : public KestruneDelegate {
public:
    void createImage(const QString& prompt) override { created << prompt; }
    void useImage(const QImage&, const QString&) override {}
    void openProject(const std::shared_ptr<PDLEntry>&) override {}
    void createVideo(const QImage&) override {}
    QSize toggleWindowSize() override { return {}; }
    QStringList created;
};

// RGB32 has no transparency, so the source is opaque. The fill is needed because a new QImage
// starts with undefined pixels.
QImage picture(int width, int height, QColor colour = QColor(30, 60, 200))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Wraps the value as result.response. Taking any JSON value, not just a string, lets a row send an
// object where the screen expects text.
LoopbackServer::Response answer(const QJsonValue& response)
{
    return LoopbackServer::Response::json(QJsonObject{{"result", QJsonObject{{"response", response}}}});
}

class KestruneAnalyzeTest : public prompt_screen_test::PromptScreenTest {
protected:
    void SetUp() override
    {
        PromptScreenTest::SetUp();
        // Sounds are recorded, not played.
        KestruneManager::shared().soundPlayer = [this](const QString& path) {
            sounds.append(path);
            return true;
        };
    }
    void TearDown() override
    {
        PromptScreenTest::TearDown();
        // The recorder captures this fixture while the shared manager lives on, so it has to be
        // removed before the fixture goes. Doing it after the base teardown keeps sounds played
        // during that teardown on a living list.
        KestruneManager::shared().soundPlayer = {};
    }

    KestruneAnalyze* open() { return openTool<KestruneAnalyze>(GenerativeTool::analyze, QImage(), &owner); }

    QList<QJsonObject> sent() const { return sentTo("get_image_analyze"); }

    RecordingOwner owner;
    QStringList sounds;
};

// A pick is scaled by the larger ratio and cropped: 3000 x 2000 into 1344 x 768 uses 0.448, giving
// 1344 x 896, so 64 rows go at the top and 64 at the bottom. A drop is scaled by the smaller ratio
// and keeps everything: 1024 / 3000 turns 2000 rows into 682.67, stored as 682.
TEST_F(KestruneAnalyzeTest, PickedAndDroppedPicturesTakeTheirSizes)
{
    struct Row {
        const char* name;
        QSize source;
        bool dropped;
        QSize stored;
    };
    const Row rows[] = {
        {"a wide pick is filled into 1344 x 768", {3000, 2000}, false, {1344, 768}},
        {"a tall pick into 768 x 1344", {2000, 3000}, false, {768, 1344}},
        {"a square pick into 1024 x 1024", {1000, 1000}, false, {1024, 1024}},
        {"a wide drop is fitted into 1024", {3000, 2000}, true, {1024, 682}},
    };
    QTemporaryDir folder;
    KestruneAnalyze* screen = open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QImage source = picture(row.source.width(), row.source.height(), Qt::white);
        // A band at the top that the fill crops away for a wide pick.
        for (int y = 0; y < source.height() / 20; ++y)
            for (int x = 0; x < source.width(); ++x)
                source.setPixel(x, y, qRgb(255, 0, 0));
        // A drop has to go through a real file, and PNG keeps the red band exact.
        if (row.dropped) {
            const QString file = folder.filePath(QStringLiteral("drop.png"));
            ASSERT_TRUE(source.save(file));
            ASSERT_TRUE(screen->importDroppedFiles({QUrl::fromLocalFile(file)}));
        } else {
            screen->importPhoto(source);
        }
        clock().runAll();
        // The size is checked along with the flag, so the wait ends only once this row's picture
        // is stored.
        ASSERT_TRUE(settle([&] { return screen->imageLoaded && screen->image.size() == row.stored; }));
        EXPECT_EQ(screen->shownImage().size(), row.stored);
        if (row.source == QSize(3000, 2000)) {
            // The band is 100 source rows. In the pick it shrinks to about 45 rows, fewer than the
            // 64 cropped away, so the top is white; in the drop about 34 rows stay and the top is
            // red.
            EXPECT_EQ(screen->image.pixelColor(600, 0) == QColor(Qt::red), row.dropped)
                << "a pick is cropped top and bottom, a drop is not";
        }
        // One screen serves all rows. Lowering the flag by hand makes the next wait depend on a
        // fresh import.
        screen->imageLoaded = false;
    }
}

// A quote is dropped at either end without needing a partner at the other, and quotes inside stay.
// Spaces are not trimmed first, so a quote behind a leading space is not at the end and stays. A
// lone quote is both first and last character and must give an empty text.
TEST(KestruneAnalyzeText, QuotesAroundADescriptionAreDropped)
{
    struct Row {
        const char* given;
        const char* shown;
    };
    const Row rows[] = {
        {"\"A cat on a sofa\"", "A cat on a sofa"},
        {"A cat on a sofa\"", "A cat on a sofa"},
        {"\"A cat on a sofa", "A cat on a sofa"},
        {"A \"quoted\" cat", "A \"quoted\" cat"},
        {" \"A cat\" ", " \"A cat\" "},
        {"\"", ""},
        {"\"\"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AnalyzeRequest::withoutQuotes(QString::fromUtf8(row.given)), QString::fromUtf8(row.shown))
            << row.given;
}

// The third row is a successful HTTP reply whose response is an object; it has to end in the same
// alert as the 500.
TEST_F(KestruneAnalyzeTest, EachReplyEndsTheBusyStateItsOwnWay)
{
    struct Row {
        const char* name;
        LoopbackServer::Response reply;
        QString text;
        bool alert;
    };
    const Row rows[] = {
        {"a description", answer("\"A calm blue lake\""), "A calm blue lake", false},
        {"a failure",
         LoopbackServer::Response::json(QJsonObject{{"error", QJsonObject{{"status", "INTERNAL"}, {"message", "x"}}}},
                                        500),
         QString(), true},
        {"a response that is no text", answer(QJsonObject{{"text", "A lake"}}), QString(), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sheets.presented.clear();
        analytics->events.clear();
        server.clearRequests();
        KestruneAnalyze* screen = open();
        // An aspect is chosen so the test can show that it is not sent and that it survives the
        // reply.
        screen->setRenderAspect(RENDER_ASPECT_RATIO::portrait);
        screen->importPhoto(picture(300, 200));
        clock().runAll();
        server.enqueue(row.reply);
        create(screen);
        // The cancel button exists only while busy, so it marks that the request began.
        ASSERT_TRUE(screen->cancelButton);
        ASSERT_TRUE(settle([&] { return !screen->isRequestRunning(); }));
        clock().runPending();
        EXPECT_FALSE(screen->cancelButton);
        EXPECT_TRUE(screen->createButton->isEnabled());
        ASSERT_EQ(sent().size(), 1);
        EXPECT_EQ(sent().first().keys(), QStringList{"image_url"}) << "no prompt, no aspect";
        EXPECT_TRUE(sent().first().value("image_url").toString().startsWith("data:image/png;base64,"));
        if (row.alert) {
            ASSERT_EQ(sheets.presented.size(), 1);
            EXPECT_EQ(sheets.presented.first().title, QString("Error"));
            EXPECT_EQ(sheets.presented.first().message, QString("Unable to process request. Please try again."));
            // Without a description the placeholder stays in the text view and the hand-over
            // button stays off.
            EXPECT_EQ(screen->textView->toPlainText(), QString::fromLatin1(KestruneAnalyze::startText));
            EXPECT_FALSE(screen->createButton2->isEnabled());
            EXPECT_TRUE(analytics->events.isEmpty());
        } else {
            EXPECT_TRUE(sheets.presented.isEmpty());
            EXPECT_EQ(screen->textView->toPlainText(), row.text);
            EXPECT_EQ(screen->frame().prompt, row.text);
            EXPECT_TRUE(screen->createButton2->isEnabled());
            EXPECT_EQ(analytics->events, QStringList{"analyze gpt4-vision"});
            // The emptiness check comes first because last() must not be called on an empty list.
            EXPECT_TRUE(!sounds.isEmpty() && sounds.last().endsWith("analyze.aif"));
        }
        EXPECT_EQ(screen->aspectButton->text(), "Portrait");
        // Every row opens its own screen, so this one is closed, and its closing run to the end,
        // before the next.
        platform::ui::Presenter::dismiss(screen, false);
        clock().runAll();
    }
}

// The length alone does not decide: the placeholder is longer than three characters and is still
// refused.
TEST_F(KestruneAnalyzeTest, AHandOverNeedsThreeCharacters)
{
    struct Row {
        const char* name;
        QString text;
        bool handed;
    };
    const Row rows[] = {
        {"two characters stay", "ab", false},
        {"the placeholder stays", QString::fromLatin1(KestruneAnalyze::startText), false},
        {"three characters go", "abc", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        owner.created.clear();
        KestruneAnalyze* screen = open();
        // Puts the text in without a request, so the row tests the hand-over alone.
        screen->demoImagesUsePrompt(row.text);
        screen->handOverPrompt();
        clock().runAll();
        EXPECT_EQ(owner.created, row.handed ? QStringList{row.text} : QStringList{});
        // A hand-over closes the screen and a refusal leaves it open, which is why only refused
        // rows dismiss it below.
        EXPECT_EQ(platform::ui::Presenter::isPresented(screen), !row.handed);
        if (!row.handed) {
            platform::ui::Presenter::dismiss(screen, false);
            clock().runAll();
        }
    }
}

TEST_F(KestruneAnalyzeTest, TheModelButtonsChooseTheImageModel)
{
    KestruneAnalyze* screen = open();
    screen->DALLE_button->click();
    EXPECT_EQ(KestruneUser::shared().imageModel, IMAGE_MODELS::dalle);
    screen->SDXL_button->click();
    EXPECT_EQ(KestruneUser::shared().imageModel, IMAGE_MODELS::sdxl);
    // The choice sits in a shared object that outlives this test, so it is not left at the last
    // button clicked.
    KestruneUser::shared().imageModel = IMAGE_MODELS::flux;
}

// End to end on the local fake backend: the description fills the prompt.
TEST_F(KestruneAnalyzeTest, TheFakeBackendsDescriptionFillsThePrompt)
{
    fake_backend::FakeBackend backend;
    ASSERT_TRUE(backend.start());
    // The settings lead the callables to the fake backend, so they are written before the screen
    // sends anything.
    for (const auto& [key, value] : backend.settings())
        services().settings().set(key, value);
    KestruneAnalyze* screen = open();
    screen->importPhoto(picture(3000, 2000, QColor(20, 40, 220)));
    clock().runAll();
    create(screen);
    ASSERT_TRUE(settle([&] { return !screen->isRequestRunning(); }));
    clock().runPending();
    const QString text = screen->textView->toPlainText();
    // The 3000 x 2000 pick is described as 1344 by 768, which shows that the resized picture was
    // sent, not the source. The colour word is left open.
    EXPECT_TRUE(text.startsWith("A 1344 by 768 picture in mostly ")) << text.toStdString();
    EXPECT_EQ(backend.requestCount("get_image_analyze"), 1);
    EXPECT_TRUE(screen->createButton2->isEnabled());
}

} // namespace
