// Runs numbered bands of work on the global thread pool with the calling
// thread taking part, so a render started from a pool thread never waits
// for a free thread. Kernels never start threads themselves.
#pragma once

#include <functional>

// Calls `work(band, worker)` once for every band in [0, count) on up to
// `maximumWorkers` threads (0: the pool's maximum thread count) and returns
// when all are done. `worker` is in [0, workers) and unique among the
// threads running at one time, so it can index per-thread scratch.
void parallelBands(int count, int maximumWorkers, const std::function<void(int band, int worker)>& work);

// The number of workers parallelBands uses for `maximumWorkers`.
int bandWorkerCount(int maximumWorkers);
