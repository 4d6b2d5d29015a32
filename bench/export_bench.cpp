// The animation export's writers on real photographs and a generated picture.
//
// Video: our writer encoding 100 frames of 1280 x 960 (a window panning over
// a 12-megapixel photo, so the frames move) next to the ffmpeg command line
// encoding the same raw frames from a pipe with the same x264 settings; the
// cross-fades of a two-pass export next to writing it.
// GIF: 50 frames of 1000 x 750 quantized on every core, on two and on one.
// Paired photo: making the pair of a 5 s export (50 frames at 10 per second)
// next to encoding that export.
// Memory: the writer's peak resident growth for a two-pass export next to
// what it must hold (the frames, the cross-fades and the encoder).
//
// Every benchmark runs once before it counts; the ratios printed at the end
// come from one run.
//
//   vl_export_bench [--photos=DIR] [benchmark flags]
#include "BenchPhotos.h"

#include "media/AnimationVideoWriter.h"
#include "media/LivePhoto.h"
#include "platform/Services.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/media/GifWriter.h"
#include "platform/media/VideoWriter.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

namespace {

// Every benchmark leaves its figure here under "<measure> <picture>", for example "ours fruits",
// and main reads the pairs back to print the ratios. Entries are assigned, not summed, so a later
// iteration or run replaces an earlier one. Values are seconds, except under "memory peak", where
// they are bytes.
std::map<std::string, double>& results()
{
    static std::map<std::string, double> r;
    return r;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// `count` frames of `size` from a window moving across the photo.
QList<QImage> panningFrames(const QImage& photo, QSize size, int count)
{
    // Expanding to twice the frame size makes the scaled photo at least two frames wide and two
    // high, so the window has room to move whatever the photo's proportions. A 4:3 photo and a
    // 1280 x 960 frame give 2560 x 1920.
    const QImage scaled = photo.scaled(size * 2, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QList<QImage> frames;
    for (int k = 0; k < count; ++k) {
        // Multiplying before dividing keeps the integer steps even and lands the last frame on the
        // right edge: with 1280 spare columns and 100 frames, k = 1 gives 12 and k = 99 gives
        // 1280. The qMax avoids a division by zero when a single frame is asked for.
        const int x = (scaled.width() - size.width()) * k / qMax(1, count - 1);
        // The window goes down through half of the spare height only, so 960 spare rows end at y =
        // 480.
        const int y = (scaled.height() - size.height()) * k / qMax(1, count - 1) / 2;
        // The copy gives each frame its own rows of exactly 4 bytes per pixel with no padding,
        // which ffmpegCommandLine relies on when it pipes a frame as one block.
        frames.append(scaled.copy(QRect(QPoint(x, y), size)));
    }
    return frames;
}

// The time runs from opening the writer to the end of finish(), so it covers closing the file as
// well as encoding, just as the ffmpeg measurement runs until that process has ended.
void ourWriter(benchmark::State& state, const QList<QImage>& frames, const std::string& name)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        platform::media::VideoWriter writer;
        writer.open(dir.filePath("ours.mp4"), frames.first().width(), frames.first().height(), 10);
        for (int k = 0; k < frames.size(); ++k)
            writer.append(frames[k], k);
        writer.finish();
        results()["ours " + name] = seconds(began);
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames.size()) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

// Process start, piping and the wait for exit are all inside the measured time. Raw video carries
// no header, so the size, pixel format and rate must be given before "-i"; bgra is the byte order
// of a 32-bit QImage on a little-endian machine.
void ffmpegCommandLine(benchmark::State& state, const QList<QImage>& frames, const std::string& name)
{
    QTemporaryDir dir;
    const QSize size = frames.first().size();
    const QStringList arguments{"-y", "-v", "error", "-f", "rawvideo", "-pix_fmt", "bgra", "-s",
                                QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), "-r", "10", "-i", "-",
                                "-c:v", "libx264", "-profile:v", "high", "-preset", "medium", "-crf", "18",
                                "-pix_fmt", "yuv420p", "-colorspace", "bt709", "-color_primaries", "bt709",
                                "-color_trc", "bt709", "-movflags", "+faststart", dir.filePath("cli.mp4")};
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        QProcess process;
        process.start(QStringLiteral("ffmpeg"), arguments);
        process.waitForStarted();
        for (const QImage& frame : frames) {
            process.write(reinterpret_cast<const char*>(frame.constBits()), frame.sizeInBytes());
            // Draining QProcess's buffer after each frame keeps at most one frame of 4.9 MB
            // queued; otherwise the 100 frames, about 490 MB, could pile up in this process.
            while (process.bytesToWrite() > 0)
                process.waitForBytesWritten(-1);
        }
        // Closing the channel is what tells ffmpeg the input has ended; without it the unlimited
        // wait below would never return.
        process.closeWriteChannel();
        process.waitForFinished(-1);
        results()["ffmpeg " + name] = seconds(began);
    }
}

void crossFadesAndWrite(benchmark::State& state, const QList<QImage>& frames, const std::string& name)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        auto began = std::chrono::steady_clock::now();
        // The 12 appears again in the settings below and in blendBytes in main; change them
        // together or the printed comparison no longer matches.
        const QList<QImage> blends = media::AnimationVideoWriter::crossFades(frames, 12);
        results()["crossfades " + name] = seconds(began);
        benchmark::DoNotOptimize(blends.size());
        began = std::chrono::steady_clock::now();
        bool done = false;
        // A cheap shared copy, so the move below empties this list and leaves the caller's frames
        // for the next iteration.
        QList<QImage> copy = frames;
        media::AnimationVideoWriter::buildVideoFromImageArray(
            std::move(copy), media::AnimationSettings{10, 2, false, 12}, dir.filePath("two.mp4"),
            [&done](media::AnimationVideoWriter::Outcome, const QString&, const QString&) { done = true; });
        while (!done)
            QThread::msleep(1);
        results()["two passes " + name] = seconds(began);
    }
}

void gif(benchmark::State& state, const QList<QImage>& frames, int threads, const std::string& key)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        platform::media::GifWriter::write(dir.filePath("a.gif"), frames, platform::media::GifWriter::Options{10, threads});
        results()[key] = seconds(began);
    }
}

// The encode comes first because makePair works on the video file it leaves behind. The two steps
// are timed separately, and main prints the second as a share of the first.
void pair(benchmark::State& state, const QList<QImage>& frames, const std::string& name)
{
    QTemporaryDir dir;
    const QString video = dir.filePath("export.mp4");
    for (auto _ : state) {
        auto began = std::chrono::steady_clock::now();
        platform::media::VideoWriter writer;
        writer.open(video, frames.first().width(), frames.first().height(), 10);
        // The numbers handed to append run 0, 2, 3 and so on to 50: 1 is skipped, so 50 frames
        // reach 50, which is 5 s at 10 per second.
        for (int k = 0; k < frames.size(); ++k)
            writer.append(frames[k], k == 0 ? 0 : k + 1);
        writer.finish();
        results()["encode 5 s " + name] = seconds(began);

        const QString still = dir.filePath("photo.jpg");
        // Saving the still falls between the two timings and counts in neither. Index 25 needs a
        // list of at least 26 frames; main passes 50.
        frames[25].save(still, "JPEG", 100);
        bool done = false;
        began = std::chrono::steady_clock::now();
        media::LivePhoto::makePair(still, video, nullptr,
                                   [&done](std::optional<media::LivePhotoObject>, std::optional<media::LivePhotoResources>) {
                                       done = true;
                                   });
        // The completion waits on the main queue.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        results()["pair " + name] = seconds(began);
    }
}

void writerMemory(benchmark::State& state, const QList<QImage>& frames, const std::string& name)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        QList<QImage> copy;
        // Deep copies made before the measurement starts, so the frames' own memory is already
        // resident and the growth shows what the writer adds to it.
        for (const QImage& frame : frames)
            copy.append(frame.copy());
        const long long peak = bench::peakGrowth([&] {
            bool done = false;
            media::AnimationVideoWriter::buildVideoFromImageArray(
                std::move(copy), media::AnimationSettings{10, 2, false, 12}, dir.filePath("m.mp4"),
                [&done](media::AnimationVideoWriter::Outcome, const QString&, const QString&) { done = true; });
            while (!done)
                QThread::msleep(1);
        });
        results()["memory peak " + name] = double(peak);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the QGuiApplication is built, since that is when Qt picks its platform
    // plugin; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::Options options = bench::parseOptions(argc, argv);
    int count = int(options.rest.size());
    // QGuiApplication keeps a reference to count and removes the arguments it recognises, so count
    // has to live as long as app; benchmark::Initialize later reads what remains.
    QGuiApplication app(count, options.rest.data());
    QTemporaryDir home;
    platform::Services::install(
        platform::Services::makeUnderRoot(home.path(), platform::makeEventLoopDispatch()));

    std::vector<bench::Photo> photos = bench::realPhotos({"fruits", "baboon"}, options.photoFolder);
    photos.push_back({"generated", bench::generatedPhoto()});
    std::vector<std::string> names;
    for (const bench::Photo& photo : photos) {
        const std::string name = photo.name;
        names.push_back(name);
        const QList<QImage> video = panningFrames(photo.image, QSize(1280, 960), 100);
        // The first half of the pan, sharing its pixels with the full list; at 10 per second it is
        // the 5 s export.
        const QList<QImage> fifty = video.mid(0, 50);
        const QList<QImage> gifFrames = panningFrames(photo.image, QSize(1000, 750), 50);
        // One iteration per run is enough because results() keeps a single value per key. Real
        // time is used because much of the work happens in other threads or in the ffmpeg process,
        // which this thread's CPU time would miss.
        auto add = [](const std::string& title, auto fn) {
            benchmark::RegisterBenchmark(title.c_str(), fn)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
        };
        add("video/ours 100 frames 1280x960 " + name, [video, name](benchmark::State& s) { ourWriter(s, video, name); });
        add("video/ffmpeg command line 100 frames 1280x960 " + name,
            [video, name](benchmark::State& s) { ffmpegCommandLine(s, video, name); });
        add("video/cross-fades and two passes " + name,
            [fifty, name](benchmark::State& s) { crossFadesAndWrite(s, fifty, name); });
        // 0 is the run reported below as all cores.
        for (int threads : {0, 2, 1})
            add("gif/50 frames 1000x750 threads " + std::to_string(threads) + " " + name,
                [gifFrames, threads, name](benchmark::State& s) {
                    gif(s, gifFrames, threads, "gif " + std::to_string(threads) + " " + name);
                });
        add("pair/5 s export " + name, [fifty, name](benchmark::State& s) { pair(s, fifty, name); });
        add("memory/two-pass export " + name, [fifty, name](benchmark::State& s) { writerMemory(s, fifty, name); });
    }

    benchmark::Initialize(&count, options.rest.data());
    // The warm-up run, then the counted one.
    benchmark::RunSpecifiedBenchmarks(benchmark::CreateDefaultDisplayReporter());
    // Drops the warm-up figures, so the report can only show values from the counted run.
    results().clear();
    benchmark::RunSpecifiedBenchmarks();

    const auto& r = results();
    // Gives -1 for a benchmark that did not run, for instance one left out by a filter flag, where
    // at() alone would throw.
    auto at = [&r](const std::string& key) { return r.count(key) ? r.at(key) : -1.0; };
    std::printf("\n%d cores\n", QThread::idealThreadCount());
    for (const std::string& name : names) {
        // Both sides encode the same frames, so the ratio of speeds is the inverse ratio of times:
        // 2.0 s for ffmpeg and 1.6 s for the writer print 1.25.
        std::printf("%s: writer / ffmpeg command line frames per second: %.2f (target at least 0.9)\n", name.c_str(),
                    at("ffmpeg " + name) / at("ours " + name));
        std::printf("%s: cross-fades / two-pass write: %.3f (target under 0.05)\n", name.c_str(),
                    at("crossfades " + name) / at("two passes " + name));
        std::printf("%s: GIF one thread / all cores: %.2f (target at least 3 on 8 cores); one / two: %.2f\n",
                    name.c_str(), at("gif 1 " + name) / at("gif 0 " + name), at("gif 1 " + name) / at("gif 2 " + name));
        std::printf("%s: pair / encode of a 5 s export: %.3f (target under 0.1)\n", name.c_str(),
                    at("pair " + name) / at("encode 5 s " + name));
        // Four bytes per pixel make 245.8 MB for the 50 frames and 59.0 MB for the 12 cross-fades;
        // the sizes repeat those passed to panningFrames above.
        const double frameBytes = 50.0 * 1280 * 960 * 4, blendBytes = 12.0 * 1280 * 960 * 4;
        std::printf("%s: writer growth over the %.1f MB of frames it was handed: %.1f MB (cross-fades %.1f MB, "
                    "the rest the encoder's own buffers)\n",
                    name.c_str(), frameBytes / 1e6, at("memory peak " + name) / 1e6, blendBytes / 1e6);
    }
    return 0;
}
