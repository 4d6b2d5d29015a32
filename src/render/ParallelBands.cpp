#include "render/ParallelBands.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

struct BandJob {
    int count = 0;
    std::atomic<int> next{0};
    int finished = 0;
    std::mutex mutex;
    std::condition_variable allDone;
};

// Takes bands until none are left. `work` is touched only while a band is
// held, and the caller waits for every held band, so a worker that starts
// late finds no band and never uses `work` after the caller returned.
void drain(BandJob& job, const std::function<void(int, int)>& work, int worker)
{
    for (;;) {
        const int band = job.next.fetch_add(1);
        if (band >= job.count)
            return;
        work(band, worker);
        std::lock_guard lock(job.mutex);
        if (++job.finished == job.count)
            job.allDone.notify_all();
    }
}

} // namespace

int bandWorkerCount(int maximumWorkers)
{
    const int pool = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    return maximumWorkers > 0 ? std::min(maximumWorkers, pool) : pool;
}

void parallelBands(int count, int maximumWorkers, const std::function<void(int band, int worker)>& work)
{
    if (count <= 0)
        return;
    const int workers = std::min(bandWorkerCount(maximumWorkers), count);
    if (workers <= 1) {
        for (int band = 0; band < count; ++band)
            work(band, 0);
        return;
    }
    auto job = std::make_shared<BandJob>();
    job->count = count;
    for (int w = 1; w < workers; ++w) {
        QThreadPool::globalInstance()->start([job, &work, w] { drain(*job, work, w); });
    }
    drain(*job, work, 0);
    std::unique_lock lock(job->mutex);
    job->allDone.wait(lock, [&] { return job->finished == job->count; });
}
