// The shared AI session state is made once, also when its first use comes
// from several threads at the same moment.
#include "ai/image/KestruneUser.h"
#include "support/TestEnvironment.h"

#include <QSet>

#include <atomic>
#include <thread>
#include <vector>

// Lets eight threads ask for the shared instance at about the same moment and checks that they all
// got one address, over twenty rounds that each begin with a reset.
TEST(KestruneUserShared, FirstUseFromManyThreadsMakesOneInstance)
{
    testing_support::ScopedServices env;
    for (int round = 0; round < 20; ++round) {
        KestruneUser::resetShared();
        constexpr int threadCount = 8;
        std::atomic<int> ready{0};
        std::vector<KestruneUser*> seen(threadCount, nullptr);
        std::vector<std::thread> threads;
        for (int i = 0; i < threadCount; ++i) {
            threads.emplace_back([&, i] {
                ++ready;
                // Spins until all eight threads have arrived, so the calls below overlap as far as
                // possible.
                while (ready.load() < threadCount) {
                }
                // Each thread writes its own slot, so the vector needs no lock.
                seen[i] = &KestruneUser::shared();
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        QSet<KestruneUser*> distinct(seen.begin(), seen.end());
        ASSERT_EQ(distinct.size(), 1) << "round " << round;
        EXPECT_EQ(*distinct.begin(), &KestruneUser::shared());
    }
    KestruneUser::resetShared();
}
