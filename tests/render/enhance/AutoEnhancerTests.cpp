// The automatic enhancement: what it proposes for generated pictures of
// known tones (flat, dark, balanced, blown out, grey, muted), the face
// balance it derives from skin (checked through the face-balance kernel
// itself), a real photograph with a face, and the installed provider
// driving the render core end to end.
#include "render/AutoEnhancer.h"
#include "render/KestruneCore.h"
#include "render/RenderContext.h"
#include "render/kernels/ColourSpace.h"
#include "render/kernels/FaceBalanceKernel.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"

#include "model/ImagePropertyOperations.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"

#include "support/TestEnvironment.h"

#include <QColor>
#include <QFile>
#include <QImage>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <random>

namespace {

const char* const facePhoto = "/usr/share/doc/opencv-doc/examples/data/messi5.jpg";

// A picture whose pixel at (x, y) has the encoded luma `tone(u, v, random)`
// (u, v in 0..1 across the picture) exactly, with a hue that turns across
// the picture and a colourfulness `saturation` (0 grey, 1 as colourful as
// the luma allows); fixed seed, so every run sees the same pixels.
QImage toned(int w, int h, const std::function<double(double, double, std::mt19937&)>& tone, double saturation)
{
    QImage image(w, h, QImage::Format_RGB32);
    std::mt19937 random(20261216);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double l = std::clamp(tone(double(x) / w, double(y) / h, random), 0.0, 1.0);
            const double a = 2.0 * std::numbers::pi * (double(x) / w + 0.25 * double(y) / h);
            double d[3] = {std::cos(a), std::cos(a - 2.0 * std::numbers::pi / 3), std::cos(a + 2.0 * std::numbers::pi / 3)};
            const double dl = 0.2126 * d[0] + 0.7152 * d[1] + 0.0722 * d[2];
            double largest = 0;
            for (double& c : d) {
                c -= dl; // no luma in the colour direction
                largest = std::max(largest, std::abs(c));
            }
            const double k = saturation * std::min(l, 1.0 - l) / largest;
            const auto channel = [&](int c) { return std::clamp(int(std::lround(255.0 * (l + k * d[c]))), 0, 255); };
            image.setPixel(x, y, qRgb(channel(0), channel(1), channel(2)));
        }
    }
    return image;
}

double uniform(std::mt19937& random) { return double(random()) / 4294967296.0; }

std::optional<AutoAdjustmentFilter> find(const QList<AutoAdjustmentFilter>& filters, const char* name)
{
    for (const AutoAdjustmentFilter& f : filters)
        if (f.name == QLatin1String(name))
            return f;
    return std::nullopt;
}

std::array<double, 5> curveOf(const AutoAdjustmentFilter& curve)
{
    std::array<double, 5> ys{};
    for (int i = 0; i < 5; ++i) {
        const QList<double> p = curve.parameters.value(QStringLiteral("inputPoint%1").arg(i)).value<QList<double>>();
        EXPECT_EQ(p.size(), 2);
        EXPECT_DOUBLE_EQ(p.value(0), 0.25 * i) << "point " << i;
        ys[size_t(i)] = p.value(1);
    }
    return ys;
}

enum class Curve { none, slight, moreContrast, brighter, darker };

struct ToneCase {
    const char* name;
    std::function<QImage()> make;
    Curve curve;
    bool highlights; // pulled back
    bool shadows;    // lifted
    bool vibrance;
};

TEST(AutoEnhancer, ProposesWhatThePictureNeeds)
{
    const ToneCase cases[] = {
        // Grey haze: tones between 0.35 and 0.65, colour present but weak.
        {"flat", [] { return toned(200, 150, [](double u, double v, auto&) { return 0.35 + 0.3 * (u + v) / 2; }, 0.12); },
         Curve::moreContrast, false, false, true},
        // Under-exposed: most of it near black, a fifth crushed.
        {"dark",
         [] { return toned(200, 150, [](double u, double, auto& r) { return u < 0.2 ? 0.01 : 0.3 * uniform(r) * u; }, 0.5); },
         Curve::brighter, false, true, false},
        // Tones spread around the middle, extremes rare, colour rich.
        {"balanced",
         [] { return toned(200, 150, [](double, double, auto& r) { return (uniform(r) + uniform(r)) / 2; }, 0.5); },
         Curve::slight, false, false, false},
        // Blown out: a sixth white, the rest light.
        {"bright",
         [] { return toned(200, 150, [](double u, double, auto& r) { return u > 0.83 ? 1.0 : 0.55 + 0.4 * uniform(r); }, 0.5); },
         Curve::darker, true, false, false},
        // No colour at all: nothing to make vivid.
        {"grey", [] { return toned(200, 150, [](double u, double, auto&) { return 0.35 + 0.3 * u; }, 0.0); },
         Curve::moreContrast, false, false, false},
        // One flat colour says nothing about tones.
        {"uniform", [] { return toned(64, 64, [](double, double, auto&) { return 0.5; }, 0.4); }, Curve::none, false,
         false, false},
    };
    for (const ToneCase& c : cases) {
        SCOPED_TRACE(c.name);
        AutoEnhancer enhancer([](const QImage&) { return QList<QRect>(); });
        const QList<AutoAdjustmentFilter> filters = enhancer.autoAdjustmentFilters(c.make(), false, false);
        EXPECT_FALSE(find(filters, "CIFaceBalance"));

        const auto curve = find(filters, "CIToneCurve");
        ASSERT_EQ(bool(curve), c.curve != Curve::none);
        if (curve) {
            const auto ys = curveOf(*curve);
            EXPECT_EQ(ys[0], 0.0);
            EXPECT_EQ(ys[4], 1.0);
            for (int i = 1; i < 5; ++i)
                EXPECT_GE(ys[size_t(i)], ys[size_t(i - 1)]) << "monotone";
            // Bounded: never steeper than the largest stretch with a full bend.
            EXPECT_LE(ys[3] - ys[1], 0.5 / 0.65 + 0.01);
            switch (c.curve) {
            case Curve::slight:
                for (int i = 0; i < 5; ++i)
                    EXPECT_NEAR(ys[size_t(i)], 0.25 * i, 0.04);
                break;
            case Curve::moreContrast:
                EXPECT_LT(ys[1], 0.2);
                EXPECT_GT(ys[3], 0.8);
                EXPECT_NEAR(ys[2], 0.5, 0.06);
                break;
            case Curve::brighter:
                EXPECT_GT(ys[2], 0.6);
                EXPECT_GT(ys[1], 0.3);
                break;
            case Curve::darker:
                EXPECT_LT(ys[2], 0.45);
                break;
            case Curve::none:
                break;
            }
        }

        const auto hs = find(filters, "CIHighlightShadowAdjust");
        EXPECT_EQ(bool(hs), c.highlights || c.shadows);
        if (hs) {
            const double highlight = hs->parameters.value("inputHighlightAmount").toDouble();
            const double shadow = hs->parameters.value("inputShadowAmount").toDouble();
            if (c.highlights) {
                EXPECT_LT(highlight, 0.9);
                EXPECT_GE(highlight, 0.5);
            } else {
                EXPECT_EQ(highlight, 1.0);
            }
            if (c.shadows) {
                EXPECT_GT(shadow, 0.1);
                EXPECT_LE(shadow, 0.5);
            } else {
                EXPECT_EQ(shadow, 0.0);
            }
        }

        const auto vibrance = find(filters, "CIVibrance");
        EXPECT_EQ(bool(vibrance), c.vibrance);
        if (vibrance) {
            const double amount = vibrance->parameters.value("inputAmount").toDouble();
            EXPECT_GT(amount, 0.1);
            EXPECT_LE(amount, 0.5);
        }
    }
}

TEST(AutoEnhancer, SamePixelsSameProposalsAndNothingForNoPicture)
{
    AutoEnhancer enhancer([](const QImage&) { return QList<QRect>(); });
    const QImage dark = toned(900, 600, [](double u, double, auto& r) { return 0.25 * uniform(r) * u; }, 0.1);
    const auto first = enhancer.autoAdjustmentFilters(dark, false, false);
    const auto second = enhancer.autoAdjustmentFilters(dark.copy(), true, true);
    ASSERT_EQ(first.size(), second.size());
    ASSERT_FALSE(first.isEmpty());
    for (qsizetype i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].name, second[i].name);
        EXPECT_EQ(first[i].parameters, second[i].parameters);
    }
    // Neither red-eye nor level corrections, whatever the flags.
    for (const auto& f : second)
        EXPECT_TRUE(f.name == "CIVibrance" || f.name == "CIToneCurve" || f.name == "CIHighlightShadowAdjust")
            << qPrintable(f.name);
    EXPECT_TRUE(enhancer.autoAdjustmentFilters(QImage(), false, false).isEmpty());
}

// ---- Face balance ---------------------------------------------------------

// The normalised YIQ chroma of a linear colour, as the kernel sees it.
struct Chroma {
    double i, q;
    double angleDegrees() const { return std::atan2(q, i) * 180.0 / std::numbers::pi; }
};

Chroma chromaOf(const float rgb[3])
{
    const double y = 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
    return {(0.596 * rgb[0] - 0.274 * rgb[1] - 0.322 * rgb[2]) / y, (0.211 * rgb[0] - 0.523 * rgb[1] + 0.312 * rgb[2]) / y};
}

// Runs one linear pixel through the face-balance kernel with the proposed inputs.
Chroma balanced(const AutoAdjustmentFilter& proposal, const float rgb[3])
{
    const QVariantMap& p = proposal.parameters;
    const KernelArguments args = {
        {QStringLiteral("inputImage"), KernelImage()},
        {QStringLiteral("inputOrigI"), float(p.value("inputOrigI").toDouble())},
        {QStringLiteral("inputOrigQ"), float(p.value("inputOrigQ").toDouble())},
        {QStringLiteral("inputStrength"), float(p.value("inputStrength").toDouble())},
        {QStringLiteral("inputWarmth"), float(p.value("inputWarmth").toDouble())},
    };
    const auto kernel = faceBalance::kernelEntry().prepare(args, QRect(0, 0, 1, 1));
    EXPECT_TRUE(kernel);
    const float in[4] = {rgb[0], rgb[1], rgb[2], 1.f};
    float out[4] = {};
    if (kernel)
        kernel->processRow(in, out, 1, 0);
    return chromaOf(out);
}

// A grey picture with one square "face" of the given sRGB skin colour,
// lightly textured so that it is not a single value.
QImage faceOn(QRgb skin, QRect* faceBox)
{
    QImage image(240, 180, QImage::Format_RGB32);
    image.fill(qRgb(120, 120, 120));
    *faceBox = QRect(80, 40, 80, 100);
    for (int y = faceBox->top(); y <= faceBox->bottom(); ++y)
        for (int x = faceBox->left(); x <= faceBox->right(); ++x) {
            const int d = (x + 2 * y) % 5 - 2;
            image.setPixel(x, y, qRgb(std::clamp(qRed(skin) + d, 0, 255), std::clamp(qGreen(skin) + d, 0, 255),
                                      std::clamp(qBlue(skin) + d, 0, 255)));
        }
    return image;
}

void linearOf(QRgb c, float rgb[3])
{
    const auto& decode = colour::decodeTable();
    rgb[0] = decode[qRed(c)];
    rgb[1] = decode[qGreen(c)];
    rgb[2] = decode[qBlue(c)];
}

struct SkinCase {
    const char* name;
    QRgb skin;
    bool proposed;
    bool corrected; // the cast is large enough to be reduced
};

TEST(AutoEnhancer, FaceBalanceBringsSkinBackIntoTheSkinBand)
{
    const SkinCase cases[] = {
        {"light skin", qRgb(224, 172, 145), true, false},
        {"dark skin", qRgb(141, 85, 36), true, false},
        {"pale skin", qRgb(255, 219, 196), true, false},
        {"green cast", qRgb(200, 180, 130), true, true},
        {"magenta cast", qRgb(230, 160, 160), true, true},
        {"blue paint", qRgb(60, 90, 200), false, false},
        {"grey", qRgb(150, 150, 150), false, false},
    };
    for (const SkinCase& c : cases) {
        SCOPED_TRACE(c.name);
        QRect box;
        const QImage image = faceOn(c.skin, &box);
        AutoEnhancer enhancer([box](const QImage&) { return QList<QRect>{box}; });
        const auto proposal = find(enhancer.autoAdjustmentFilters(image, false, false), "CIFaceBalance");
        ASSERT_EQ(bool(proposal), c.proposed);
        if (!proposal)
            continue;
        float rgb[3];
        linearOf(c.skin, rgb);
        const Chroma before = chromaOf(rgb), after = balanced(*proposal, rgb);
        const double shift = std::hypot(after.i - before.i, after.q - before.q);
        EXPECT_LE(shift, 0.08 + 1e-4);
        if (c.corrected) {
            EXPECT_GT(shift, 0.01);
            // Nearer the skin direction than before, and not past it.
            EXPECT_LT(std::abs(after.angleDegrees() - 2.0), std::abs(before.angleDegrees() - 2.0) - 1.0);
            EXPECT_EQ(std::signbit(after.angleDegrees() - 2.0), std::signbit(before.angleDegrees() - 2.0));
        } else {
            EXPECT_LT(shift, 1e-6) << "skin already in the band is left alone";
        }
    }
}

TEST(AutoEnhancer, NoFaceOrTooLittleSkinMeansNoFaceBalance)
{
    QRect box;
    const QImage image = faceOn(qRgb(180, 185, 120), &box);
    AutoEnhancer none([](const QImage&) { return QList<QRect>(); });
    EXPECT_FALSE(find(none.autoAdjustmentFilters(image, false, false), "CIFaceBalance"));
    AutoEnhancer tiny([](const QImage&) { return QList<QRect>{QRect(100, 60, 8, 8)}; });
    EXPECT_FALSE(find(tiny.autoAdjustmentFilters(image, false, false), "CIFaceBalance"));
    AutoEnhancer outside([](const QImage&) { return QList<QRect>{QRect(1000, 1000, 80, 80)}; });
    EXPECT_FALSE(find(outside.autoAdjustmentFilters(image, false, false), "CIFaceBalance"));
}

// Multiplies the green channel: a colour cast over the whole photograph.
QImage withGreenCast(const QImage& photo, double factor)
{
    QImage cast = photo.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < cast.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(cast.scanLine(y));
        for (int x = 0; x < cast.width(); ++x)
            row[x] = qRgb(qRed(row[x]), std::min(255, int(qGreen(row[x]) * factor)), qBlue(row[x]));
    }
    return cast;
}

class AutoEnhancerPhotoTest : public testing_support::ServicesTest {};

TEST_F(AutoEnhancerPhotoTest, FindsTheFaceOnARealPhotographAndCountersACast)
{
    if (!QFile::exists(QString::fromLatin1(facePhoto)))
        GTEST_SKIP() << facePhoto << " is missing: install Debian's opencv-doc package";
    const QImage photo(QString::fromLatin1(facePhoto));
    ASSERT_FALSE(photo.isNull());
    AutoEnhancer enhancer;
    const auto plain = find(enhancer.autoAdjustmentFilters(photo, false, false), "CIFaceBalance");
    ASSERT_TRUE(plain) << "no face balance: face cascades missing (opencv-data) or the face was not found";
    const auto green = find(enhancer.autoAdjustmentFilters(withGreenCast(photo, 1.15), false, false), "CIFaceBalance");
    ASSERT_TRUE(green);
    // The kernel's shift is target - orig at strength and warmth 0.5.
    const auto shift = [](const AutoAdjustmentFilter& f) {
        EXPECT_EQ(f.parameters.value("inputStrength").toDouble(), 0.5);
        EXPECT_EQ(f.parameters.value("inputWarmth").toDouble(), 0.5);
        return Chroma{faceBalance::targetI - f.parameters.value("inputOrigI").toDouble(),
                      faceBalance::targetQ - f.parameters.value("inputOrigQ").toDouble()};
    };
    const Chroma a = shift(*plain), b = shift(*green);
    EXPECT_LE(std::hypot(a.i, a.q), 0.08 + 1e-6);
    EXPECT_LE(std::hypot(b.i, b.q), 0.08 + 1e-6);
    // Green lowers Q: the correction raises it, and by more than for the photograph as taken.
    EXPECT_GT(b.q, 0.02);
    EXPECT_GT(b.q, a.q + 0.02);
}

// ---- End to end -----------------------------------------------------------

class AutoEnhancerCoreTest : public testing_support::ServicesTest {
protected:
    void TearDown() override { AutoEnhancementProvider::install(nullptr); }
};

double meanLuma(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (image.width() * image.height());
}

TEST_F(AutoEnhancerCoreTest, TheInstalledEnhancerBrightensADarkPhotoThroughTheRenderCore)
{
    EXPECT_EQ(AutoEnhancementProvider::installed(), nullptr);
    // As the program does at start-up.
    AutoEnhancementProvider::install(std::make_shared<AutoEnhancer>());
    ASSERT_NE(AutoEnhancementProvider::installed(), nullptr);

    KestruneCore core(KernelRegistry::shared());
    core.context = std::make_shared<RenderContext>();
    const QImage dark = toned(160, 120, [](double u, double, auto& r) { return u < 0.2 ? 0.01 : 0.3 * uniform(r) * u; }, 0.3);
    auto image = std::make_shared<OEImage>(dark);
    core.setImage(image);
    const QImage before = *core.renderImage(false, false);

    autoAdjustImageProperties(core, *AutoEnhancementProvider::installed());
    const OEImageProperties& ip = *image->ip;
    EXPECT_GT(ip.tonecurve_inputPoint2, 0.6f);
    EXPECT_GT(ip.shadows, 0.1f);
    EXPECT_EQ(ip.highlights, 1.f);
    const QImage after = *core.renderImage(false, false);
    EXPECT_GT(meanLuma(after), meanLuma(before) + 15);
}

} // namespace
