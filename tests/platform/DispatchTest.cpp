#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/VirtualClock.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <memory>

using platform::Dispatch;
using platform::VirtualClock;

TEST(VirtualClockTest, DelayedTaskRunsExactlyWhenDue)
{
    VirtualClock clock;
    double ranAt = -1;
    clock.mainAfter(2.0, [&] { ranAt = clock.now(); });

    EXPECT_EQ(clock.advance(1.999), 0);
    EXPECT_DOUBLE_EQ(ranAt, -1);
    EXPECT_EQ(clock.advance(0.001), 1);
    EXPECT_DOUBLE_EQ(ranAt, 2.0);
    EXPECT_DOUBLE_EQ(clock.now(), 2.0);
}

TEST(VirtualClockTest, TasksRunInTimeOrderThenSubmissionOrder)
{
    VirtualClock clock;
    QStringList order;
    clock.mainAfter(3, [&] { order << "c3"; });
    clock.mainAfter(1, [&] { order << "a1"; });
    clock.main([&] { order << "now1"; });
    clock.mainAfter(1, [&] { order << "b1"; });
    clock.main([&] { order << "now2"; });

    EXPECT_EQ(clock.advance(2), 4);
    EXPECT_EQ(order, (QStringList{"now1", "now2", "a1", "b1"}));
    EXPECT_EQ(clock.pendingCount(), 1);
    EXPECT_DOUBLE_EQ(clock.nextDueTime(), 3.0);
}

TEST(VirtualClockTest, RepeatingPollRunsOncePerPeriodWithinAdvance)
{
    // A poll that re-queues itself every 2 s, like the job pollers.
    VirtualClock clock;
    QList<double> times;
    std::function<void()> poll = [&] {
        times << clock.now();
        clock.mainAfter(2.0, poll);
    };
    clock.mainAfter(2.0, poll);
    clock.advance(7.0);
    EXPECT_EQ(times, (QList<double>{2.0, 4.0, 6.0}));
    EXPECT_DOUBLE_EQ(clock.now(), 7.0);
}

TEST(VirtualClockTest, RunPendingDoesNotMoveTime)
{
    VirtualClock clock;
    int count = 0;
    clock.main([&] {
        ++count;
        clock.main([&] { ++count; });
    });
    clock.mainAfter(0.5, [&] { ++count; });
    EXPECT_EQ(clock.runPending(), 2);
    EXPECT_EQ(count, 2);
    EXPECT_DOUBLE_EQ(clock.now(), 0.0);
    EXPECT_EQ(clock.runAll(), 1);
    EXPECT_DOUBLE_EQ(clock.now(), 0.5);
}

TEST(VirtualClockTest, NegativeDelayCountsAsNow)
{
    VirtualClock clock;
    bool ran = false;
    clock.mainAfter(-5, [&] { ran = true; });
    clock.runPending();
    EXPECT_TRUE(ran);
}

class DispatchThroughServices : public testing_support::ServicesTest {};

TEST(VirtualClockTest, RunUntilStopsWhenTheConditionHoldsOrTheTimeIsUp)
{
    VirtualClock clock;
    bool done = false;
    clock.mainAfter(0.3, [&] { clock.main([&] { done = true; }); });
    EXPECT_TRUE(clock.runUntil([&] { return done; }, 5));
    EXPECT_GE(clock.now(), 0.3);
    EXPECT_LT(clock.now(), 0.4) << "time ran on after the condition held";

    const double before = clock.now();
    EXPECT_FALSE(clock.runUntil([] { return false; }, 1));
    EXPECT_NEAR(clock.now() - before, 1.0, 0.06);
}

TEST_F(DispatchThroughServices, StaticCallsReachTheInstalledClock)
{
    int count = 0;
    Dispatch::mainAfter(1.5, [&] { ++count; });
    Dispatch::global([&] { ++count; });
    EXPECT_EQ(count, 0);
    clock().advance(1.5);
    EXPECT_EQ(count, 2);
    EXPECT_DOUBLE_EQ(Dispatch::now(), 1.5);
}

TEST_F(DispatchThroughServices, AMainTaskForAContextRunsOnlyWhileTheContextLives)
{
    QStringList ran;
    auto kept = std::make_unique<QObject>();
    auto gone = std::make_unique<QObject>();
    Dispatch::main(kept.get(), [&] { ran << "kept"; });
    Dispatch::main(gone.get(), [&] { ran << "gone"; });
    Dispatch::main(nullptr, [&] { ran << "none"; });
    gone.reset();
    clock().runPending();
    EXPECT_EQ(ran, QStringList{"kept"});
}

TEST(EventLoopDispatchTest, MainTaskFromWorkerThreadRunsOnMainThread)
{
    auto backend = platform::makeEventLoopDispatch();
    Dispatch::setBackend(backend);
    std::atomic<bool> onMain{false};
    std::atomic<bool> done{false};
    Dispatch::global([&] {
        Dispatch::main([&] {
            onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            done = true;
        });
    });
    EXPECT_TRUE(testing_support::waitUntil([&] { return done.load(); }));
    EXPECT_TRUE(onMain.load());
    Dispatch::setBackend(nullptr);
}

TEST(EventLoopDispatchTest, SerialQueueKeepsOrder)
{
    Dispatch::setBackend(platform::makeEventLoopDispatch());
    platform::SerialQueue queue("writer");
    QMutex mutex;
    QList<int> seen;
    std::atomic<int> finished{0};
    for (int i = 0; i < 50; ++i) {
        queue.async([&, i] {
            QMutexLocker lock(&mutex);
            seen << i;
            ++finished;
        });
    }
    EXPECT_TRUE(testing_support::waitUntil([&] { return finished.load() == 50; }));
    QList<int> expected;
    for (int i = 0; i < 50; ++i)
        expected << i;
    EXPECT_EQ(seen, expected);
    Dispatch::setBackend(nullptr);
}
