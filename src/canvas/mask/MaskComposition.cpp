// See MaskComposition.h. The blend loops work on premultiplied 8-bit
// components; x·y/255 is rounded to nearest.
#include "canvas/mask/MaskComposition.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace mask_composition {

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

inline int mul255(int a, int b)
{
    const int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Every component of a premultiplied pixel times a/255, rounded the way
// QPainter's raster blends round, so a cut-out matches its DestinationOut
// bit for bit.
inline QRgb byteMul(QRgb x, quint32 a)
{
    quint32 t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    quint32 u = ((x >> 8) & 0xff00ffu) * a;
    u = (u + ((u >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return u | t;
}

QImage premultiplied(const QImage& image)
{
    return image.format() == kFormat ? image : image.convertToFormat(kFormat);
}

// One blend of the old mask (source) with the strokes (backdrop). The
// strokes are the patch at `origin` of a size × size picture that is
// transparent elsewhere.
template <typename Blend>
QImage blend(const QImage& oldMask, const QImage& strokesIn, QPoint origin, QSize size, Blend pixel)
{
    const QImage strokes = premultiplied(strokesIn);
    const QImage old = premultiplied(oldMask);
    QImage out(size, kFormat);
    if (out.isNull())
        return out;
    const int w = size.width();
    const int oldWidth = std::min(old.width(), w);
    const int oldHeight = std::min(old.height(), size.height());
    // Where no stroke reaches (most of a mask) every blend keeps the old
    // pixel as it is, transparent beyond the old mask.
    for (int y = 0; y < size.height(); ++y) {
        auto* r = reinterpret_cast<QRgb*>(out.scanLine(y));
        const int covered = y < oldHeight ? oldWidth : 0;
        if (covered > 0)
            std::memcpy(r, old.constScanLine(y), size_t(covered) * sizeof(QRgb));
        std::fill(r + covered, r + w, 0u);
    }
    const QRect area = QRect(origin, strokes.size()).intersected(out.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* b =
            reinterpret_cast<const QRgb*>(strokes.constScanLine(y - origin.y())) + (area.left() - origin.x());
        auto* r = reinterpret_cast<QRgb*>(out.scanLine(y)) + area.left();
        const int covered = (y < oldHeight ? oldWidth : 0) - area.left();
        for (int i = 0; i < area.width(); ++i) {
            if (b[i])
                r[i] = pixel(i < covered ? r[i] : 0u, b[i]);
        }
    }
    return out;
}

// The smallest rectangle holding every pixel that is not fully transparent
// black; empty when there is none.
QRect paintedArea(const QImage& image)
{
    int top = -1, bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = 0;
        while (first < image.width() && !row[first])
            ++first;
        if (first == image.width())
            continue;
        int last = image.width() - 1;
        while (!row[last])
            --last;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// When every pixel is one colour whose components are each none or full
// (red erase strokes, cyan restore strokes), each colour component is 0 or
// the pixel's alpha: the bits of the components that equal alpha, with the
// alpha's own. Nothing for any other picture, and for one with nothing
// painted.
std::optional<quint32> singleColourPattern(const cv::Mat& pixels)
{
    std::optional<quint32> pattern;
    for (int y = 0; y < pixels.rows; ++y) {
        const auto* row = pixels.ptr<quint32>(y);
        int x = 0;
        if (!pattern) {
            while (x < pixels.cols && !row[x])
                ++x;
            if (x == pixels.cols)
                continue;
            const quint32 p = row[x];
            const quint32 a = p >> 24;
            quint32 bits = 0xff000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const quint32 c = (p >> shift) & 0xffu;
                if (c == a)
                    bits |= 0xffu << shift;
                else if (c != 0)
                    return std::nullopt;
            }
            pattern = bits;
        }
        const quint32 bits = *pattern;
        bool same = true;
        for (; x < pixels.cols; ++x)
            same &= row[x] == (((row[x] >> 24) * 0x01010101u) & bits);
        if (!same)
            return std::nullopt;
    }
    return pattern;
}

// Blurs premultiplied ARGB pixels (an 8-bit four-channel view into an
// image) in place, transparent beyond the view's edges.
void blurPixels(cv::Mat pixels, float radius, int reach)
{
    const cv::Size kernel(2 * reach + 1, 2 * reach + 1);
    const std::optional<quint32> pattern = singleColourPattern(pixels);
    if (!pattern) {
        cv::GaussianBlur(pixels, pixels, kernel, double(radius), double(radius),
                         cv::BORDER_CONSTANT | cv::BORDER_ISOLATED);
        return;
    }
    // Each channel is blurred on its own by the same kernel, so the alpha
    // blurred alone is every component that equalled it, at a quarter of
    // the work.
    cv::Mat alpha(pixels.rows, pixels.cols, CV_8UC1);
    for (int y = 0; y < pixels.rows; ++y) {
        const auto* in = pixels.ptr<quint32>(y);
        auto* a = alpha.ptr<uchar>(y);
        for (int x = 0; x < pixels.cols; ++x)
            a[x] = uchar(in[x] >> 24);
    }
    cv::GaussianBlur(alpha, alpha, kernel, double(radius), double(radius), cv::BORDER_CONSTANT);
    const quint32 bits = *pattern;
    for (int y = 0; y < pixels.rows; ++y) {
        const auto* a = alpha.ptr<uchar>(y);
        auto* out = pixels.ptr<quint32>(y);
        for (int x = 0; x < pixels.cols; ++x)
            out[x] = (quint32(a[x]) * 0x01010101u) & bits;
    }
}

} // namespace

int blurReach(float radius)
{
    if (!(radius > 0))
        return 0;
    return std::max(1, int(std::ceil(3.0 * double(radius))));
}

QImage blurStrokes(QImage strokes, float radius)
{
    const int reach = blurReach(radius);
    if (strokes.isNull() || reach == 0)
        return strokes;
    if (strokes.format() != kFormat)
        strokes.convertTo(kFormat);
    const QRect painted = paintedArea(strokes);
    if (painted.isEmpty())
        return strokes;
    // The kernel reaches `reach` pixels, so beyond that margin around what
    // was painted the blur is transparent: only that area is blurred,
    // treating everything outside it as transparent, as it is.
    const QRect area = painted.adjusted(-reach, -reach, reach, reach).intersected(strokes.rect());
    cv::Mat whole(strokes.height(), strokes.width(), CV_8UC4, strokes.bits(), size_t(strokes.bytesPerLine()));
    blurPixels(whole(cv::Rect(area.x(), area.y(), area.width(), area.height())), radius, reach);
    return strokes;
}

QImage combine(const QImage& oldMask, const QImage& strokes, bool erase)
{
    return combine(oldMask, strokes, QPoint(0, 0), strokes.size(), erase);
}

QImage combine(const QImage& oldMask, const QImage& strokes, QPoint origin, QSize size, bool erase)
{
    if (erase) {
        return blend(oldMask, strokes, origin, size, [](QRgb s, QRgb b) {
            const int sa = qAlpha(s), ba = qAlpha(b);
            auto channel = [&](int cs, int cb) {
                return std::min(255, mul255(cs, cb) + mul255(cs, 255 - ba) + mul255(cb, 255 - sa));
            };
            return qRgba(channel(qRed(s), qRed(b)), channel(qGreen(s), qGreen(b)), channel(qBlue(s), qBlue(b)),
                         sa + ba - mul255(sa, ba));
        });
    }
    return blend(oldMask, strokes, origin, size, [](QRgb s, QRgb b) {
        const int keep = 255 - qAlpha(b);
        return qRgba(mul255(qRed(s), keep), mul255(qGreen(s), keep), mul255(qBlue(s), keep), mul255(qAlpha(s), keep));
    });
}

QImage subtract(const QImage& oldMask, const QImage& strokes)
{
    return blend(oldMask, strokes, QPoint(0, 0), strokes.size(), [](QRgb s, QRgb b) {
        // A colour component never exceeds the alpha it is premultiplied by.
        const int a = std::max(0, qAlpha(s) - qAlpha(b));
        auto channel = [a](int cs, int cb) { return std::clamp(cs - cb, 0, a); };
        return qRgba(channel(qRed(s), qRed(b)), channel(qGreen(s), qGreen(b)), channel(qBlue(s), qBlue(b)), a);
    });
}

QImage cutOut(const QImage& pictureIn, const QImage& maskIn, bool mirrored)
{
    if (pictureIn.isNull() || maskIn.size() != pictureIn.size())
        return {};
    const QImage picture = premultiplied(pictureIn);
    const QImage mask = premultiplied(maskIn);
    QImage out(picture.size(), kFormat);
    if (out.isNull())
        return out;
    out.setDevicePixelRatio(picture.devicePixelRatio());
    const int w = picture.width();
    // Row addresses from one bits() call: scanLine() on a shared target
    // would count a detach from every thread.
    uchar* const outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    cv::parallel_for_(cv::Range(0, picture.height()), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const auto* p = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            auto* o = reinterpret_cast<QRgb*>(outBits + y * outStride);
            if (mirrored) {
                for (int x = 0; x < w; ++x)
                    o[x] = byteMul(p[x], 255u - qAlpha(m[w - 1 - x]));
            } else {
                for (int x = 0; x < w; ++x)
                    o[x] = byteMul(p[x], 255u - qAlpha(m[x]));
            }
        }
    });
    return out;
}

} // namespace mask_composition
