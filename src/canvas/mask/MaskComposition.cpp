// See MaskComposition.h. The blend loops work on premultiplied 8-bit
// components; x·y/255 is rounded to nearest.
#include "canvas/mask/MaskComposition.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace mask_composition {

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

inline int mul255(int a, int b)
{
    const int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

QImage premultiplied(const QImage& image)
{
    return image.format() == kFormat ? image : image.convertToFormat(kFormat);
}

// One blend of the old mask (source) with the strokes (backdrop) over the
// strokes' extent.
template <typename Blend>
QImage blend(const QImage& oldMask, const QImage& strokesIn, Blend pixel)
{
    const QImage strokes = premultiplied(strokesIn);
    const QImage old = premultiplied(oldMask);
    QImage out(strokes.size(), kFormat);
    const int w = strokes.width();
    const int oldWidth = std::min(old.width(), w);
    for (int y = 0; y < strokes.height(); ++y) {
        const auto* b = reinterpret_cast<const QRgb*>(strokes.constScanLine(y));
        auto* r = reinterpret_cast<QRgb*>(out.scanLine(y));
        const QRgb* s = y < old.height() ? reinterpret_cast<const QRgb*>(old.constScanLine(y)) : nullptr;
        const int covered = s ? oldWidth : 0;
        // Where no stroke reaches (most of a mask) every blend keeps the old
        // pixel as it is.
        for (int x = 0; x < covered; ++x)
            r[x] = b[x] ? pixel(s[x], b[x]) : s[x];
        for (int x = covered; x < w; ++x)
            r[x] = b[x] ? pixel(0u, b[x]) : 0u;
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

} // namespace

QImage blurStrokes(QImage strokes, float radius)
{
    if (strokes.isNull() || !(radius > 0))
        return strokes;
    if (strokes.format() != kFormat)
        strokes.convertTo(kFormat);
    const QRect painted = paintedArea(strokes);
    if (painted.isEmpty())
        return strokes;
    // The kernel reaches `half` pixels, so beyond that margin around what was
    // painted the blur is transparent: only that area is blurred, treating
    // everything outside it as transparent, as it is.
    const int half = std::max(1, int(std::ceil(3.0 * double(radius))));
    const QRect area = painted.adjusted(-half, -half, half, half).intersected(strokes.rect());
    cv::Mat whole(strokes.height(), strokes.width(), CV_8UC4, strokes.bits(), size_t(strokes.bytesPerLine()));
    cv::Mat pixels = whole(cv::Rect(area.x(), area.y(), area.width(), area.height()));
    cv::GaussianBlur(pixels, pixels, cv::Size(2 * half + 1, 2 * half + 1), double(radius), double(radius),
                     cv::BORDER_CONSTANT | cv::BORDER_ISOLATED);
    return strokes;
}

QImage combine(const QImage& oldMask, const QImage& strokes, bool erase)
{
    if (erase) {
        return blend(oldMask, strokes, [](QRgb s, QRgb b) {
            const int sa = qAlpha(s), ba = qAlpha(b);
            auto channel = [&](int cs, int cb) {
                return std::min(255, mul255(cs, cb) + mul255(cs, 255 - ba) + mul255(cb, 255 - sa));
            };
            return qRgba(channel(qRed(s), qRed(b)), channel(qGreen(s), qGreen(b)), channel(qBlue(s), qBlue(b)),
                         sa + ba - mul255(sa, ba));
        });
    }
    return blend(oldMask, strokes, [](QRgb s, QRgb b) {
        const int keep = 255 - qAlpha(b);
        return qRgba(mul255(qRed(s), keep), mul255(qGreen(s), keep), mul255(qBlue(s), keep), mul255(qAlpha(s), keep));
    });
}

QImage subtract(const QImage& oldMask, const QImage& strokes)
{
    return blend(oldMask, strokes, [](QRgb s, QRgb b) {
        // A colour component never exceeds the alpha it is premultiplied by.
        const int a = std::max(0, qAlpha(s) - qAlpha(b));
        auto channel = [a](int cs, int cb) { return std::clamp(cs - cb, 0, a); };
        return qRgba(channel(qRed(s), qRed(b)), channel(qGreen(s), qGreen(b)), channel(qBlue(s), qBlue(b)), a);
    });
}

} // namespace mask_composition
