// Pictures and measurements shared by the benchmark programs: real
// photographs (Debian's opencv-doc samples) scaled to fill 4032 x 3024 and
// cropped to the middle, next to a generated picture; minor page faults of
// the process; and the peak resident memory of a piece of work.
#pragma once

#include <QFileInfo>
#include <QImage>
#include <QString>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace bench {

constexpr int photoWidth = 4032, photoHeight = 3024;

struct Photo {
    std::string name;
    QImage image; // RGB32, photoWidth x photoHeight
};

// A photo-like picture of the frame's size: smooth gradients, a horizon,
// texture and edges.
inline QImage generatedPhoto()
{
    QImage p(photoWidth, photoHeight, QImage::Format_RGB32);
    for (int y = 0; y < photoHeight; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(p.scanLine(y));
        const double v = double(y) / photoHeight;
        for (int x = 0; x < photoWidth; ++x) {
            const double u = double(x) / photoWidth;
            const double texture = 0.04 * std::sin(x * 0.37) * std::cos(y * 0.23);
            const bool ground = v > 0.55 + 0.05 * std::sin(u * 9);
            auto q = [](double c) { return int(std::clamp(c, 0.0, 1.0) * 255 + 0.5); };
            if (ground)
                line[x] = qRgb(q(0.25 + 0.2 * u + texture), q(0.35 + 0.15 * v + texture), q(0.15 + texture));
            else
                line[x] = qRgb(q(0.35 + 0.4 * v), q(0.55 + 0.25 * v), q(0.9 - 0.2 * v));
        }
    }
    return p;
}

// A photograph scaled to fill the 12-megapixel frame and cropped to the middle.
inline QImage fillFrame(const QImage& source)
{
    const QImage scaled = source.scaled(photoWidth, photoHeight, Qt::KeepAspectRatioByExpanding,
                                        Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - photoWidth) / 2, (scaled.height() - photoHeight) / 2, photoWidth,
                       photoHeight)
        .convertToFormat(QImage::Format_RGB32);
}

inline const QString defaultPhotoFolder = QStringLiteral("/usr/share/doc/opencv-doc/examples/data");

// The command line every benchmark program reads: --threads=N (0 leaves the
// pool at its default) and --photos=DIR (empty: the Debian package's data
// folder); whatever else is there goes on to Google Benchmark, the program's
// name first.
struct Options {
    int threads = 0;
    QString photoFolder;
    std::vector<char*> rest;

    // The value of a flag of the program's own ("--blur=", "--no-peak"),
    // taken out of `rest`; nullopt when it is not given.
    std::optional<std::string> take(const char* prefix)
    {
        const std::size_t length = std::strlen(prefix);
        for (auto it = rest.begin(); it != rest.end(); ++it)
            if (std::strncmp(*it, prefix, length) == 0) {
                std::string value(*it + length);
                rest.erase(it);
                return value;
            }
        return std::nullopt;
    }
};

inline Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--threads=", 10) == 0)
            options.threads = std::atoi(argv[i] + 10);
        else if (std::strncmp(argv[i], "--photos=", 9) == 0)
            options.photoFolder = QString::fromLocal8Bit(argv[i] + 9);
        else
            options.rest.push_back(argv[i]);
    }
    return options;
}

// The opencv-doc samples named in `names` that exist in `folder` (default:
// the Debian package's data folder), each scaled to 12 MP.
inline std::vector<Photo> realPhotos(const std::vector<std::string>& names, QString folder = {})
{
    if (folder.isEmpty())
        folder = defaultPhotoFolder;
    std::vector<Photo> photos;
    for (const std::string& name : names) {
        const QString path = folder + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".jpg");
        const QImage image(path);
        if (image.isNull()) {
            std::fprintf(stderr, "skipping %s (not found; install the opencv-doc package)\n", qPrintable(path));
            continue;
        }
        photos.push_back({name, fillFrame(image)});
    }
    return photos;
}

// Minor page faults of the process so far.
inline long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"), or -1.
inline long long statusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stoll(line.substr(key.size())) * 1024;
    return -1;
}

// Bytes by which the resident set grows above its level at the start while
// `work` runs (the kernel's high-water mark is reset first), or -1 when the
// mark cannot be reset.
template <typename Work>
long long peakGrowth(Work&& work)
{
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        if (!clear)
            return -1;
    }
    const long long before = statusBytes("VmRSS");
    work();
    const long long peak = statusBytes("VmHWM");
    return before < 0 || peak < 0 ? -1 : peak - before;
}

} // namespace bench
