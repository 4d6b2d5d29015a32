#include "render/AutoEnhancer.h"

#include "render/kernels/ColourSpace.h"
#include "render/kernels/FaceBalanceKernel.h"

#include "platform/vision/CascadeFaceDetector.h"

#include <QImage>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Tone curve. Percentiles of the encoded luma; the black point never above
// blackLimit and the white point never below whiteLimit, so the stretch stays
// under about 1.5x however flat the picture. A picture whose luma spans less
// than minimumSpread (one flat colour) says nothing about its tones.
constexpr double lowPercentile = 0.005;
constexpr double highPercentile = 0.995;
constexpr float blackLimit = 0.15f;
constexpr float whiteLimit = 0.8f;
constexpr float minimumSpread = 0.02f;
// The median after the stretch may sit this far from 0.5 untouched; beyond
// it the middle of the curve moves by half the excess, at most maximumBend.
constexpr float midToneTolerance = 0.1f;
constexpr float maximumBend = 0.1f;
// A curve closer than this to the diagonal is not worth proposing.
constexpr float curveEpsilon = 0.01f;

// Highlights and shadows: luma at or above clippedLuma counts as clipped, at
// or below crushedLuma as crushed. Beyond shareThreshold of the picture the
// amount grows from baseAmount to baseAmount + extraAmount at fullShare.
constexpr float clippedLuma = 0.95f;
constexpr float crushedLuma = 0.04f;
constexpr float shareThreshold = 0.02f;
constexpr float fullShare = 0.2f;
constexpr float baseAmount = 0.15f;
constexpr float extraAmount = 0.35f;

// Vibrance: the mean saturation of the mid-tones. Below mutedSaturation the
// colour counts as muted (fully at vividFloor); a picture with less than
// greyCeiling has no colour to bring out (black and white photographs).
constexpr float mutedSaturation = 0.25f;
constexpr float vividFloor = 0.08f;
constexpr float greyFloor = 0.02f;
constexpr float greyCeiling = 0.06f;
constexpr float maximumVibrance = 0.5f;
constexpr float minimumVibrance = 0.05f;

// Face balance, in the face-balance kernel's space: YIQ chroma divided by
// luma, in linear light. Skin of every complexion lies close to one
// direction of that plane (skinAngle, within about 8 degrees); a face whose
// skin leaves that band by more has a colour cast, of which most
// (castShare) is removed, the shift capped at maximumShift.
constexpr double skinAngle = 2.0 * std::numbers::pi / 180.0;
constexpr double skinTolerance = 8.0 * std::numbers::pi / 180.0;
constexpr double notSkinAngle = 45.0 * std::numbers::pi / 180.0;
constexpr double minimumSkinChroma = 0.1;
constexpr double castShare = 0.8;
constexpr double maximumShift = 0.08;
constexpr int minimumSkinSamples = 30;

float lumaOf(const uchar* px)
{
    return (0.2126f * px[0] + 0.7152f * px[1] + 0.0722f * px[2]) / 255.f;
}

QImage reducedCopy(const QImage& image)
{
    QImage copy = image;
    if (std::max(image.width(), image.height()) > AutoEnhancer::analysisSide)
        copy = image.scaled(AutoEnhancer::analysisSide, AutoEnhancer::analysisSide, Qt::KeepAspectRatio,
                            Qt::SmoothTransformation);
    return copy.convertToFormat(QImage::Format_RGBA8888);
}

// Pixels at least half opaque take part; transparent areas have no tone.
bool counts(const uchar* px) { return px[3] >= 128; }

struct ToneStatistics {
    qint64 count = 0;
    float low = 0.f, median = 0.f, high = 0.f;
    float clippedShare = 0.f, crushedShare = 0.f;
    // Mean HSV saturation of pixels of mid-tone luma; -1 when there are none.
    float midToneSaturation = -1.f;
};

ToneStatistics toneStatistics(const QImage& rgba)
{
    constexpr int bins = 1024;
    std::vector<qint64> histogram(bins, 0);
    ToneStatistics s;
    qint64 clipped = 0, crushed = 0, midTones = 0;
    double saturationSum = 0.0;
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
            const uchar* px = row + 4 * x;
            if (!counts(px))
                continue;
            const float luma = lumaOf(px);
            ++histogram[std::clamp(int(luma * bins), 0, bins - 1)];
            ++s.count;
            clipped += luma >= clippedLuma;
            crushed += luma <= crushedLuma;
            if (luma >= 0.1f && luma <= 0.9f) {
                const int hi = std::max({px[0], px[1], px[2]}), lo = std::min({px[0], px[1], px[2]});
                saturationSum += hi > 0 ? double(hi - lo) / hi : 0.0;
                ++midTones;
            }
        }
    }
    if (s.count == 0)
        return s;
    const auto percentile = [&](double p) {
        const double wanted = p * double(s.count);
        qint64 seen = 0;
        for (int b = 0; b < bins; ++b) {
            seen += histogram[size_t(b)];
            if (double(seen) >= wanted)
                return (float(b) + 0.5f) / bins;
        }
        return 1.f;
    };
    s.low = percentile(lowPercentile);
    s.median = percentile(0.5);
    s.high = percentile(highPercentile);
    s.clippedShare = float(double(clipped) / double(s.count));
    s.crushedShare = float(double(crushed) / double(s.count));
    if (midTones > 0)
        s.midToneSaturation = float(saturationSum / double(midTones));
    return s;
}

// The y values of the curve at x = 0, 0.25, 0.5, 0.75, 1: a levels stretch
// between the black and white points, then a bend of the middle that keeps
// both ends and stays monotone (|bend| < 0.25).
std::optional<std::array<float, 5>> toneCurve(const ToneStatistics& s)
{
    if (s.count == 0 || s.high - s.low < minimumSpread)
        return std::nullopt;
    const float black = std::min(s.low, blackLimit);
    const float white = std::max(s.high, whiteLimit);
    const auto levels = [&](float x) { return std::clamp((x - black) / (white - black), 0.f, 1.f); };
    const float deviation = 0.5f - levels(s.median);
    float bend = 0.f;
    if (std::abs(deviation) > midToneTolerance)
        bend = std::clamp(0.5f * (deviation - std::copysign(midToneTolerance, deviation)), -maximumBend, maximumBend);
    std::array<float, 5> ys{};
    float largest = 0.f;
    for (int i = 0; i < 5; ++i) {
        const float x = 0.25f * float(i);
        const float f = levels(x);
        ys[size_t(i)] = f + bend * 4.f * f * (1.f - f);
        largest = std::max(largest, std::abs(ys[size_t(i)] - x));
    }
    if (largest < curveEpsilon)
        return std::nullopt;
    return ys;
}

// The amount for a share of clipped or crushed pixels; none below the threshold.
std::optional<float> recoveryAmount(float share)
{
    if (share <= shareThreshold)
        return std::nullopt;
    const float t = std::clamp((share - shareThreshold) / (fullShare - shareThreshold), 0.f, 1.f);
    return baseAmount + extraAmount * t;
}

std::optional<float> vibranceAmount(const ToneStatistics& s)
{
    if (s.midToneSaturation < 0.f)
        return std::nullopt;
    const float muted = std::clamp((mutedSaturation - s.midToneSaturation) / (mutedSaturation - vividFloor), 0.f, 1.f);
    const float coloured = std::clamp((s.midToneSaturation - greyFloor) / (greyCeiling - greyFloor), 0.f, 1.f);
    const float amount = maximumVibrance * muted * coloured;
    if (amount < minimumVibrance)
        return std::nullopt;
    return amount;
}

struct FaceBalance {
    double origI = 0.0, origQ = 0.0;
};

double median(std::vector<double>& values)
{
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The skin of a face's centre (cheeks, nose and mouth; hair, eyes and
// background mostly left out), as the median normalised chroma in linear
// light; none when too little of it is lit well enough to judge.
std::optional<std::pair<double, double>> skinChroma(const QImage& rgba, const QRect& face)
{
    const auto& decode = colour::decodeTable();
    std::vector<double> is, qs;
    const QRect patch = QRect(face.x() + face.width() / 4, face.y() + face.height() * 35 / 100, face.width() / 2,
                              face.height() * 45 / 100)
                            .intersected(rgba.rect());
    for (int y = patch.top(); y <= patch.bottom(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = patch.left(); x <= patch.right(); ++x) {
            const uchar* px = row + 4 * x;
            if (!counts(px))
                continue;
            const float luma = lumaOf(px);
            if (luma < 0.15f || luma > 0.95f)
                continue;
            const double r = decode[px[0]], g = decode[px[1]], b = decode[px[2]];
            const double yl = 0.299 * r + 0.587 * g + 0.114 * b;
            if (yl <= 0.0)
                continue;
            is.push_back((0.596 * r - 0.274 * g - 0.322 * b) / yl);
            qs.push_back((0.211 * r - 0.523 * g + 0.312 * b) / yl);
        }
    }
    if (int(is.size()) < minimumSkinSamples)
        return std::nullopt;
    return std::pair{median(is), median(qs)};
}

// True for a chroma that skin under some colour cast can have; a false
// detection on a wall or shirt, or a painted face, gives none of it.
bool skinLike(double i, double q)
{
    const double off = std::remainder(std::atan2(q, i) - skinAngle, 2.0 * std::numbers::pi);
    return std::hypot(i, q) >= minimumSkinChroma && std::abs(off) <= notSkinAngle;
}

// The face balance for the largest face whose centre looks like skin. The
// proposal reports the skin's cast about the kernel's target tone, so that
// the kernel, moving the "measured" tone onto its target, removes exactly
// the part of the cast chosen here.
std::optional<FaceBalance> skinBalance(const QImage& rgba, const QList<QRect>& faces)
{
    std::optional<std::pair<double, double>> skin;
    qint64 largest = 0;
    for (const QRect& face : faces) {
        const auto chroma = skinChroma(rgba, face);
        const qint64 area = qint64(face.width()) * face.height();
        if (chroma && skinLike(chroma->first, chroma->second) && area > largest) {
            skin = chroma;
            largest = area;
        }
    }
    if (!skin)
        return std::nullopt;
    const auto [i, q] = *skin;
    const double chroma = std::hypot(i, q);
    const double off = std::remainder(std::atan2(q, i) - skinAngle, 2.0 * std::numbers::pi);
    const double excess = std::copysign(std::max(0.0, std::abs(off) - skinTolerance), off);
    const double corrected = std::atan2(q, i) - castShare * excess;
    double dI = chroma * std::cos(corrected) - i, dQ = chroma * std::sin(corrected) - q;
    const double shift = std::hypot(dI, dQ);
    if (shift > maximumShift) {
        dI *= maximumShift / shift;
        dQ *= maximumShift / shift;
    }
    // Strength 0.5 and warmth 0.5 make the kernel's shift target - orig.
    return FaceBalance{faceBalance::targetI - dI, faceBalance::targetQ - dQ};
}

QVariant point(double x, double y) { return QVariant::fromValue(QList<double>{x, y}); }

} // namespace

AutoEnhancer::AutoEnhancer() = default;

AutoEnhancer::AutoEnhancer(FaceFinder findFaces) : findFaces_(std::move(findFaces)) {}

AutoEnhancer::~AutoEnhancer() = default;

QList<QRect> AutoEnhancer::faces(const QImage& image)
{
    if (findFaces_)
        return findFaces_(image);
    if (!detector_)
        detector_ = std::make_unique<CascadeFaceDetector>();
    QList<QRect> boxes;
    for (const DetectedFace& face : detector_->detect(image))
        boxes.append(face.box);
    return boxes;
}

QList<AutoAdjustmentFilter> AutoEnhancer::autoAdjustmentFilters(const QImage& image, bool, bool)
{
    QList<AutoAdjustmentFilter> filters;
    if (image.isNull())
        return filters;
    const QImage rgba = reducedCopy(image);
    const ToneStatistics tones = toneStatistics(rgba);

    if (const auto balance = skinBalance(rgba, faces(rgba))) {
        filters.append({QStringLiteral("CIFaceBalance"),
                        {{QStringLiteral("inputOrigI"), balance->origI},
                         {QStringLiteral("inputOrigQ"), balance->origQ},
                         {QStringLiteral("inputStrength"), 0.5},
                         {QStringLiteral("inputWarmth"), 0.5}}});
    }
    if (const auto amount = vibranceAmount(tones))
        filters.append({QStringLiteral("CIVibrance"), {{QStringLiteral("inputAmount"), double(*amount)}}});
    if (const auto ys = toneCurve(tones)) {
        QVariantMap points;
        for (int i = 0; i < 5; ++i)
            points.insert(QStringLiteral("inputPoint%1").arg(i), point(0.25 * i, double((*ys)[size_t(i)])));
        filters.append({QStringLiteral("CIToneCurve"), points});
    }
    const auto highlights = recoveryAmount(tones.clippedShare);
    const auto shadows = recoveryAmount(tones.crushedShare);
    if (highlights || shadows) {
        filters.append({QStringLiteral("CIHighlightShadowAdjust"),
                        {{QStringLiteral("inputHighlightAmount"), highlights ? 1.0 - double(*highlights) : 1.0},
                         {QStringLiteral("inputShadowAmount"), shadows ? double(*shadows) : 0.0}}});
    }
    return filters;
}
