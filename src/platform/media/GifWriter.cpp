// GIF writing with giflib. Each frame is quantized to an index buffer and a
// local colour map and LZW-encoded into a one-frame GIF in memory, on a
// private thread pool (one frame per task); the frames are then spliced in
// order into a QSaveFile.
#include "platform/media/GifWriter.h"

#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace platform::media {

namespace {

struct QuantizedFrame {
    std::vector<GifByteType> indices;
    std::array<GifColorType, 256> colours{};
    bool ok = false;
};

// Median cut over a histogram of 5-bit-per-channel colours, the method of
// giflib's GifQuantizeBuffer, written again here because that function keeps
// its sort axis in a static variable and so gives wrong palettes when frames
// are quantized on several threads at once. The palette entries are the
// pixel-weighted means of the exact colours in each box.
QuantizedFrame quantize(const QImage& source)
{
    QuantizedFrame result;
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const int width = image.width();
    const int height = image.height();
    if (image.isNull())
        return result;

    struct Bucket {
        quint32 count = 0;
        quint64 sum[3] = {0, 0, 0};
    };
    std::vector<Bucket> histogram(32768);
    auto bucketOf = [](const uchar* p) { return (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3); };
    for (int y = 0; y < height; ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            Bucket& b = histogram[size_t(bucketOf(row + 3 * x))];
            ++b.count;
            b.sum[0] += row[3 * x];
            b.sum[1] += row[3 * x + 1];
            b.sum[2] += row[3 * x + 2];
        }
    }
    std::vector<int> used;
    for (int i = 0; i < 32768; ++i)
        if (histogram[size_t(i)].count)
            used.push_back(i);
    auto component = [](int bucket, int axis) { return (bucket >> (10 - 5 * axis)) & 31; };

    // Boxes are ranges of `used`; split the widest until there are 256.
    struct Box {
        size_t begin, end;
        int axis = 0;
        int extent = 0;
    };
    auto measure = [&](Box& box) {
        int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
        for (size_t i = box.begin; i < box.end; ++i)
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], component(used[i], a));
                hi[a] = std::max(hi[a], component(used[i], a));
            }
        box.axis = 0;
        for (int a = 1; a < 3; ++a)
            if (hi[a] - lo[a] > hi[box.axis] - lo[box.axis])
                box.axis = a;
        box.extent = hi[box.axis] - lo[box.axis];
    };
    std::vector<Box> boxes{Box{0, used.size()}};
    measure(boxes.front());
    while (boxes.size() < 256) {
        int widest = -1;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].end - boxes[i].begin > 1 && (widest < 0 || boxes[i].extent > boxes[size_t(widest)].extent))
                widest = int(i);
        if (widest < 0)
            break;
        Box box = boxes[size_t(widest)];
        std::sort(used.begin() + qsizetype(box.begin), used.begin() + qsizetype(box.end), [&](int a, int b) {
            const int ca = component(a, box.axis), cb = component(b, box.axis);
            return ca != cb ? ca < cb : a < b;
        });
        quint64 total = 0;
        for (size_t i = box.begin; i < box.end; ++i)
            total += histogram[size_t(used[i])].count;
        // The weighted median, leaving at least one colour on each side.
        quint64 below = 0;
        size_t split = box.begin + 1;
        for (size_t i = box.begin; i + 1 < box.end; ++i) {
            below += histogram[size_t(used[i])].count;
            split = i + 1;
            if (2 * below >= total)
                break;
        }
        Box first{box.begin, split}, second{split, box.end};
        measure(first);
        measure(second);
        boxes[size_t(widest)] = first;
        boxes.push_back(second);
    }

    std::vector<GifByteType> indexOfBucket(32768, 0);
    for (size_t k = 0; k < boxes.size(); ++k) {
        quint64 count = 0, sum[3] = {0, 0, 0};
        for (size_t i = boxes[k].begin; i < boxes[k].end; ++i) {
            const Bucket& b = histogram[size_t(used[i])];
            count += b.count;
            for (int a = 0; a < 3; ++a)
                sum[a] += b.sum[a];
            indexOfBucket[size_t(used[i])] = GifByteType(k);
        }
        if (count) {
            result.colours[k].Red = GifByteType((sum[0] + count / 2) / count);
            result.colours[k].Green = GifByteType((sum[1] + count / 2) / count);
            result.colours[k].Blue = GifByteType((sum[2] + count / 2) / count);
        }
    }
    result.indices.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uchar* row = image.constScanLine(y);
        GifByteType* out = result.indices.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
            out[x] = indexOfBucket[size_t(bucketOf(row + 3 * x))];
    }
    result.ok = true;
    return result;
}

int appendToBuffer(GifFileType* gif, const GifByteType* bytes, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

QString gifError(int code)
{
    const char* text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QStringLiteral("GIF error %1").arg(code);
}

// The header and logical screen descriptor giflib writes first: "GIF89a"
// and seven bytes, with no global colour table.
constexpr qsizetype kLeadBytes = 13;

struct EncodedFrame {
    // A whole one-frame GIF: lead bytes, the frame's graphics control
    // extension, image descriptor, local colour table and LZW data, trailer.
    QByteArray bytes;
    QString error;
};

// Quantizes and LZW-encodes one frame into a GIF of its own, so frames can be
// encoded on several threads; the writer then splices the frames together.
EncodedFrame encodeFrame(const QImage& image, int delayCentiseconds)
{
    EncodedFrame result;
    QuantizedFrame frame = quantize(image);
    if (!frame.ok) {
        result.error = QStringLiteral("could not be quantized");
        return result;
    }
    const int width = image.width();
    const int height = image.height();
    int code = 0;
    GifFileType* gif = EGifOpen(&result.bytes, appendToBuffer, &code);
    if (!gif) {
        result.error = gifError(code);
        return result;
    }
    EGifSetGifVersion(gif, true);
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delayCentiseconds;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType controlBytes[4] = {};
    EGifGCBToExtension(&control, controlBytes);
    ColorMapObject* colourMap = GifMakeMapObject(256, frame.colours.data());
    bool written = colourMap && EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_OK &&
                   EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof controlBytes, controlBytes) == GIF_OK &&
                   EGifPutImageDesc(gif, 0, 0, width, height, false, colourMap) == GIF_OK;
    for (int y = 0; written && y < height; ++y)
        written = EGifPutLine(gif, frame.indices.data() + size_t(y) * size_t(width), width) == GIF_OK;
    if (!written)
        result.error = colourMap ? gifError(gif->Error) : QStringLiteral("out of memory");
    GifFreeMapObject(colourMap);
    if (EGifCloseFile(gif, &code) != GIF_OK && result.error.isEmpty())
        result.error = gifError(code);
    if (result.error.isEmpty() && result.bytes.size() <= kLeadBytes + 1)
        result.error = QStringLiteral("empty frame");
    if (!result.error.isEmpty())
        result.bytes.clear();
    return result;
}

} // namespace

bool GifWriter::write(const QString& path, const QList<QImage>& frames, const Options& options, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (frames.isEmpty())
        return fail(QStringLiteral("no frames"));
    // The format keeps a delay as an unsigned 16-bit count.
    if (options.delayCentiseconds < 0 || options.delayCentiseconds > 65535)
        return fail(QStringLiteral("a frame delay of %1 cs cannot be a GIF").arg(options.delayCentiseconds));
    const int width = frames.first().width();
    const int height = frames.first().height();
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return fail(QStringLiteral("frame size %1 x %2 cannot be a GIF").arg(width).arg(height));
    for (const QImage& frame : frames) {
        if (frame.size() != frames.first().size())
            return fail(QStringLiteral("frames of different sizes"));
    }

    std::vector<int> order(size_t(frames.size()));
    std::iota(order.begin(), order.end(), 0);
    std::vector<EncodedFrame> encoded(order.size());
    QThreadPool pool;
    if (options.threads > 0)
        pool.setMaxThreadCount(options.threads);
    QtConcurrent::blockingMap(&pool, order, [&](int i) {
        encoded[size_t(i)] = encodeFrame(frames[i], options.delayCentiseconds);
    });
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (!encoded[i].error.isEmpty())
            return fail(QStringLiteral("frame %1: %2").arg(i).arg(encoded[i].error));
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    // Every frame's GIF starts with the same lead bytes, since all frames
    // share one size. Then the application extension that loops for ever,
    // each frame's body without its lead and trailer, and one trailer.
    static const char loopForever[] = {'\x21', '\xFF', '\x0B', 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2',
                                       '.', '0', '\x03', '\x01', '\x00', '\x00', '\x00'};
    bool written = file.write(encoded.front().bytes.constData(), kLeadBytes) == kLeadBytes &&
                   file.write(loopForever, sizeof loopForever) == qint64(sizeof loopForever);
    for (size_t i = 0; written && i < encoded.size(); ++i) {
        const QByteArray& bytes = encoded[i].bytes;
        const qsizetype body = bytes.size() - kLeadBytes - 1;
        written = file.write(bytes.constData() + kLeadBytes, body) == body;
        encoded[i].bytes = QByteArray();
    }
    written = written && file.write(";", 1) == 1;
    if (!written) {
        file.cancelWriting();
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    }
    if (!file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return true;
}

} // namespace platform::media
