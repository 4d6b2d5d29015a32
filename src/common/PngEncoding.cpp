// The PNG writer. Every row gets the filter that minimises the sum of its
// absolute byte values (the usual heuristic), then strips of rows are
// deflated at zlib's default level, each strip ended with a full flush so the
// pieces concatenate into one stream; their checksums combine with
// adler32_combine. Small images are written as one strip on the caller's
// thread.
#include "common/PngEncoding.h"

#include <QBuffer>
#include <QColorSpace>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace {

// The strips' own threads. Callers may themselves be threads of the global
// pool (a background save, several at once): waiting there for strips queued
// on that same pool could wait forever once every thread waits.
QThreadPool& stripPool()
{
    static QThreadPool pool;
    return pool;
}

// Rows of at least this many bytes each make a strip of their own.
constexpr qsizetype kStripBytes = 512 * 1024;

enum class Layout { grey, rgb, rgba };

struct Source {
    QImage image;
    Layout layout;
    int channels;
};

bool prepare(const QImage& image, Source& source)
{
    if (!image.textKeys().isEmpty() || image.colorSpace().isValid())
        return false;
    switch (image.format()) {
    case QImage::Format_Grayscale8:
        source = {image, Layout::grey, 1};
        return true;
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_RGBX8888:
        source = {image.convertToFormat(QImage::Format_RGB888), Layout::rgb, 3};
        return true;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        source = {image.convertToFormat(QImage::Format_RGBA8888), Layout::rgba, 4};
        return true;
    default:
        return false;
    }
}

// Filtered bytes of `row` (filter byte first) into `out`; `previous` is null
// for the first row.
void filterRow(const uchar* row, const uchar* previous, int length, int bpp, std::vector<uchar>& candidate,
               uchar* out)
{
    auto left = [&](int i) { return i >= bpp ? int(row[i - bpp]) : 0; };
    auto up = [&](int i) { return previous ? int(previous[i]) : 0; };
    auto upLeft = [&](int i) { return previous && i >= bpp ? int(previous[i - bpp]) : 0; };
    auto paeth = [](int a, int b, int c) {
        const int p = a + b - c;
        const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
    };
    // Signed-byte magnitude, as the heuristic counts it.
    auto cost = [](uchar v) { return v < 128 ? int(v) : 256 - int(v); };

    long best = -1;
    for (int filter = 0; filter < 5; ++filter) {
        if (filter >= 2 && !previous)
            break; // up, average and paeth add nothing on the first row
        long sum = 0;
        for (int i = 0; i < length; ++i) {
            int predicted = 0;
            switch (filter) {
            case 1: predicted = left(i); break;
            case 2: predicted = up(i); break;
            case 3: predicted = (left(i) + up(i)) / 2; break;
            case 4: predicted = paeth(left(i), up(i), upLeft(i)); break;
            default: break;
            }
            const uchar v = uchar(row[i] - predicted);
            candidate[size_t(i)] = v;
            sum += cost(v);
            if (best >= 0 && sum >= best)
                break;
        }
        if (best < 0 || sum < best) {
            best = sum;
            out[0] = uchar(filter);
            std::copy(candidate.begin(), candidate.begin() + length, out + 1);
        }
    }
}

struct Strip {
    int firstRow = 0;
    int endRow = 0;
    QByteArray deflated;
    uLong adler = 1;
    uLong length = 0;
    bool ok = false;
};

void deflateStrip(const Source& source, Strip& strip, bool last)
{
    const int width = source.image.width();
    const int length = width * source.channels;
    std::vector<uchar> filtered(size_t(length + 1) * size_t(strip.endRow - strip.firstRow));
    std::vector<uchar> candidate(static_cast<size_t>(length));
    for (int y = strip.firstRow; y < strip.endRow; ++y) {
        const uchar* previous = y > 0 ? source.image.constScanLine(y - 1) : nullptr;
        filterRow(source.image.constScanLine(y), previous, length, source.channels, candidate,
                  filtered.data() + size_t(y - strip.firstRow) * size_t(length + 1));
    }
    strip.length = uLong(filtered.size());
    strip.adler = adler32(1L, filtered.data(), uInt(filtered.size()));

    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    strip.deflated.resize(qsizetype(deflateBound(&stream, uLong(filtered.size())) + 16));
    stream.next_in = filtered.data();
    stream.avail_in = uInt(filtered.size());
    stream.next_out = reinterpret_cast<Bytef*>(strip.deflated.data());
    stream.avail_out = uInt(strip.deflated.size());
    const int result = deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
    strip.ok = last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0;
    strip.deflated.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
}

void appendBigEndian(QByteArray& out, quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

void appendChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    appendBigEndian(out, quint32(data.size()));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.constData() + start), uInt(out.size() - start));
    appendBigEndian(out, quint32(crc));
}

QByteArray qtPngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace

QByteArray pngBytes(const QImage& image)
{
    if (image.isNull())
        return {};
    Source source;
    if (!prepare(image, source))
        return qtPngBytes(image);
    const int width = source.image.width();
    const int height = source.image.height();
    const qsizetype rowBytes = qsizetype(width) * source.channels + 1;

    const int rowsPerStrip = int(std::max<qsizetype>(1, kStripBytes / rowBytes));
    std::vector<Strip> strips;
    for (int y = 0; y < height; y += rowsPerStrip)
        {
        Strip strip;
        strip.firstRow = y;
        strip.endRow = std::min(height, y + rowsPerStrip);
        strips.push_back(strip);
    }
    auto run = [&](Strip& strip) { deflateStrip(source, strip, &strip == &strips.back()); };
    if (strips.size() == 1)
        run(strips.front());
    else
        QtConcurrent::blockingMap(&stripPool(), strips, run);

    QByteArray idat;
    idat.append(char(0x78)).append(char(0x9C));
    uLong adler = 1;
    for (const Strip& strip : strips) {
        if (!strip.ok)
            return qtPngBytes(image);
        idat.append(strip.deflated);
        adler = adler32_combine(adler, strip.adler, z_off_t(strip.length));
    }
    appendBigEndian(idat, quint32(adler));

    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBigEndian(header, quint32(width));
    appendBigEndian(header, quint32(height));
    const char colourType = source.layout == Layout::grey ? 0 : source.layout == Layout::rgb ? 2 : 6;
    header.append(char(8)).append(colourType).append(char(0)).append(char(0)).append(char(0));
    appendChunk(out, "IHDR", header);
    appendChunk(out, "IDAT", idat);
    appendChunk(out, "IEND", QByteArray());
    return out;
}
