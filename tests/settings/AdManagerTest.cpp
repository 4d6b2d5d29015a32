// Cross-promotion ads: when an ad may show (uses, last click, last display,
// dates in the future), the user-defaults keys it writes (kept apart from the
// session and the review schedule), the record read from a loopback database
// whose answer continues by cursor, failed queries, and the ad screen over
// the loaded manager: the picture shown, the display and the click recorded,
// the link opened and the screen closed.
#include "settings/AdManager.h"

#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/Folders.h"
#include "platform/net/CloudDatabaseClient.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/settings/Settings.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/LinkOpener.h"
#include "platform/ui/Presenter.h"
#include "platform/net/RemoteTestSupport.h"
#include "settings/AdManager2.h"
#include "settings/AdViewController.h"
#include "settings/onboarding/OnboardImageView.h"
#include "support/LogLines.h"
#include "support/LoopbackServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using testing_support::LoopbackServer;

namespace {

// Checks an ad manager with a fixed date and a chosen use count, first on its own and then against
// an HTTP server on the loopback address. The base fixture collects log lines and builds managers
// on the services' user defaults. The derived one points the ad settings at the server, counts the
// update notification and lets a test wait for a load to end. Dates written by the manager go into
// those same defaults, so loops that run several cases clear them first. The last test carries a
// loaded manager through the ad screen, from the picture shown to the link opened.
QStringList* capturedLines = nullptr;

// Qt takes a plain function as message handler, so the list is reached through a pointer at
// namespace scope. Messages are not passed on to the previous handler, and they are dropped while
// the pointer is null.
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (capturedLines)
        capturedLines->append(message);
}

// Stands in for the clock of each manager built by makeManager, so day counts do not depend on
// when the tests run.
const QDateTime today(QDate(2026, 12, 17), QTime(12, 0));

class AdManagerTest : public testing_support::ServicesTest {
protected:
    // The list is set before the handler goes in, so the first message already has a place to go.
    void SetUp() override
    {
        capturedLines = &lines;
        previousHandler = qInstallMessageHandler(captureMessage);
    }
    // Puts the old handler back before the pointer is cleared. The list belongs to the fixture and
    // dies with it, so neither may stay behind for the next test.
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        capturedLines = nullptr;
    }
    // Builds a manager whose date is fixed at today and whose use count is the argument. The count
    // is captured by value because the manager calls the function long after this one has
    // returned.
    std::unique_ptr<AdManager> makeManager(quint64 uses = 10)
    {
        return std::make_unique<AdManager>(&services().defaults(), [] { return today; }, [uses] { return uses; });
    }
    QStringList lines;
    QtMessageHandler previousHandler = nullptr;
    // The program's own lines are captured too.
    testing_support::ProgramLogLines programLogLines;
};

TEST_F(AdManagerTest, WhenAnAdMayShow)
{
    // Defaults describe an ad that may show: it has a picture, is active and has 10 uses against a
    // minimum of 5. The rows then change what matters to them. An empty optional means that no
    // date is stored, which differs from 0, a date of today.
    struct Row {
        const char* name;
        bool withImage = true;
        bool active = true;
        quint64 uses = 10;
        int minUseCount = 5;
        int frequency = 3;
        std::optional<int> clickedDaysAgo;
        std::optional<int> shownDaysAgo;
        bool shows = true;
    };
    // The day count includes both ends, so today counts as 1. With a frequency of 3 a click must
    // count more than 3: two days ago gives 3 and blocks, three days ago gives 4 and allows. A
    // display only has to reach 3, so two days ago is enough. Both dates must allow the ad, as the
    // row with an old click and a display today shows.
    const Row rows[] = {
        {"before any load (no picture)", false, true, 10, 5, 3, {}, {}, false},
        {"inactive", true, false, 10, 5, 3, {}, {}, false},
        {"uses equal to the minimum", true, true, 5, 5, 3, {}, {}, false},
        {"one use more, no dates", true, true, 6, 5, 3, {}, {}, true},
        {"clicked today", true, true, 10, 5, 3, 0, {}, false},
        {"clicked two days ago", true, true, 10, 5, 3, 2, {}, false},
        {"clicked three days ago", true, true, 10, 5, 3, 3, {}, true},
        {"shown today", true, true, 10, 5, 3, {}, 0, false},
        {"shown yesterday", true, true, 10, 5, 3, {}, 1, false},
        {"shown two days ago", true, true, 10, 5, 3, {}, 2, true},
        {"clicked long ago, shown today", true, true, 10, 5, 3, 30, 0, false},
        {"clicked in the future", true, true, 10, 5, 3, -5, {}, false},
        {"shown in the future", true, true, 10, 5, 3, {}, -1, false},
        {"shown in the future, frequency 1", true, true, 10, 5, 1, {}, -400, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts each row with empty defaults. Otherwise a click or display date from an earlier
        // row would decide this one.
        for (const QString& key : services().defaults().keys())
            services().defaults().remove(key);
        auto manager = makeManager(row.uses);
        if (row.withImage)
            manager->image = remote_test::filled(2, 2, Qt::red);
        manager->active = row.active;
        manager->minUseCount = row.minUseCount;
        manager->frequency = row.frequency;
        // The date is stored under the key the manager itself gives for its current name. A
        // negative number of days ago lands in the future: -5 becomes today plus five days.
        if (row.clickedDaysAgo)
            services().defaults().setDate(manager->clickedKey(), today.addDays(-*row.clickedDaysAgo));
        if (row.shownDaysAgo)
            services().defaults().setDate(QString::fromLatin1(AdManager::displayDateKey),
                                          today.addDays(-*row.shownDaysAgo));
        EXPECT_EQ(manager->shouldDisplayAd(), row.shows);
    }
}

// The rating schedule stores its date under adDisplayDate and the ads under promoDisplayDate. If
// the two shared a key, asking for a rating would hold back an ad, and showing an ad would hold
// back the rating.
TEST_F(AdManagerTest, TheReviewScheduleAndTheAdsKeepTheirOwnDates)
{
    auto manager = makeManager();
    manager->image = remote_test::filled(2, 2, Qt::red);
    manager->active = true;
    // A rating was asked for a moment ago: the ad does not care.
    services().defaults().setDate(QStringLiteral("adDisplayDate"), today);
    EXPECT_TRUE(manager->shouldDisplayAd());
    // Showing the ad does not move the review schedule.
    services().defaults().remove(QStringLiteral("adDisplayDate"));
    manager->logAdDisplay();
    EXPECT_EQ(services().defaults().dateIfPresent(QStringLiteral("promoDisplayDate")), today);
    EXPECT_FALSE(services().defaults().isPresent(QStringLiteral("adDisplayDate")));
    AdManager2 schedule(&services().defaults(), [] { return today; });
    // Passes because no adDisplayDate is stored at this point, which the schedule treats as a
    // first call. A date left there by logAdDisplay would make it refuse.
    EXPECT_TRUE(schedule.shouldRequestReview());
}

// The name comes from a database record, so it must not be able to reach other keys. The fixed
// prefix keeps even a name equal to a session key apart from it.
TEST_F(AdManagerTest, TheClickKeyIsTheNameKeptToLettersAndDigits)
{
    struct Row {
        const char* name;
        const char* key;
    };
    // Underscores, dots, slashes, spaces and punctuation are dropped, so "../Summer Sale 2026!"
    // leaves SummerSale2026. An empty name leaves just the prefix, which still works as a key.
    const Row rows[] = {{"ad", "adClicked.ad"},
                        {"SESSION_PROJECT_FILENAME", "adClicked.SESSIONPROJECTFILENAME"},
                        {"../Summer Sale 2026!", "adClicked.SummerSale2026"},
                        {"", "adClicked."}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Stored anew for every row and read back after the click, to show that recording a click
        // leaves the session's value alone.
        services().defaults().setString(QStringLiteral("SESSION_PROJECT_FILENAME"), QStringLiteral("harbour.vlm"));
        auto manager = makeManager();
        manager->name = QString::fromUtf8(row.name);
        EXPECT_EQ(manager->clickedKey(), row.key);
        manager->logAdClicked();
        EXPECT_EQ(services().defaults().dateIfPresent(QString::fromUtf8(row.key)), today);
        EXPECT_EQ(services().defaults().stringValue(QStringLiteral("SESSION_PROJECT_FILENAME")), "harbour.vlm");
    }
}

TEST_F(AdManagerTest, DaysBetweenCountsCalendarDaysPlusOne)
{
    struct Row {
        qint64 seconds;
        qint64 days;
    };
    // Whole days elapsed plus one. From noon, 23 hours reach 11:00 on the next date but complete
    // no day, so the result is 1; three days and a minute give 3 + 1 = 4; a full day back gives -1
    // + 1 = 0.
    const Row rows[] = {{0, 1}, {23 * 3600, 1}, {24 * 3600, 2}, {3 * 24 * 3600 + 60, 4}, {-24 * 3600, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(AdManager::daysBetween(today, today.addSecs(row.seconds)), row.days) << row.seconds;
}

// Just the last part of a name is used, so "../../etc/passwd" becomes passwd inside the documents
// folder. Where no usable file name is left, as with ".." or an empty name, the result is empty
// and callers must expect that.
TEST_F(AdManagerTest, DocumentNamesStayInTheDocumentsFolder)
{
    AdManager manager;
    const QString documents = services().folders().documents();
    EXPECT_EQ(manager.localRoot(), documents);
    EXPECT_EQ(manager.getDocURL(QStringLiteral("ad.png")), QDir(documents).filePath("ad.png"));
    EXPECT_EQ(manager.getDocURL(QStringLiteral("../../etc/passwd")), QDir(documents).filePath("passwd"));
    EXPECT_TRUE(manager.getDocURL(QStringLiteral("..")).isEmpty());
    EXPECT_TRUE(manager.getDocURL(QString()).isEmpty());
}

// Builds one field in the form the database answers with: an object holding the type's name beside
// the value.
QJsonObject typed(const char* type, const QJsonValue& value) { return {{"type", type}, {"value", value}}; }

// Adds the loopback database to the base fixture. Without a call to answerInTwoPages the server
// knows the two pictures but has no answer of its own set for the query.
class AdDatabaseTest : public AdManagerTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first so that log lines from the steps below are captured too.
        AdManagerTest::SetUp();
        // The manager adds /query to this address, so its requests arrive at /ads/query.
        services().settings().set(QStringLiteral("ad_database_url"), server.url(QStringLiteral("/ads")));
        services().settings().set(QStringLiteral("ad_link_url"), QStringLiteral("https://example.test/default"));
        // The program's own records service and its token are not the ads'.
        services().settings().set(QStringLiteral("cloud_database_url"), server.url(QStringLiteral("/records")));
        // A token is set for the other service so that the tests can notice if it were ever sent
        // along with an ad request.
        services().settings().set(QStringLiteral("cloud_database_token"), QStringLiteral("records-token"));
        platform::NotificationCenter::shared().observe(QString::fromLatin1(AdManager::promoTextUpdated), nullptr,
                                                       [this](const QString&, const QVariantMap&) { ++posts; });
        // The two pictures differ in size, 6 by 4 and 3 by 3, so a test can tell from the size
        // alone which one ended up in which member.
        server.on(QStringLiteral("/assets/square.png"),
                  LoopbackServer::Response::text(remote_test::encode(remote_test::filled(6, 4, Qt::blue), "png")));
        server.on(QStringLiteral("/assets/promo.png"),
                  LoopbackServer::Response::text(remote_test::encode(remote_test::filled(3, 3, Qt::green), "png")));
    }

    // The first page has no record and a cursor; the second holds two records.
    void answerInTwoPages(const QString& url)
    {
        const QString squareUrl = server.url(QStringLiteral("/assets/square.png"));
        const QString promoUrl = server.url(QStringLiteral("/assets/promo.png"));
        // The strings are captured by value because the server calls this function after
        // answerInTwoPages has returned. A query without a cursor gets the empty page, so a client
        // that stops at the first page finds no ad.
        server.on(QStringLiteral("/ads/query"), [squareUrl, promoUrl, url](const LoopbackServer::Request& request) {
            const QJsonObject body = request.json().toObject();
            if (body.value("cursor").toString().isEmpty())
                return LoopbackServer::Response::json(QJsonObject{{"records", QJsonArray{}}, {"cursor", "c2"}});
            const QJsonObject first{
                {"recordName", "A1"},
                {"fields",
                 QJsonObject{{"active", typed("int64", 1)},
                             {"name", typed("string", "Summer Sale")},
                             {"URL", typed("string", url)},
                             {"frequency", typed("int64", 0)},
                             {"minUseCount", typed("int64", 7)},
                             {"imageSquare", QJsonObject{{"asset", squareUrl}}},
                             {"promoImage", QJsonObject{{"asset", promoUrl}}},
                             {"promoURL", typed("string", "https://example.test/promo")},
                             {"promoText", typed("string", "Try our other app")}}}};
            // Differs from the first record in name and state and should be ignored. A manager
            // that took the last record would end up inactive and named Second.
            const QJsonObject second{{"recordName", "A2"},
                                     {"fields", QJsonObject{{"active", typed("int64", 0)},
                                                            {"name", typed("string", "Second")}}}};
            return LoopbackServer::Response::json(QJsonObject{{"records", QJsonArray{first, second}}, {"cursor", ""}});
        });
    }

    // Waits for the notification or for the manager to stop loading, since a failed load posts
    // nothing. The counter is not reset here, so a test that loads more than once must set it to 0
    // itself, or the wait ends at once.
    void loadAndWait(AdManager& manager)
    {
        manager.load();
        EXPECT_TRUE(remote_test::pump(clock(), [&] { return posts > 0 || !manager.isLoading(); }));
        remote_test::settle(clock());
    }

    LoopbackServer server;
    int posts = 0;
};

TEST_F(AdDatabaseTest, TheQueryContinuesByCursorAndTheFirstRecordIsTheAd)
{
    answerInTwoPages(QStringLiteral("https://example.test/sale"));
    // Eight uses are just above the minimum of 7 that the record brings, so the final check passes
    // only if the strict comparison uses the loaded value.
    auto manager = makeManager(8);
    // Before a load the link is the one from the ad_link_url setting, and the record's own link
    // replaces it below.
    EXPECT_EQ(manager->URL, "https://example.test/default");
    EXPECT_FALSE(manager->shouldDisplayAd());
    loadAndWait(*manager);

    EXPECT_EQ(posts, 1);
    const QList<LoopbackServer::Request> queries = server.requests();
    // At least two and not exactly two, because picture downloads are recorded by the same server.
    // The assertion also guards the two indexed reads that follow.
    ASSERT_GE(queries.size(), 2);
    const QJsonObject firstQuery = queries[0].json().toObject();
    EXPECT_EQ(queries[0].path, "/ads/query");
    EXPECT_EQ(firstQuery.value("recordType").toString(), "AdManager");
    EXPECT_EQ(firstQuery.value("filter").toObject(), (QJsonObject{{"activeID", 1}}));
    EXPECT_EQ(firstQuery.value("fields").toArray(),
              (QJsonArray{"active", "name", "URL", "frequency", "minUseCount", "imageSquare", "promoImage", "promoURL",
                          "promoText"}));
    EXPECT_FALSE(firstQuery.contains("cursor"));
    EXPECT_EQ(firstQuery.value("limit").toInt(), 1) << "the one record used is asked for";
    EXPECT_EQ(queries[1].json().toObject().value("cursor").toString(), "c2");
    // Covers the picture downloads as well as the queries: none may carry the token set for the
    // other records service.
    for (const LoopbackServer::Request& request : queries)
        EXPECT_TRUE(request.header("authorization").isEmpty()) << request.path.toStdString();

    EXPECT_TRUE(manager->active);
    EXPECT_EQ(manager->name, "Summer Sale");
    EXPECT_EQ(manager->URL, "https://example.test/sale");
    EXPECT_EQ(manager->frequency, 3) << "a frequency of 0 keeps the current one";
    EXPECT_EQ(manager->minUseCount, 7);
    EXPECT_EQ(manager->image.size(), QSize(6, 4));
    EXPECT_EQ(manager->promoImage.size(), QSize(3, 3));
    EXPECT_EQ(manager->promoURL, "https://example.test/promo");
    EXPECT_EQ(manager->promoText, "Try our other app");
    EXPECT_TRUE(manager->shouldDisplayAd());
}

TEST_F(AdDatabaseTest, OnAPhoneThePictureFieldIsImage)
{
    // Holds until the end of the test, so both the static key functions and the load below see a
    // phone.
    platform::ui::ScopedIdiomOverride phone(platform::ui::DeviceIdiom::phone);
    EXPECT_EQ(AdManager::pictureKey(), "image");
    EXPECT_TRUE(AdManager::desiredKeys().contains("image"));
    EXPECT_FALSE(AdManager::desiredKeys().contains("imageSquare"));
    auto manager = makeManager();
    manager->load_Corvale();
    // Waiting for the request is enough here, since the record type is read from what was sent and
    // not from any answer.
    EXPECT_TRUE(remote_test::pump(clock(), [&] { return server.requestCount() > 0; }));
    EXPECT_EQ(server.requests()[0].json().toObject().value("recordType").toString(), "AdManager_Corvale");
}

TEST_F(AdDatabaseTest, AFailedQueryIsLoggedAndChangesNothing)
{
    server.on(QStringLiteral("/ads/query"), LoopbackServer::Response::text("down", 500));
    auto manager = makeManager();
    loadAndWait(*manager);
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(manager->name, "ad");
    EXPECT_FALSE(manager->active);
    // The whole line is compared, its ending included, so a change to the log format or to that
    // ending fails this test. Other lines may be present, hence a search and not an exact list.
    EXPECT_TRUE(lines.contains(
        "ERROR[CloudDatabase.unsuccessfulRequest:500] The cloud database answered with status 500. - load:116"))
        << lines.join('\n').toStdString();

    // Without the setting nothing is sent.
    services().settings().set(QStringLiteral("ad_database_url"), QString());
    // Forgets the earlier failed request, so the count of 0 below speaks for the second load
    // alone.
    server.clearRequests();
    lines.clear();
    loadAndWait(*manager);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(posts, 0);
    // Exactly one line, which also makes the indexed read after it valid.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("ERROR[CloudDatabase.notConfigured:0] "));
}

TEST_F(AdDatabaseTest, TheAdScreenShowsTheLoadedAdAndOpensItsLink)
{
    struct Row {
        const char* link;
        bool opened;
    };
    // Both links arrive through the record. The second has a scheme that must not be opened, yet
    // the click is still recorded and the screen still closes.
    const Row rows[] = {{"https://example.test/sale", true}, {"javascript:alert(1)", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link);
        for (const QString& key : services().defaults().keys())
            services().defaults().remove(key);
        // loadAndWait ends as soon as this is above 0, so a count left from the first row would
        // let the second go on before its ad is loaded.
        posts = 0;
        answerInTwoPages(QString::fromLatin1(row.link));
        auto manager = makeManager(20);
        loadAndWait(*manager);
        ASSERT_EQ(posts, 1);

        QWidget window;
        window.resize(1000, 800);
        window.show();
        platform::ui::PresentationRecorder recorder(true);
        platform::ui::LinkRecorder links;
        // The guarded pointer turns null when the screen is destroyed, which is how the last check
        // sees that closing also deletes it.
        QPointer<AdViewController> screen = new AdViewController(*manager);
        platform::ui::PresentationOptions options;
        options.style = platform::ui::PresentationStyle::fullScreen;
        platform::ui::Presenter::present(screen, &window, options);
        clock().runAll();
        ASSERT_TRUE(platform::ui::Presenter::isPresented(screen));

        EXPECT_EQ(screen->promoImageView->image().size(), QSize(6, 4));
        // Presenting the screen is what stores this date; the test never calls logAdDisplay. A
        // display today counts as day 1 against a frequency of 3, so the next check refuses.
        EXPECT_EQ(services().defaults().dateIfPresent(QStringLiteral("promoDisplayDate")), today);
        EXPECT_FALSE(manager->shouldDisplayAd()) << "just shown";

        QTest::mouseClick(screen->promoImageView, Qt::LeftButton);
        clock().runAll();
        // No event loop runs here to carry out deferred deletion, so it is forced. Without this
        // the screen could still exist at the final check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The key comes from the loaded name "Summer Sale" with its space dropped, so this also
        // shows that the click used the record's name.
        EXPECT_EQ(services().defaults().dateIfPresent(QStringLiteral("adClicked.SummerSale")), today);
        if (row.opened) {
            EXPECT_EQ(links.opened, QList<QUrl>{QUrl(QString::fromLatin1(row.link))});
        } else {
            EXPECT_TRUE(links.opened.isEmpty());
        }
        ASSERT_EQ(recorder.dismissals.size(), 1);
        EXPECT_FALSE(recorder.dismissals[0].animated);
        EXPECT_TRUE(screen.isNull());
    }
}

} // namespace
