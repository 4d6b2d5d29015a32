// The link opener: which links are handed on for each kind of link, that a
// refused link is logged by scheme only, and the rating prompt that offers
// the "rate_url" page through it.
#include "platform/settings/Settings.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/LinkOpener.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/ReviewRequest.h"

#include "support/LogLines.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Lives at file level because a Qt message handler is a plain function pointer and can carry no
// state of its own.
QStringList capturedLog;

void captureMessages(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedLog.append(message);
}

// Collects the console lines written while it lives.
class LogCapture {
public:
    // qInstallMessageHandler returns the handler it replaces, which is kept for the destructor.
    // Lines left from an earlier capture are cleared here, since the list outlives each
    // LogCapture.
    LogCapture() : previous_(qInstallMessageHandler(captureMessages)) { capturedLog.clear(); }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    QString all() const { return capturedLog.join('\n'); }

private:
    // Declared before previous_, so it is built before the handler is swapped and destroyed after
    // the old handler is back. Changing the order of the members would change that.
    testing_support::ProgramLogLines programLogLines_;
    QtMessageHandler previous_;
};

// Runs each link through both the check and the opener, which must agree, and then expects the
// link in exactly one of the recorder's two lists.
TEST(LinkOpenerTest, SchemeTable)
{
    struct Row {
        const char* url;
        LinkKind kind;
        bool opens;
    };
    const Row rows[] = {
        {"http://example.org/help", LinkKind::web, true},
        {"https://example.org/help?topic=layers", LinkKind::web, true},
        {"HTTPS://EXAMPLE.ORG/", LinkKind::web, true},
        {"https://example.org/", LinkKind::mail, true},
        {"mailto:support@example.org", LinkKind::mail, true},
        {"mailto:support@example.org", LinkKind::web, false},
        {"mailto:", LinkKind::mail, false},
        {"mailto:?to=support@example.org&subject=Vistaloom%20Support", LinkKind::mail, true},
        {"mailto:?to=support@example.org", LinkKind::web, false},
        {"mailto:?to=&subject=Vistaloom%20Support", LinkKind::mail, false},
        {"file:///etc/passwd", LinkKind::web, false},
        {"file:///etc/passwd", LinkKind::mail, false},
        {"javascript:alert(1)", LinkKind::web, false},
        {"javascript:alert(1)", LinkKind::mail, false},
        {"", LinkKind::web, false},
        {"", LinkKind::mail, false},
        {"https://", LinkKind::web, false},
        {"example.org/help", LinkKind::web, false},
        {"data:text/html,<b>x</b>", LinkKind::web, false},
        {"ftp://example.org/file", LinkKind::web, false},
    };
    for (const Row& row : rows) {
        // A new recorder for each row keeps earlier links out of the lists. Each list is compared
        // as a whole, so an entry added by isOpenableLink as well as openLink would fail the row.
        LinkRecorder recorder;
        const QUrl url(QString::fromUtf8(row.url));
        const bool kindIsMail = row.kind == LinkKind::mail;
        EXPECT_EQ(isOpenableLink(url, row.kind), row.opens) << row.url << " mail: " << kindIsMail;
        EXPECT_EQ(openLink(url, row.kind), row.opens) << row.url << " mail: " << kindIsMail;
        EXPECT_EQ(recorder.opened, row.opens ? QList<QUrl>{url} : QList<QUrl>{}) << row.url;
        EXPECT_EQ(recorder.refused, row.opens ? QList<QUrl>{} : QList<QUrl>{url}) << row.url;
    }
}

TEST(LinkOpenerTest, RefusalIsLoggedByScheme)
{
    LinkRecorder recorder;
    LogCapture log;
    // No kind is passed in this test, so the links are judged as web links; that is why the mailto
    // link is refused.
    openLink(QUrl("file:///home/user/secret-token.txt"));
    openLink(QUrl("mailto:someone@example.org"));
    openLink(QUrl());
    openLink(QUrl("https://example.org/ok"));
    const QString text = log.all();
    // Three refusals give one line each, and the accepted https link adds none.
    EXPECT_EQ(capturedLog.size(), 3) << text.toStdString();
    // The quotes are part of the logged text. A default QUrl has no scheme, which is logged as
    // "(none)".
    EXPECT_TRUE(text.contains("\"file\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"mailto\" (not a mail link here)")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"(none)\"")) << text.toStdString();
    // The link itself never reaches the log.
    EXPECT_FALSE(text.contains("secret-token")) << text.toStdString();
    EXPECT_FALSE(text.contains("someone@example.org")) << text.toStdString();
}

// The inner recorder takes over while it lives and hands its place back to the outer one when it
// is destroyed. A link recorded by the inner one is not passed on to the outer.
TEST(LinkOpenerTest, RecordersNestAndTheInnerOneRecords)
{
    LinkRecorder outer;
    {
        LinkRecorder inner;
        EXPECT_EQ(LinkRecorder::active(), &inner);
        openLink(QUrl("https://example.org/a"));
        EXPECT_EQ(inner.opened.size(), 1);
    }
    EXPECT_EQ(LinkRecorder::active(), &outer);
    EXPECT_TRUE(outer.opened.isEmpty());
}

// The recorders are members, so they are in place before the test body runs and still there during
// TearDown. They are declared after the window and so go away before it.
class ReviewRequestTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        window.resize(900, 700);
        window.show();
    }
    void TearDown() override
    {
        // The order matters: dismiss first, then run the work the clock still holds, then deliver
        // the deferred deletes. No event loop runs here to deliver them by itself.
        Presenter::dismiss(&window, false);
        clock().runAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget window;
    LinkRecorder links;
    ActionSheetRecorder sheets;
    ReviewRequestRecorder reviews;
};

// Without a page to open, a request returns null and shows no sheet, but it is still recorded,
// even when it has no context widget.
TEST_F(ReviewRequestTest, WithoutRateUrlRequestsAreRecordedAndNothingShows)
{
    EXPECT_EQ(requestReview(&window), nullptr);
    EXPECT_EQ(requestReview(), nullptr);
    ASSERT_EQ(reviews.requests.size(), 2);
    EXPECT_EQ(reviews.requests[0].context, &window);
    EXPECT_EQ(reviews.requests[1].context, nullptr);
    EXPECT_TRUE(sheets.presented.isEmpty());
    EXPECT_EQ(Presenter::topmostPresented(&window), nullptr);
}

// A configured address must pass as a web link before a sheet is offered. The request is recorded
// all the same.
TEST_F(ReviewRequestTest, RateUrlThatIsNotAWebLinkShowsNothing)
{
    services().settings().set("rate_url", "file:///usr/bin/xterm");
    EXPECT_EQ(requestReview(&window), nullptr);
    EXPECT_EQ(reviews.requests.size(), 1);
    EXPECT_TRUE(sheets.presented.isEmpty());
    EXPECT_TRUE(links.opened.isEmpty());
}

TEST_F(ReviewRequestTest, RateOpensTheRatePageAndNotNowOpensNothing)
{
    services().settings().set("rate_url", "https://example.org/rate");
    // "Not Now" goes first, so the single opened link expected after the loop can only come from
    // the "Rate" round.
    for (const char* answer : {"Not Now", "Rate"}) {
        ActionSheet* offer = requestReview(&window);
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(reviews.requests.last().offer, offer);
        EXPECT_EQ(Presenter::topmostPresented(&window), offer);
        ASSERT_FALSE(sheets.presented.isEmpty());
        EXPECT_EQ(sheets.presented.last().actionTitles, (QStringList{"Not Now", "Rate"}));
        EXPECT_EQ(sheets.presented.last().style, ActionSheet::Style::alert);

        // Clicked like the user would.
        const int index = sheets.presented.last().actionTitles.indexOf(answer);
        // The button is looked up by the position of its title, so the test does not depend on the
        // order in which the buttons are laid out.
        QTest::mouseClick(offer->buttonFor(index), Qt::LeftButton);
        // The sheet has to be gone before the next round, or topmostPresented would still find the
        // old one.
        clock().runAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Presenter::topmostPresented(&window), nullptr) << answer;
    }
    EXPECT_EQ(links.opened, QList<QUrl>{QUrl("https://example.org/rate")});
    EXPECT_EQ(reviews.requests.size(), 2);
}

} // namespace
