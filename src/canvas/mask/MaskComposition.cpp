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
        for (int x = 0; x < covered; ++x)
            r[x] = pixel(s[x], b[x]);
        for (int x = covered; x < w; ++x)
            r[x] = pixel(0u, b[x]);
    }
    return out;
}

} // namespace

QImage blurStrokes(const QImage& strokesIn, float radius)
{
    if (strokesIn.isNull() || !(radius > 0))
        return strokesIn;
    QImage strokes = premultiplied(strokesIn).copy();
    cv::Mat pixels(strokes.height(), strokes.width(), CV_8UC4, strokes.bits(), size_t(strokes.bytesPerLine()));
    const int half = std::max(1, int(std::ceil(3.0 * double(radius))));
    cv::GaussianBlur(pixels, pixels, cv::Size(2 * half + 1, 2 * half + 1), double(radius), double(radius),
                     cv::BORDER_CONSTANT);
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
