// The launch history and the rating-prompt schedule over the user defaults.
#include "common/RatingPrompt.h"
#include "common/VersionTracker.h"

#include "platform/defaults/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Plays a series of app launches against one set of user defaults and checks what the tracker
// reports after each. Every call of launch() builds a new tracker with a fixed clock, so the only
// thing passed from one launch to the next is what track() stored; the order of the calls in a
// test therefore matters. RatingPrompt keeps its use count and first date in the same defaults,
// and the tracker's run and day counts go along with them.
const QString kHistory = QStringLiteral("kVTVersionHistory");

class VersionTrackerTest : public testing_support::ServicesTest {
protected:
    platform::UserDefaults& defaults() { return services().defaults(); }

    // One launch at `when` (local time).
    VersionTracker launch(const QString& version, const QString& build, const QDateTime& when)
    {
        // The clock holds its own copy of the time, because `when` may refer to a temporary that
        // is gone by the time the returned tracker is asked for its day count.
        VersionTracker tracker(defaults(), version, build, [when] { return when; });
        tracker.track();
        return tracker;
    }

    static QDateTime at(int day, int hour)
    {
        return QDateTime(QDate(2024, 3, day), QTime(hour, 0));
    }

    QStringList stored(const char* list)
    {
        // A missing history and an entry that is not a list of strings both come out as an empty
        // list.
        const auto history = defaults().dictionaryIfPresent(kHistory);
        return history ? history->value(QLatin1String(list)).toStringList().value_or(QStringList()) : QStringList();
    }
};

struct Flags {
    bool ever, version, build;
};

void expectFlags(const VersionTracker& t, Flags f)
{
    EXPECT_EQ(t.isFirstLaunchEver(), f.ever);
    EXPECT_EQ(t.isFirstVersionLaunch(), f.version);
    EXPECT_EQ(t.isFirstBuildLaunch(), f.build);
}

} // namespace

TEST_F(VersionTrackerTest, FlagsFollowTheHistory)
{
    const VersionTracker first = launch("1.0", "100", at(1, 10));
    // track() has already stored this launch, yet the flags are still true: they describe the
    // history as it was before the launch was added.
    expectFlags(first, {true, true, true});
    EXPECT_EQ(stored("kVTVersions"), QStringList{"1.0"});
    EXPECT_EQ(stored("kVTBuilds"), QStringList{"100"});

    expectFlags(launch("1.0", "100", at(1, 11)), {false, false, false});
    EXPECT_EQ(stored("kVTVersions"), QStringList{"1.0"});

    expectFlags(launch("1.0", "101", at(1, 12)), {false, false, true});
    expectFlags(launch("2.0", "200", at(1, 13)), {false, true, true});
    // Version and build are looked up separately, so a new version with the known build 101 is a
    // first version launch but not a first build launch.
    expectFlags(launch("3.0", "101", at(1, 14)), {false, true, false});
    // A version installed again is no first version launch.
    expectFlags(launch("1.0", "100", at(1, 15)), {false, false, false});
    // Each value is listed once, in the order of its first launch, although 1.0 ran four times.
    // The extra parentheses keep the macro from splitting its arguments at the commas in the
    // braces.
    EXPECT_EQ(stored("kVTVersions"), (QStringList{"1.0", "2.0", "3.0"}));
    EXPECT_EQ(stored("kVTBuilds"), (QStringList{"100", "101", "200"}));
    const auto history = defaults().dictionaryIfPresent(kHistory);
    ASSERT_TRUE(history);
    EXPECT_EQ(history->size(), 2);
}

TEST_F(VersionTrackerTest, MalformedHistoryCountsAsNone)
{
    struct Case {
        const char* name;
        platform::PlistValue stored;
        bool firstEver;
    };
    platform::PlistDictionary wrongList;
    wrongList.insert(QStringLiteral("kVTVersions"), platform::PlistValue(QStringLiteral("1.0")));
    wrongList.insert(QStringLiteral("kVTBuilds"), platform::PlistValue(QStringList{"100"}));
    // One entry of the wrong type spoils the whole list: "1.0" is in it, but does not count as a
    // known version.
    platform::PlistDictionary mixed;
    mixed.insert(QStringLiteral("kVTVersions"),
                 platform::PlistValue(platform::PlistArray{platform::PlistValue(QStringLiteral("1.0")),
                                                           platform::PlistValue(3LL)}));
    platform::PlistDictionary onlyBuilds;
    onlyBuilds.insert(QStringLiteral("kVTBuilds"), platform::PlistValue(QStringList{"100"}));
    const Case cases[] = {
        {"string", platform::PlistValue(QStringLiteral("1.0")), true},
        {"list not dictionary", platform::PlistValue(QStringList{"1.0"}), true},
        {"value not a list", platform::PlistValue(wrongList), true},
        {"list with a number", platform::PlistValue(mixed), true},
        {"versions missing", platform::PlistValue(onlyBuilds), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().set(kHistory, c.stored);
        // track() is not called here: the flags are ready once the tracker is built, and setting
        // the history in the next round replaces the previous case.
        VersionTracker tracker(defaults(), "1.0", "100");
        EXPECT_EQ(tracker.isFirstLaunchEver(), c.firstEver);
        EXPECT_TRUE(tracker.isFirstVersionLaunch());
    }
    // A history lacking the versions list keeps its builds.
    defaults().set(kHistory, platform::PlistValue(onlyBuilds));
    // The two lists are read independently. The missing versions list makes this a first launch
    // ever, while build 100 is still found.
    EXPECT_FALSE(VersionTracker(defaults(), "1.0", "100").isFirstBuildLaunch());
}

TEST_F(VersionTrackerTest, RunCountAndDayCount)
{
    const VersionTracker first = launch("1.0", "1", at(1, 23));
    EXPECT_EQ(first.runCount(), 0u); // first launch of this version
    EXPECT_EQ(first.dayCount(), 0u);

    const VersionTracker second = launch("1.0", "1", at(2, 1));
    // The first launch was counted too but reported as 0, so the number goes from 0 straight to 2.
    EXPECT_EQ(second.runCount(), 2u);
    // Days are counted by calendar date, not by 24 hours: 23:00 to 01:00 is two hours but one day.
    // That is also why 22:00 on the same date still gives 1.
    EXPECT_EQ(second.dayCount(), 1u); // late yesterday to early today

    const VersionTracker sameDay = launch("1.0", "1", at(2, 22));
    EXPECT_EQ(sameDay.dayCount(), 1u);
    EXPECT_EQ(sameDay.runCount(), 3u);

    // A new version reports 0 uses even though the component counted more.
    const VersionTracker updated = launch("1.1", "2", at(9, 12));
    EXPECT_EQ(updated.runCount(), 0u);
    // A new version does not restart the day count, which runs from the first use: the 9th less
    // the 1st is 8.
    EXPECT_EQ(updated.dayCount(), 8u);
    EXPECT_EQ(updated.ratingPrompt().useCount(), 4u);

    // A clock set back before the first use gives 0, not a huge number.
    const VersionTracker backwards = launch("1.1", "2", QDateTime(QDate(2023, 12, 31), QTime(12, 0)));
    EXPECT_EQ(backwards.dayCount(), 0u);
}

TEST_F(VersionTrackerTest, SharedTrackerUsesTheBuildVersion)
{
    // The shared tracker outlives a single test, so it is dropped here to have the next one built
    // for this test, and dropped again at the end so that none is left over for later tests.
    VersionTracker::resetShared();
    VersionTracker& shared = VersionTracker::shared();
    EXPECT_EQ(shared.currentVersion(), QStringLiteral(VISTALOOM_VERSION));
    EXPECT_TRUE(shared.isFirstLaunchEver());
    shared.track();
    VersionTracker::resetShared();
    // The new shared tracker knows of the launch only through the defaults, which shows that
    // track() stored it.
    EXPECT_FALSE(VersionTracker::shared().isFirstLaunchEver());
    VersionTracker::resetShared();
}

TEST_F(VersionTrackerTest, RatingPromptIsDueAfterDaysAndUses)
{
    QDateTime now = at(1, 9);
    // The clock refers to `now` itself, so changing the variable moves the time that the prompt
    // sees.
    RatingPrompt prompt(defaults(), [&now] { return now; });
    // The values are days since first use, number of uses, and days a reminder waits. With first
    // use on the 1st, the prompt is due on the 4th; put off then, it is due again on the 7th.
    prompt.configure(3, 6, 3);
    // The first date is set by the first counted use, not by building or configuring the prompt.
    EXPECT_FALSE(prompt.firstUseDate());
    for (int i = 0; i < 6; ++i)
        prompt.countUse();
    EXPECT_EQ(prompt.useCount(), 6u);
    EXPECT_EQ(prompt.firstUseDate(), at(1, 9));
    EXPECT_FALSE(prompt.isPromptDue()); // too early
    now = at(4, 9);
    EXPECT_TRUE(prompt.isPromptDue());
    prompt.remindLater();
    now = at(6, 9);
    EXPECT_FALSE(prompt.isPromptDue()); // reminder running
    now = at(7, 9);
    EXPECT_TRUE(prompt.isPromptDue());

    // This second prompt reads the same defaults and so sees the six uses. Enough days have passed
    // and the reminder is over, but ten uses are asked for, so it is not due: both conditions must
    // hold.
    RatingPrompt fewUses(defaults(), [&now] { return now; });
    fewUses.configure(3, 10, 3);
    EXPECT_FALSE(fewUses.isPromptDue());
}
