// The rating schedule: first call, whole days between requests, a stored date
// in the future, a value of another type, and the shared instance on the
// services' user defaults.
#include "settings/AdManager2.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/Services.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

const QString key = QStringLiteral("adDisplayDate");

class AdManager2Test : public testing_support::ServicesTest {
protected:
    platform::UserDefaults& defaults() { return services().defaults(); }
    std::optional<QDateTime> stored() { return defaults().dateIfPresent(key); }

    // Midday, away from any change of day in the zone in force.
    QDateTime now = QDateTime(QDate(2026, 6, 10), QTime(12, 0, 0));
    AdManager2 schedule{&services().defaults(), [this] { return now; }};
};

TEST_F(AdManager2Test, FirstCallEverAllowsAndStoresNow)
{
    EXPECT_FALSE(defaults().isPresent(key));
    EXPECT_TRUE(schedule.shouldRequestReview());
    EXPECT_EQ(stored(), now);
}

TEST_F(AdManager2Test, TwelveWholeDaysMustPass)
{
    struct Row {
        const char* what;
        qint64 secondsAgo;
        bool allowed;
    };
    const Row rows[] = {
        {"a minute", 60, false},
        {"11 days", 11 * 86400, false},
        {"12 days less a second", 12 * 86400 - 1, false},
        {"12 days", 12 * 86400, true},
        {"40 days", 40 * 86400, true},
    };
    for (const Row& row : rows) {
        const QDateTime last = now.addSecs(-row.secondsAgo);
        defaults().setDate(key, last);
        EXPECT_EQ(schedule.shouldRequestReview(), row.allowed) << row.what;
        // Only a true answer renews the date.
        EXPECT_EQ(stored(), row.allowed ? now : last) << row.what;
    }
}

TEST_F(AdManager2Test, DateInTheFutureHoldsUntilTwelveDaysAfterIt)
{
    const QDateTime future = now.addDays(3);
    defaults().setDate(key, future);
    EXPECT_FALSE(schedule.shouldRequestReview());
    now = future.addDays(11);
    EXPECT_FALSE(schedule.shouldRequestReview());
    EXPECT_EQ(stored(), future);
    now = future.addDays(12);
    EXPECT_TRUE(schedule.shouldRequestReview());
    EXPECT_EQ(stored(), now);
}

TEST_F(AdManager2Test, ValueOfAnotherTypeIsReplacedByADate)
{
    for (const platform::PlistValue& value :
         {platform::PlistValue(QStringLiteral("2026-01-01")), platform::PlistValue(qint64(1))}) {
        defaults().set(key, value);
        EXPECT_TRUE(schedule.shouldRequestReview());
        EXPECT_EQ(stored(), now);
    }
}

TEST_F(AdManager2Test, SecondResultWithinAMinuteIsNotAsked)
{
    defaults().setDate(key, now.addDays(-30));
    EXPECT_TRUE(schedule.shouldRequestReview());
    now = now.addSecs(45);
    EXPECT_FALSE(schedule.shouldRequestReview());
    EXPECT_EQ(stored(), now.addSecs(-45));
}

TEST_F(AdManager2Test, WholeDaysAreCalendarDaysInTheZone)
{
    const QTimeZone zone = QTimeZone(3600);
    const QDateTime from(QDate(2026, 3, 1), QTime(22, 0), zone);
    EXPECT_EQ(AdManager2::wholeDaysBetween(from, from.addSecs(2 * 3600), zone), 0);
    EXPECT_EQ(AdManager2::wholeDaysBetween(from, from.addDays(12).addSecs(-60), zone), 11);
    EXPECT_EQ(AdManager2::wholeDaysBetween(from, from.addDays(12), zone), 12);
    EXPECT_EQ(AdManager2::wholeDaysBetween(from, from.addSecs(-3600), zone), 0);
    EXPECT_EQ(AdManager2::wholeDaysBetween(from, from.addDays(-2).addSecs(3600), zone), -1);
    // The same moments given in another zone count alike.
    EXPECT_EQ(AdManager2::wholeDaysBetween(from.toUTC(), from.addDays(12).toUTC(), zone), 12);
}

// The shared instance works on the user defaults of the services in force,
// and the stored date is written to the store's file.
TEST_F(AdManager2Test, SharedScheduleUsesTheServicesDefaults)
{
    EXPECT_TRUE(AdManager2::shared().shouldRequestReview());
    EXPECT_FALSE(AdManager2::shared().shouldRequestReview());
    ASSERT_TRUE(stored().has_value());
    EXPECT_LE(qAbs(stored()->secsTo(QDateTime::currentDateTime())), 60);

    auto reopened = platform::UserDefaults::open(defaults().path());
    ASSERT_TRUE(reopened->dateIfPresent(key).has_value());
    EXPECT_LE(qAbs(reopened->dateIfPresent(key)->msecsTo(*stored())), 1);
}

} // namespace
