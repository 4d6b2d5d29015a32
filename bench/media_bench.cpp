// The video reader and the sky video export frames, on the sample sky video
// (1280 x 720, 25 fps, 12 s, a key frame every second).
//
// Reader: a forward step by one frame (frameAt of the next frame's time,
// the frame converted to a picture) next to decoding one frame with FFmpeg
// alone (a plain decode loop over the file, per frame); and an exact frame at
// a time in another key-frame group (seek, decode, convert) next to FFmpeg
// alone seeking to the preceding key frame and decoding forward to the frame.
//
// Export: renderSkyFramesX with 50 frames on the editor (a 12-megapixel
// photograph as the base, a video sky over it, 1280-point export frames),
// its peak resident growth next to what it must hold: the 50 frames plus two
// canvas snapshots.
//
// Every benchmark runs once before it counts; the ratios printed at the end
// come from this one run.
//
//   vl_media_bench [--photos=DIR] [benchmark flags]
#include "BenchPhotos.h"

#include "ai/image/KestruneUser.h"
#include "ai/video/ModelManager.h"
#include "app/KestruneManager.h"
#include "canvas/element/ElementView.h"
#include "catalogue/KestruneData.h"
#include "catalogue/OELoadManager.h"
#include "common/VersionTracker.h"
#include "model/ElementStore.h"
#include "model/SessionManager.h"
#include "platform/photos/PhotoLibrary.h"
#include "settings/CloudManager.h"
#include "storage/DocumentManager.h"
#include "canvas/view/CanvasImageView.h"
#include "editor/MainViewController.h"
#include "editor/skyvideo/SkyVideoPlayer.h"
#include "model/OEElementProperties.h"
#include "model/RenderCoreInterface.h"
#include "platform/Services.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/media/VideoReader.h"
#include "render/KestruneCore.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>

namespace {

using platform::media::MediaTime;

const QString videoPath = QStringLiteral(VISTALOOM_BENCH_RESOURCE_DIR "/videos/sky_drifting_clouds.mp4");
constexpr int frameCount = 300;
constexpr int framesPerSecond = 25;
constexpr int keyInterval = 25;

std::map<std::string, double>& results()
{
    static std::map<std::string, double> r;
    return r;
}

// FFmpeg alone: a demuxer and a decoder on the file, one thread, no conversion.
struct RawDecoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int stream = -1;

    RawDecoder()
    {
        if (avformat_open_input(&format, videoPath.toUtf8().constData(), nullptr, nullptr) < 0)
            return;
        avformat_find_stream_info(format, nullptr);
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
        codec->thread_count = 1;
        avcodec_open2(codec, decoder, nullptr);
    }
    ~RawDecoder()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
    bool ok() const { return codec != nullptr; }

    // The next frame in decoding order; false at the end.
    bool next()
    {
        for (;;) {
            if (avcodec_receive_frame(codec, frame) == 0)
                return true;
            if (av_read_frame(format, packet) < 0) {
                avcodec_send_packet(codec, nullptr);
                return avcodec_receive_frame(codec, frame) == 0;
            }
            if (packet->stream_index == stream)
                avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
    }

    // Seeks to the key frame before frame `index` and decodes up to it.
    bool decodeTo(int index)
    {
        AVStream* st = format->streams[stream];
        const int64_t target = av_rescale_q(index, AVRational{1, framesPerSecond}, st->time_base);
        av_seek_frame(format, stream, target, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec);
        while (next())
            if (frame->best_effort_timestamp >= target)
                return true;
        return false;
    }
};

// Targets in a fixed random order, each in another key-frame group than the
// one before, spread over the positions inside the group.
std::vector<int> seekTargets()
{
    std::vector<int> targets;
    std::mt19937 random(11);
    int previousGroup = -1;
    while (targets.size() < 64) {
        const int target = std::uniform_int_distribution<int>(0, frameCount - 1)(random);
        if (target / keyInterval == previousGroup)
            continue;
        previousGroup = target / keyInterval;
        targets.push_back(target);
    }
    return targets;
}

void BM_DecodeOneFrame(benchmark::State& state)
{
    double total = 0;
    qint64 frames = 0;
    for (auto _ : state) {
        RawDecoder raw;
        if (!raw.ok()) {
            state.SkipWithError("no sample video");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        int n = 0;
        while (raw.next())
            ++n;
        total += double(timer.nsecsElapsed());
        frames += n;
    }
    results()["decode one frame"] = total / double(frames);
    state.counters["ms/frame"] = total / double(frames) / 1e6;
}

void BM_ReaderForwardStep(benchmark::State& state)
{
    double total = 0;
    qint64 steps = 0;
    for (auto _ : state) {
        platform::media::VideoReader reader;
        if (!reader.open(videoPath)) {
            state.SkipWithError("no sample video");
            return;
        }
        reader.frameAt(MediaTime{0, framesPerSecond});
        const int seeks = reader.seekCount();
        QElapsedTimer timer;
        timer.start();
        for (int i = 1; i < frameCount; ++i)
            benchmark::DoNotOptimize(reader.frameAt(MediaTime{i, framesPerSecond}));
        total += double(timer.nsecsElapsed());
        steps += frameCount - 1;
        if (reader.seekCount() != seeks)
            state.SkipWithError("a forward step seeked");
    }
    results()["forward step"] = total / double(steps);
    state.counters["ms/step"] = total / double(steps) / 1e6;
}

void BM_DecodeFromKeyFrame(benchmark::State& state)
{
    const std::vector<int> targets = seekTargets();
    double total = 0;
    qint64 count = 0;
    for (auto _ : state) {
        RawDecoder raw;
        QElapsedTimer timer;
        timer.start();
        for (int target : targets)
            raw.decodeTo(target);
        total += double(timer.nsecsElapsed());
        count += qint64(targets.size());
    }
    results()["decode from key frame"] = total / double(count);
    state.counters["ms/frame"] = total / double(count) / 1e6;
}

void BM_ReaderExactSeek(benchmark::State& state)
{
    const std::vector<int> targets = seekTargets();
    double total = 0;
    qint64 count = 0;
    for (auto _ : state) {
        platform::media::VideoReader reader;
        reader.open(videoPath);
        QElapsedTimer timer;
        timer.start();
        for (int target : targets)
            benchmark::DoNotOptimize(reader.frameAt(MediaTime{target, framesPerSecond}));
        total += double(timer.nsecsElapsed());
        count += qint64(targets.size());
    }
    results()["exact seek"] = total / double(count);
    state.counters["ms/frame"] = total / double(count) / 1e6;
}

// The editor around a photograph, with a video sky over it.
// The program's shared stores keep the services they were made over: each
// scene starts them afresh over its own.
void resetSharedStores()
{
    KestruneManager::resetShared();
    DocumentManager::resetShared();
    ElementStore::resetShared();
    SessionManager::resetShared();
    OELoadManager::resetShared();
    KestruneData::resetShared();
    CloudManager::resetShared();
    platform::PhotoLibrary::resetShared();
    ModelManager::resetShared();
    VersionTracker::resetShared();
    KestruneUser::resetShared();
}

struct ExportScene {
    std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>();
    QTemporaryDir root;
    std::unique_ptr<MainViewController> editor;

    explicit ExportScene(const QImage& photo)
    {
        platform::Services::install(platform::Services::makeUnderRoot(root.path(), clock));
        resetSharedStores();
        KestruneCore::resetShared();
        KestruneCore::installAsRenderCore();
        editor = std::make_unique<MainViewController>();
        editor->resize(1600, 1000);
        editor->loadViewIfNeeded();
        clock->runAll(200000);
        editor->setBaseImage(photo, true, false, false);
        clock->runAll(200000);
        QImage sky(1280, 720, QImage::Format_RGB32);
        sky.fill(QColor(80, 130, 210));
        auto* element = new ElementView(new CanvasImageView(sky), 200);
        element->ep->skyLayer = true;
        element->ep->videoLayer = true;
        element->setTag(ElementView::elementTag);
        editor->imageView->insertSubview(element, 0);
        element->initElementState();
        editor->setupSkyVideo(element, QStringLiteral("sky_drifting_clouds.mp4"));
        editor->exportImageGenerator = std::make_shared<platform::media::VideoReader>();
        editor->exportImageGenerator->open(videoPath);
        editor->videoProperties.frameCount = 50;
        clock->runAll(200000);
    }
    ~ExportScene()
    {
        editor.reset();
        clock->runAll(200000);
        RenderCoreInterface::setSharedProvider(nullptr);
        KestruneCore::resetShared();
        resetSharedStores();
    }
};

void exportFrames(benchmark::State& state, const QImage& photo, const std::string& name)
{
    ExportScene scene(photo);
    MainViewController& editor = *scene.editor;
    // One export frame and one canvas snapshot as the export makes them.
    const QImage one = editor.renderSkyExportFrame();
    const double factor = editor.exportWidth / editor.imageView->bounds().width() * 2;
    const QSizeF snapshot = MainViewController::contentClippingRect(*editor.imageView).size() * factor;
    const double budget = 50.0 * double(one.sizeInBytes()) + 2.0 * snapshot.width() * snapshot.height() * 4;
    long long peak = 0;
    for (auto _ : state) {
        const long long growth = bench::peakGrowth([&] {
            editor.renderSkyFramesX();
            scene.clock->runAll(200000);
        });
        peak = std::max(peak, growth);
    }
    results()["export peak " + name] = double(peak);
    results()["export budget " + name] = budget;
    state.counters["peak MB"] = double(peak) / 1e6;
    state.counters["budget MB"] = budget / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VISTALOOM_RESOURCES", VISTALOOM_BENCH_RESOURCE_DIR);
    bench::Options options = bench::parseOptions(argc, argv);
    int count = int(options.rest.size());
    QApplication app(count, options.rest.data());

    benchmark::RegisterBenchmark("reader/decode one frame (FFmpeg alone)", BM_DecodeOneFrame)->Iterations(3);
    benchmark::RegisterBenchmark("reader/forward step", BM_ReaderForwardStep)->Iterations(3);
    benchmark::RegisterBenchmark("reader/decode from key frame (FFmpeg alone)", BM_DecodeFromKeyFrame)->Iterations(3);
    benchmark::RegisterBenchmark("reader/exact seek", BM_ReaderExactSeek)->Iterations(3);

    std::vector<bench::Photo> photos = bench::realPhotos({"lena", "baboon"}, options.photoFolder);
    photos.push_back({"generated", bench::generatedPhoto()});
    for (const bench::Photo& photo : photos) {
        const std::string name = photo.name;
        const QImage image = photo.image;
        benchmark::RegisterBenchmark(("export/renderSkyFramesX 50 frames " + name).c_str(),
                                     [image, name](benchmark::State& state) { exportFrames(state, image, name); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }

    benchmark::Initialize(&count, options.rest.data());
    // The warm-up run, then the counted one.
    benchmark::RunSpecifiedBenchmarks(benchmark::CreateDefaultDisplayReporter());
    results().clear();
    benchmark::RunSpecifiedBenchmarks();

    const auto& r = results();
    auto ratio = [&r](const char* a, const char* b) {
        const auto x = r.find(a), y = r.find(b);
        return x == r.end() || y == r.end() || y->second <= 0 ? -1.0 : x->second / y->second;
    };
    std::printf("\nforward step / decode one frame: %.2f (target at most 2)\n",
                ratio("forward step", "decode one frame"));
    std::printf("exact seek / decode from key frame: %.2f (target at most 1.2)\n",
                ratio("exact seek", "decode from key frame"));
    for (const bench::Photo& photo : photos) {
        const std::string peak = "export peak " + photo.name, budget = "export budget " + photo.name;
        if (r.count(peak))
            std::printf("renderSkyFramesX peak %s: %.1f MB of %.1f MB (frames + two snapshots): %.2f\n",
                        photo.name.c_str(), r.at(peak) / 1e6, r.at(budget) / 1e6, r.at(peak) / r.at(budget));
    }
    return 0;
}
