// What a change of a 100-item batch video queue costs the main thread. Each
// item carries what an import makes of a photograph: a PNG scaled to 1024 on
// its longer side and a 200 thumbnail, so the queue file runs to tens of
// megabytes. A change (an item's final status) hands the snapshot to the
// serial writer, which encodes and atomically writes only the newest one;
// next to it, the same change saved synchronously on the calling thread, as
// a queue that writes its file in place would. The program ends with the
// ratio of the two measured in this run and how many changes each write
// carried.
//
// Pictures: Debian's opencv-doc samples (baboon, fruits, building, home)
// scaled up to 12 MP, and a generated photo-like picture.
//
//   vl_videoqueue_bench [--photos=DIR] [benchmark flags]
#include "ai/video/QueuePersistence.h"
#include "ai/video/VideoQueue.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"

#include "BenchPhotos.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

constexpr int kItems = 100;

QByteArray png(const QImage& image, int longerSide)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.scaled(longerSide, longerSide, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(&buffer, "PNG");
    return bytes;
}

struct PictureSet {
    std::string name;
    std::vector<bench::Photo> photos;
};

std::vector<PictureSet>& pictureSets()
{
    static std::vector<PictureSet> sets;
    return sets;
}

// One item per slot, the pictures taken in turn; each item's buffers are its
// own, as imports make them.
QList<VideoQueueItem> makeQueue(const std::vector<bench::Photo>& photos)
{
    std::vector<std::pair<QByteArray, QByteArray>> encoded;
    for (const bench::Photo& photo : photos)
        encoded.emplace_back(png(photo.image, 1024), png(photo.image, 200));
    QList<VideoQueueItem> items;
    for (int i = 0; i < kItems; ++i) {
        const auto& [full, thumbnail] = encoded[i % encoded.size()];
        items.append(VideoQueueItem::make(QByteArray(full.constData(), full.size()),
                                          QByteArray(thumbnail.constData(), thumbnail.size())));
    }
    return items;
}

void waitForWriter()
{
    while (!QueuePersistence::shared().isIdle())
        QThread::yieldCurrentThread();
}

std::map<std::string, double>& perChangeMs()
{
    static std::map<std::string, double> times;
    return times;
}

void BM_QueueChange(benchmark::State& state, const PictureSet* set)
{
    VideoQueue::resetShared();
    QueuePersistence::resetShared();
    VideoQueue& queue = VideoQueue::shared();
    queue.setQueue(makeQueue(set->photos));
    waitForWriter();
    const int writesBefore = QueuePersistence::shared().writeCount();
    qint64 changes = 0;
    for (auto _ : state) {
        const VideoQueueItem& item = queue.queue().at(int(changes % kItems));
        queue.updateStatus(item.id, changes % 2 ? ProcessingStatus::completed : ProcessingStatus::failed);
        ++changes;
    }
    // After the timed loop: the writer catches up with the last change.
    waitForWriter();
    const int writes = QueuePersistence::shared().writeCount() - writesBefore;
    state.counters["changes_per_write"] = writes > 0 ? double(changes) / writes : 0.0;
    state.counters["file_MB"] = double(QueuePersistence::encode(queue.queue()).size()) / (1024.0 * 1024.0);
}

void BM_SynchronousSave(benchmark::State& state, const PictureSet* set)
{
    QList<VideoQueueItem> items = makeQueue(set->photos);
    const QString path =
        QDir(platform::Services::current().folders().documents()).filePath(QStringLiteral("sync-queue.json"));
    qint64 changes = 0;
    for (auto _ : state) {
        VideoQueueItem& item = items[int(changes % kItems)];
        item.status = changes % 2 ? ProcessingStatus::completed : ProcessingStatus::failed;
        item.processedDate = QDateTime::currentDateTimeUtc();
        benchmark::DoNotOptimize(platform::writeFileAtomically(path, QueuePersistence::encode(items)));
        ++changes;
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.iterations > 0)
                perChangeMs()[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const PictureSet& set : pictureSets()) {
            const auto change = perChangeMs().find("QueueChange/" + set.name);
            const auto sync = perChangeMs().find("SynchronousSave/" + set.name);
            if (change == perChangeMs().end() || sync == perChangeMs().end() || change->second <= 0)
                continue;
            std::printf("%s: a change costs the main thread %.3f ms (target under 5 ms); a synchronous save %.1f ms, "
                        "%.0f times as long\n",
                        set.name.c_str(), change->second, sync->second, sync->second / change->second);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::Options options = bench::parseOptions(argc, argv);
    QTemporaryDir root;
    platform::Services::install(platform::Services::makeUnderRoot(root.path(), platform::makeEventLoopDispatch()));
    QDir().mkpath(platform::Services::current().folders().documents());

    std::vector<bench::Photo> real = bench::realPhotos({"baboon", "fruits", "building", "home"}, options.photoFolder);
    if (!real.empty())
        pictureSets().push_back({"photographs", std::move(real)});
    pictureSets().push_back({"generated", {{"generated", bench::generatedPhoto()}}});
    for (const PictureSet& set : pictureSets()) {
        benchmark::RegisterBenchmark(("QueueChange/" + set.name).c_str(), BM_QueueChange, &set)
            ->Unit(benchmark::kMillisecond)
            ->MinWarmUpTime(0.2);
        benchmark::RegisterBenchmark(("SynchronousSave/" + set.name).c_str(), BM_SynchronousSave, &set)
            ->Unit(benchmark::kMillisecond)
            ->MinWarmUpTime(0.2);
    }

    int rest = int(options.rest.size());
    benchmark::Initialize(&rest, options.rest.data());
    if (benchmark::ReportUnrecognizedArguments(rest, options.rest.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    VideoQueue::resetShared();
    waitForWriter();
    return 0;
}
