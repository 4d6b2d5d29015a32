// The what's-new sheet presented as the settings present it: its texts, the
// news text following an update while it is open (on the main queue), a
// click on the text opening only a web link (none for an empty link), both
// buttons closing it, and the looping video — square with rounded corners on
// the tablet idiom, as wide as the sheet otherwise; and a fetch from the
// cloud database reaching the open sheet.
#include "settings/NewsViewController.h"

#include "platform/notify/NotificationCenter.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/LinkOpener.h"
#include "platform/ui/LoopingPlayerView.h"
#include "platform/ui/Presenter.h"
#include "settings/CloudManager.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"
#include "widgets/controls/ViewStyling.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMediaPlayer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using platform::ui::Presenter;

namespace {

// Owns the window under the sheet and gives each test a new cloud manager. The manager is shared
// by the whole process and holds the news text and link that the sheet shows and opens, so it is
// reset both before and after a test.
class NewsViewControllerTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        // The media backend the program itself chooses at start-up.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        // Brings back the built-in news text, which the test with the fetched news expects to see
        // first.
        CloudManager::resetShared();
        window.resize(1000, 1000);
        window.show();
    }
    void TearDown() override
    {
        Presenter::dismiss(&window, false);
        clock().runAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Comes last, when the sheet that uses the manager has been dismissed and deleted.
        CloudManager::resetShared();
    }

    // Presents the sheet as the settings do: 700 × 890, animated.
    NewsViewController* present()
    {
        // The pointer is good until the sheet is dismissed and its deferred deletion delivered; a
        // test that goes beyond that point holds it in a QPointer.
        auto* news = new NewsViewController;
        platform::ui::PresentationOptions options;
        options.preferredContentSize = QSize(700, 890);
        Presenter::present(news, &window, options);
        // Runs the animated presentation to its end, so the sheet has its final size when it is
        // returned.
        clock().runAll();
        return news;
    }

    QWidget window;
    platform::ui::PresentationRecorder recorder{true};
};

TEST_F(NewsViewControllerTest, ShowsTheNewsAndFollowsAnUpdateWhileOpen)
{
    // Set before the sheet is made, which takes its first text from here.
    CloudManager::shared().newsDescription = QStringLiteral("Video presets are here.");
    NewsViewController* news = present();
    EXPECT_EQ(news->newsTitle->text(), QStringLiteral("WHAT'S NEW"));
    EXPECT_EQ(news->continueButton->text(), QStringLiteral("TRY NOW"));
    EXPECT_EQ(news->textView->toPlainText(), QStringLiteral("Video presets are here."));

    CloudManager::shared().newsDescription = QStringLiteral("Five new styles.");
    // The post returns with the old text still showing, because the sheet only queues the change.
    // runPending() then carries it out.
    platform::NotificationCenter::shared().post(QStringLiteral("NEWS_UPDATED"));
    EXPECT_EQ(news->textView->toPlainText(), QStringLiteral("Video presets are here."))
        << "the text changes on the main queue";
    clock().runPending();
    EXPECT_EQ(news->textView->toPlainText(), QStringLiteral("Five new styles."));
    EXPECT_TRUE(Presenter::isPresented(news)) << "without reopening";
}

TEST_F(NewsViewControllerTest, AClickOnTheTextOpensOnlyAWebLink)
{
    // Two flags, because there are three outcomes: an empty link is neither opened nor refused, a
    // web link is opened, and a link of another kind is refused.
    struct Row {
        const char* link;
        bool opened;
        bool refused;
    };
    const Row rows[] = {
        {"", false, false},
        {"https://news.example.org/spring", true, false},
        {"http://news.example.org/spring", true, false},
        {"javascript:alert(1)", false, true},
        {"file:///etc/passwd", false, true},
        {"mailto:someone@example.org", false, true},
    };
    NewsViewController* news = present();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link);
        // Starts empty for each row, so the sizes below count this click alone.
        platform::ui::LinkRecorder links;
        // Changed while the sheet stays open, so the click has to read the link at that moment and
        // not use one remembered from the opening.
        CloudManager::shared().newsUrl = QString::fromLatin1(row.link);
        // A text edit receives its mouse events on the viewport, not on the edit itself.
        QTest::mouseClick(news->textView->viewport(), Qt::LeftButton);
        EXPECT_EQ(links.opened.size(), row.opened ? 1 : 0);
        if (row.opened) {
            EXPECT_EQ(links.opened[0], QUrl(QString::fromLatin1(row.link)));
        }
        EXPECT_EQ(links.refused.size(), row.refused ? 1 : 0);
    }
    EXPECT_TRUE(Presenter::isPresented(news));
}

TEST_F(NewsViewControllerTest, EitherButtonOnlyClosesTheSheet)
{
    for (const char* button : {"closeButton", "continueButton"}) {
        SCOPED_TRACE(button);
        recorder.dismissals.clear();
        platform::ui::LinkRecorder links;
        // A link that could be opened, so that a button which followed it would be caught by the
        // check at the end.
        CloudManager::shared().newsUrl = QStringLiteral("https://news.example.org/");
        QPointer<NewsViewController> news = present();
        QTest::mouseClick(news->findChild<QPushButton*>(button), Qt::LeftButton);
        clock().runAll();
        // Delivers the sheet's deferred deletion; without it the QPointer below would not be null
        // yet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(recorder.dismissals.size(), 1);
        EXPECT_EQ(recorder.dismissals[0].className, QStringLiteral("NewsViewController"));
        EXPECT_TRUE(recorder.dismissals[0].animated);
        EXPECT_TRUE(news.isNull());
        EXPECT_TRUE(links.opened.isEmpty());
    }
}

TEST_F(NewsViewControllerTest, TheVideoLoopsSquareWithRoundedCornersOnTheTablet)
{
    // Without the clip there would be no player to test, so the test stops here with a clear
    // message.
    ASSERT_FALSE(platform::Resources::shared().path(NewsViewController::videoResource, QStringLiteral("mp4")).isEmpty())
        << "the introduction loop is a generated resource";
    struct Row {
        const char* name;
        platform::ui::DeviceIdiom idiom;
        bool square;
    };
    // Row is spelled out for each element because a range-for over bare braces could not work out
    // their type.
    for (const Row& row : {Row{"tablet", platform::ui::DeviceIdiom::pad, true},
                           Row{"phone", platform::ui::DeviceIdiom::phone, false}}) {
        SCOPED_TRACE(row.name);
        // Has to be in force before the sheet is presented, as the layout depends on it. It ends
        // with the loop body, so the next row sets its own idiom.
        platform::ui::ScopedIdiomOverride idiom(row.idiom);
        NewsViewController* news = present();
        ASSERT_NE(news->player1, nullptr);
        EXPECT_FALSE(news->newsImage->isVisible());
        EXPECT_TRUE(news->videoView->isVisible());
        EXPECT_EQ(news->player1->source(),
                  QUrl::fromLocalFile(platform::Resources::shared().path(NewsViewController::videoResource,
                                                                         QStringLiteral("mp4"))));
        // The frame in the sheet's coordinates, so that its centre can be compared with half the
        // sheet's width even if the view lies inside another widget.
        const QRect frame(news->videoView->mapTo(news, QPoint(0, 0)), news->videoView->size());
        EXPECT_EQ(frame.height(), NewsViewController::videoHeight(row.idiom == platform::ui::DeviceIdiom::pad));
        if (row.square) {
            EXPECT_EQ(frame.width(), frame.height());
            EXPECT_NEAR(frame.center().x(), news->width() / 2, 1);
            EXPECT_EQ(ViewStyling::cornerRadius2(news->videoView), 26);
            EXPECT_FALSE(news->videoView->mask().isEmpty());
            // With a radius of 26 the corner's arc is centred near (26, 26). The point (1, 1) is
            // about 35 pixels from there, beyond the arc, and so must be outside the mask.
            EXPECT_FALSE(news->videoView->mask().contains(QPoint(1, 1))) << "the corner is cut off";
        } else {
            EXPECT_GT(frame.width(), frame.height());
            EXPECT_EQ(ViewStyling::cornerRadius2(news->videoView), 0);
            // Qt returns an empty region for a widget that has no mask, so this says that nothing
            // is cut off.
            EXPECT_TRUE(news->videoView->mask().isEmpty());
        }
        // Takes the sheet down before the next row presents its own under the other idiom.
        Presenter::dismiss(news, false);
        clock().runAll();
    }
}

// The whole road: the cloud manager fetches the news from the cloud database
// (a loopback server here) while the sheet is open; the sheet shows the new
// text, and a click opens that record's link, or nothing when it is no web link.
TEST_F(NewsViewControllerTest, AFetchedNewsReachesTheOpenSheetAndOnlyItsWebLinkOpens)
{
    testing_support::LoopbackServer server;
    services().settings().set("cloud_database_url", server.url("/db"));
    // Builds one record in the form the database answers with: the name and creation time at the
    // top, and the text and link inside "fields", each wrapped with its type.
    const auto record = [](const char* name, const char* text, const char* link) {
        const auto typed = [](const char* value) { return QJsonObject{{"type", "string"}, {"value", value}}; };
        return QJsonObject{{"recordName", name},
                           {"createdAt", "2026-12-16T10:00:00.000Z"},
                           {"fields", QJsonObject{{"description", typed(text)}, {"url", typed(link)}}}};
    };
    struct Row {
        const char* text;
        const char* link;
        bool opens;
    };
    // Opened before anything is fetched, so the new text can arrive only through an update of the
    // open sheet.
    NewsViewController* news = present();
    EXPECT_EQ(news->textView->toPlainText(), QStringLiteral("Kestrune rocks!"));
    for (const Row& row : {Row{"Spring update", "https://news.example.org/spring", true},
                           Row{"Summer update", "javascript:alert(1)", false}}) {
        SCOPED_TRACE(row.text);
        // Set again for each row, so the second fetch gets the new text. Both answers use the same
        // record name and creation time, so the update must not depend on either of them changing.
        server.on("/db/query", testing_support::LoopbackServer::Response::json(
                                   QJsonObject{{"records", QJsonArray{record("N1", row.text, row.link)}}}));
        CloudManager::shared().fetchNews();
        // Two things have to happen: the reply arrives over the network, and the change of text
        // queued after it runs. The clock is therefore run on each poll, or the sheet would keep
        // its old text until the wait gave up.
        ASSERT_TRUE(testing_support::waitUntil([&] {
            clock().runPending();
            return news->textView->toPlainText() == QString::fromLatin1(row.text);
        }));
        platform::ui::LinkRecorder links;
        QTest::mouseClick(news->textView->viewport(), Qt::LeftButton);
        EXPECT_EQ(links.opened.size(), row.opens ? 1 : 0);
        // No row here has an empty link, so a click that does not open must be refused.
        EXPECT_EQ(links.refused.size(), row.opens ? 0 : 1);
    }
}

// Needs no window or services: the frame is worked out from a rectangle and a centre alone.
TEST(NewsVideoFrameTest, TheSquareKeepsTopAndHeightAndCentresOnTheScreen)
{
    struct Row {
        QRect frame;
        int centreX;
        QRect expected;
    };
    // The side is the height, and x is the centre minus half of it. First row: 350 - 210 = 140.
    // Second row: 150 - 50 = 100. In the third the frame is taller than wide, so the square grows
    // from 50 to 200 and x becomes 40 - 100 = -60; it is not pushed back to the edge.
    const Row rows[] = {
        {QRect(24, 100, 652, 420), 350, QRect(140, 100, 420, 420)},
        {QRect(0, 0, 300, 100), 150, QRect(100, 0, 100, 100)},
        {QRect(10, 5, 50, 200), 40, QRect(-60, 5, 200, 200)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(NewsViewController::squareVideoFrame(row.frame, row.centreX), row.expected);
}

} // namespace
