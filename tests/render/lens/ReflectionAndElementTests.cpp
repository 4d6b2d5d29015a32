// The water reflection and the element colour, reflection and shadow
// filters: argument lists, regions, and closed-form results on flat inputs.
#include "LensTestSupport.h"

#include "render/kernels/ColourSpace.h"
#include "render/kernels/ElementColorFilter.h"
#include "render/kernels/ElementReflectionFilter.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/ReflectionFilter.h"
#include "render/kernels/ShadowFilter.h"

#include "model/OEImage.h"
#include "model/RenderCoreInterface.h"
#include "support/TestEnvironment.h"

#include <QColor>

#include <cmath>

using namespace lens_test;

namespace {

// 8-bit sRGB of a linear value.
int encoded(float linear) { return int(std::lround(colour::linearToSrgb(std::clamp(linear, 0.f, 1.f)) * 255.f)); }
// Inverse of encoded(): expected colours are worked out in linear light from 8-bit inputs, then
// encoded again for comparison. The clamp in encoded() makes overbright results comparable, since
// a linear 1.16 becomes 255 just as a full channel does.
float linear(int value) { return colour::srgbToLinear(float(value) / 255.f); }

// Keeps the list order, so comparing the result with a literal list checks the number of arguments
// and their positions as well as their names.
QStringList names(const KernelArguments& a)
{
    QStringList n;
    for (const KernelArgument& x : a)
        n << x.name;
    return n;
}

// Minimal core whose base photograph a test can swap or clear through the public field. image()
// hands out whatever the field holds at that moment, so setting it to null stands for having no
// photograph.
class FakeCore : public RenderCoreInterface {
public:
    std::shared_ptr<OEImage> photo;
    std::shared_ptr<OEImage> image() const override { return photo; }
    QImage maskImage() const override { return {}; }
    void applyPreset(qint64) override {}
};

// Gives the code under test a shared core with a known photograph. The properties are attached in
// SetUp because a test writes through photo->ip, which must not be null.
class ReflectionTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        core.photo = std::make_shared<OEImage>(flat(4, 4, qRgb(1, 1, 1)));
        core.photo->ip = std::make_shared<OEImageProperties>();
        // The provider returns the address of a fixture member, so it must be cleared in TearDown,
        // before the fixture and its core are destroyed.
        RenderCoreInterface::setSharedProvider([this] { return &core; });
    }
    void TearDown() override { RenderCoreInterface::setSharedProvider({}); }
    FakeCore core;
};

} // namespace

TEST_F(ReflectionTest, ArgumentsInOrderAndTexturesFallBackToTheResources)
{
    ReflectionFilter filter(library());
    EXPECT_TRUE(filter.outputImage().isNull()) << "no input, no image";
    filter.inputImage = KernelImage::fromImage(flat(20, 10, qRgb(1, 2, 3)));
    // A reference into the filter, so the assignments below change the filter itself and must come
    // before outputImage() is called.
    OEImageProperties& ip = filter.ip;
    ip.reflectionHorizon = 0.4f;
    ip.reflectionFrame = 0.1f;
    ip.reflectionOverlayOpacity = 0.6f;
    ip.reflectionDisplacement = 0.7f;
    ip.reflectionBlendMode = 2;
    ip.reflectionID = 5;
    ip.reflectionWaveBoost = 1.5f;
    ip.reflectionStretch = 0.2f;
    ip.reflectionShiftY = -0.1f;
    ip.reflectionExposure = 1.3f;
    ip.reflectionGamma = 0.9f;
    ip.reflectionSaturation = 1.1f;
    filter.renderMode = ReflectionRenderMode::draft;
    const KernelImage out = filter.outputImage();
    ASSERT_FALSE(out.isNull());
    const KernelArguments& a = out.arguments();
    EXPECT_EQ(names(a), QStringList({"inputImage", "normalImage", "overlayImage", "ip.reflectionHorizon",
                                     "ip.reflectionFrame", "ip.reflectionOverlayOpacity", "ip.reflectionDisplacement",
                                     "ip.reflectionBlendMode", "ip.reflectionID", "ip.reflectionWaveBoost",
                                     "ip.reflectionStretch", "ip.reflectionShiftY", "ip.reflectionExposure",
                                     "ip.reflectionGamma", "ip.reflectionSaturation", "renderMode"}));
    // Arguments 0 to 2 are images, so these thirteen numbers line up with arguments 3 to 15. The
    // integer arguments are compared through number() too: blend mode 2, ID 5, and a final 2 for
    // the draft render mode.
    const float expected[] = {0.4f, 0.1f, 0.6f, 0.7f, 2.f, 5.f, 1.5f, 0.2f, -0.1f, 1.3f, 0.9f, 1.1f, 2.f};
    for (int i = 0; i < 13; ++i)
        EXPECT_FLOAT_EQ(a[3 + i].number(), expected[i]) << a[3 + i].name.toStdString();
    // number() compares an integer and a float alike, so the stored type is checked separately for
    // the blend mode (7), the ID (8) and the render mode (15).
    EXPECT_TRUE(std::holds_alternative<qint64>(a[7].value));
    EXPECT_TRUE(std::holds_alternative<qint64>(a[8].value));
    EXPECT_TRUE(std::holds_alternative<qint64>(a[15].value));
    // The fallback textures, kept in the fields; their regions are their whole extents.
    EXPECT_EQ(filter.normalImage.bitmap().size(), QSize(512, 512));
    EXPECT_EQ(filter.overlayImage.bitmap().size(), QSize(512, 512));
    // Asking for a 2 by 2 patch of output still requires the whole texture, for the normal image
    // (1) as for the overlay (2).
    EXPECT_EQ(out.regionOfInterest(1, QRect(3, 3, 2, 2)), QRect(0, 0, 512, 512));
    EXPECT_EQ(out.regionOfInterest(2, QRect(3, 3, 2, 2)), QRect(0, 0, 512, 512));
}

TEST_F(ReflectionTest, DocumentTextureNamesArePlainResourceNamesOnly)
{
    EXPECT_EQ(reflectionTexture("smoothNormal3.png").bitmap().size(), QSize(512, 512));
    EXPECT_EQ(reflectionTexture("oceanSurface5").bitmap().size(), QSize(512, 512)) << "without extension";
    // An empty name, names with a directory part, whether relative, absolute or climbing upwards,
    // and an unknown plain name must each give a null image.
    for (const char* name : {"", "../images/smoothNormal3.png", "/etc/passwd", "images/oceanSurface5.png",
                             "noSuchTexture.png"})
        EXPECT_TRUE(reflectionTexture(QString::fromLatin1(name)).isNull()) << name;
    // A refused name leaves the field empty and the filter falls back.
    ReflectionFilter filter(library());
    filter.inputImage = KernelImage::fromImage(flat(8, 8, qRgb(1, 2, 3)));
    filter.normalImage = reflectionTexture("../../secret.png");
    EXPECT_FALSE(filter.outputImage().isNull());
    // Holds only after outputImage() has run, because that call is what puts the fallback texture
    // into the empty field.
    EXPECT_EQ(filter.normalImage.bitmap().size(), QSize(512, 512));
}

TEST_F(ReflectionTest, TintPrePassOnlyWhenTemperatureOrTintIsSet)
{
    ReflectionFilter filter(library());
    filter.inputImage = KernelImage::fromImage(flat(20, 10, qRgb(1, 2, 3)));
    filter.overlayImage = KernelImage::fromImage(flat(8, 8, qRgb(100, 100, 100)));
    KernelImage out = filter.outputImage();
    // Argument 2 is the overlay. A null kernel means it is still a plain bitmap and no filter has
    // been chained in front of it.
    EXPECT_EQ(out.arguments()[2].image().kernel(), nullptr) << "the overlay as set";

    filter.ip.temperature = 1.f;
    // The temperature is set on the base photograph as well as on the filter's own properties, so
    // both places agree when the tint pass is built.
    core.photo->ip->temperature = 1.f;
    out = filter.outputImage();
    const KernelImage tinted = out.arguments()[2].image();
    ASSERT_NE(tinted.kernel(), nullptr);
    EXPECT_EQ(tinted.kernel()->name, "CITemperatureAndTint");
    EXPECT_EQ(tinted.arguments()[2].name, "inputTargetNeutral");
    EXPECT_EQ(tinted.arguments()[2].vector(), KernelVector(10000.f, 0.f));
    EXPECT_EQ(tinted.arguments()[1].vector(), KernelVector(6500.f, 0.f)) << "the neutral keeps its default";
    // The tinted texture is drawn and the reflection renders with it.
    filter.ip.reflectionHorizon = 0.5f;
    EXPECT_FALSE(renderReference(filter.outputImage()).isNull());

    // NaN counts as set; with no base photograph there is nothing to tint by.
    filter.ip.temperature = 0.f;
    // NaN compares unequal to zero, so a check against zero takes it as a set value. Temperature
    // goes back to zero first, which leaves the tint alone to request the pass.
    filter.ip.tint = std::nanf("");
    core.photo = nullptr;
    EXPECT_TRUE(filter.outputImage().isNull());
    filter.ip.tint = 0.f;
    EXPECT_FALSE(filter.outputImage().isNull()) << "untinted needs no base photograph";
}

// Both pictures are flat, so wherever ripples or mirroring make a sample land, the colour read is
// the same. What remains is the grading and the overlay mix, which the loop recomputes by hand.
TEST_F(ReflectionTest, FlatInputsGiveTheClosedFormWater)
{
    const int W = 40, H = 100;
    const QRgb sky = qRgb(200, 120, 60), water = qRgb(20, 80, 160);
    struct Row {
        const char* name;
        qint64 blendMode;
        float opacity, exposure, gamma, saturation;
    };
    // An overlay opacity of zero in the first three rows isolates the grading steps. The last
    // three leave the grading neutral and vary the blend mode instead.
    const Row rows[] = {
        {"mirror only", 0, 0.f, 1.f, 1.f, 1.f},
        {"exposure and gamma", 0, 0.f, 1.5f, 2.f, 1.f},
        {"grey", 0, 0.f, 1.f, 1.f, 0.f},
        {"normal overlay", 0, 0.8f, 1.f, 1.f, 1.f},
        {"multiply overlay", 1, 1.f, 1.f, 1.f, 1.f},
        {"screen overlay", 2, 1.f, 1.f, 1.f, 1.f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ReflectionFilter filter(library());
        filter.inputImage = KernelImage::fromImage(flat(W, H, sky));
        filter.overlayImage = KernelImage::fromImage(flat(16, 16, water));
        filter.ip.reflectionHorizon = 0.5f;
        filter.ip.reflectionOverlayOpacity = row.opacity;
        filter.ip.reflectionBlendMode = row.blendMode;
        filter.ip.reflectionExposure = row.exposure;
        filter.ip.reflectionGamma = row.gamma;
        filter.ip.reflectionSaturation = row.saturation;
        const QImage out = renderReference(filter.outputImage());
        ASSERT_EQ(out.size(), QSize(W, H));
        EXPECT_EQ(qAlpha(out.pixel(10, 20)), 0) << "clear above the water line";
        for (int y : {55, 75, 95}) {
            // Depth below the water line, taken at the pixel centre: a horizon of 0.5 on 100 rows
            // puts the line at row 50, so rows 55, 75 and 95 give 0.11, 0.51 and 0.91.
            const float t = (float(y) + 0.5f - 50.f) / 50.f;
            // The overlay covers a quarter of the colour at the line and three quarters at the
            // bottom edge, scaled by its opacity. With opacity 0.8, row 75 gives 0.8 * (0.25 +
            // 0.255) = 0.404.
            const float cover = row.opacity * (0.25f + 0.5f * t);
            float c[3] = {linear(qRed(sky)), linear(qGreen(sky)), linear(qBlue(sky))};
            const float o[3] = {linear(qRed(water)), linear(qGreen(water)), linear(qBlue(water))};
            // Exposure multiplies before the gamma exponent applies. For a linear 0.5 with
            // exposure 1.5 and gamma 2 that is the square root of 0.75, about 0.87; the other
            // order would give about 1.06.
            for (float& v : c)
                v = std::pow(v * row.exposure, 1.f / row.gamma);
            // Luma is taken after exposure and gamma, so a saturation of 0 turns the graded colour
            // grey, not the original one.
            const float luma = colour::lumaR * c[0] + colour::lumaG * c[1] + colour::lumaB * c[2];
            for (int k = 0; k < 3; ++k) {
                c[k] = luma + (c[k] - luma) * row.saturation;
                // Mode 1 multiplies, mode 2 screens, and any other value takes the overlay colour
                // itself. The blend reads the graded channel, so exposure, gamma and saturation
                // must already be applied.
                const float blended = row.blendMode == 1 ? c[k] * o[k]
                                      : row.blendMode == 2 ? c[k] + o[k] - c[k] * o[k]
                                                           : o[k];
                // Mixes towards the blended colour by the cover, so an opacity of zero leaves the
                // graded mirror colour unchanged.
                c[k] += (blended - c[k]) * cover;
            }
            const QRgb px = out.pixel(20, y);
            EXPECT_EQ(qAlpha(px), 255);
            // Compared in 8-bit sRGB levels, with two levels of slack for rounding on the way
            // through the renderer.
            EXPECT_NEAR(qRed(px), encoded(c[0]), 2) << "row " << y;
            EXPECT_NEAR(qGreen(px), encoded(c[1]), 2) << "row " << y;
            EXPECT_NEAR(qBlue(px), encoded(c[2]), 2) << "row " << y;
        }
    }
}

TEST_F(ReflectionTest, MirrorsThePictureAboutTheWaterLine)
{
    // Red above 0.3 of the height, green from there to the line at 0.5:
    // below the line green comes first, then red.
    QImage photo = flat(30, 100, qRgb(255, 0, 0));
    for (int y = 30; y < 100; ++y)
        for (int x = 0; x < 30; ++x)
            photo.setPixel(x, y, qRgb(0, 255, 0));
    ReflectionFilter filter(library());
    filter.inputImage = KernelImage::fromImage(photo);
    filter.overlayImage = KernelImage::fromImage(flat(4, 4, qRgb(0, 0, 0)));
    filter.ip.reflectionHorizon = 0.5f;
    // With the overlay at zero opacity and no displacement, a pixel shows the mirrored photograph
    // alone, so its colour tells which source row it came from.
    filter.ip.reflectionOverlayOpacity = 0.f;
    filter.ip.reflectionDisplacement = 0.f;
    const QImage out = renderReference(filter.outputImage());
    // Reflecting pixel centres about row 50, row 55 reads row 44, which is green, and row 85 reads
    // row 14, which is red.
    EXPECT_GT(qGreen(out.pixel(15, 55)), 250);
    EXPECT_GT(qRed(out.pixel(15, 85)), 250);
    // Ripples move the mirror image, but never above the water line.
    filter.ip.reflectionDisplacement = 1.f;
    filter.ip.reflectionWaveBoost = 3.f;
    const QImage rippled = renderReference(filter.outputImage());
    // Proves that the displacement took effect; otherwise the check of row 49, the last row above
    // the line, would say nothing about ripples.
    EXPECT_NE(rippled, out);
    for (int x = 0; x < 30; ++x)
        EXPECT_EQ(qAlpha(rippled.pixel(x, 49)), 0);
}

namespace {
// The element filters are tested without a fake core: this fixture registers no shared provider,
// unlike ReflectionTest.
class ElementTest : public testing_support::ServicesTest {};
}

TEST_F(ElementTest, ArgumentListsInOrder)
{
    const KernelImage input = KernelImage::fromImage(flat(6, 4, qRgb(9, 9, 9)));
    OEElementProperties ep;
    // Within each filter's argument list no two numbers are equal, so two swapped arguments cannot
    // pass unnoticed.
    ep.gamma = 1.1f, ep.saturation = 1.2f, ep.exposure = 0.3f, ep.brightness = 0.05f, ep.contrast = 1.4f;
    ep.hueShift = 0.25f, ep.bottomFade = 0.5f, ep.starFade = 0.6f, ep.starDust = 0.7f;
    ep.reflectionOpacity = 0.8f, ep.reflectionBlur = 0.9f, ep.reflectionNoise = 0.15f, ep.reflectionFade = 0.35f;
    ep.shadowOpacity = 0.45f, ep.shadowBlur = 0.55f, ep.shadowWarp = QPointF(0.3, 1.6);

    ElementColorFilter colour(library());
    ElementReflectionFilter reflection(library());
    ShadowFilter shadow(library());
    EXPECT_TRUE(colour.outputImage().isNull());
    EXPECT_TRUE(reflection.outputImage().isNull());
    EXPECT_TRUE(shadow.outputImage().isNull());
    colour.inputImage = reflection.inputImage = shadow.inputImage = input;
    colour.ep = reflection.ep = shadow.ep = ep;

    // The values start at argument 1, after the input image. The shadow row lists fewer values
    // than names because its last argument is a vector, which number() does not cover; it is
    // checked after the loop.
    struct Row {
        KernelImage out;
        QStringList names;
        std::vector<float> values;
    };
    const Row rows[] = {
        {colour.outputImage(),
         {"inputImage", "ep.gamma", "ep.saturation", "ep.exposure", "ep.brightness", "ep.contrast", "ep.hueShift",
          "ep.bottomFade", "ep.starFade", "ep.starDust"},
         {1.1f, 1.2f, 0.3f, 0.05f, 1.4f, 0.25f, 0.5f, 0.6f, 0.7f}},
        {reflection.outputImage(),
         {"inputImage", "ep.reflectionOpacity", "ep.reflectionBlur", "ep.reflectionNoise", "ep.reflectionFade"},
         {0.8f, 0.9f, 0.15f, 0.35f}},
        {shadow.outputImage(), {"inputImage", "ep.shadowOpacity", "ep.shadowBlur", "ep.shadowWarp"}, {0.45f, 0.55f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.names.last().toStdString());
        ASSERT_FALSE(row.out.isNull());
        EXPECT_EQ(names(row.out.arguments()), row.names);
        EXPECT_EQ(row.out.extent(), QRect(0, 0, 6, 4));
        for (size_t i = 0; i < row.values.size(); ++i)
            EXPECT_FLOAT_EQ(row.out.arguments()[qsizetype(i) + 1].number(), row.values[i]);
    }
    EXPECT_EQ(rows[2].out.arguments()[3].vector(), KernelVector(0.3f, 1.6f));
}

// Each row changes at most one property from its default and describes the effect as a function on
// the linear colour. The same base colour goes through that function and through the kernel, and
// the two must agree.
TEST_F(ElementTest, ElementColourOnFlatColour)
{
    const QRgb base = qRgb(90, 140, 200);
    struct Row {
        const char* name;
        std::function<void(OEElementProperties&)> set;
        // Changes the three channels in place. Values above 1 may be left as they are, since
        // encoded() clamps them: blue 200 is about 0.58 linear, doubles to 1.16 and is expected as
        // 255.
        std::function<void(float c[3])> expect; // linear in, linear out
    };
    const auto enc = [](float v) { return colour::linearToSrgb(v); };
    // Stops at zero before decoding, so an encoded value that an adjustment pushes below black is
    // treated as black.
    const auto dec = [](float v) { return colour::srgbToLinear(std::max(0.f, v)); };
    // Brightness, contrast and gamma work on sRGB-encoded values, while exposure, saturation and
    // hue work on linear ones. Contrast pivots on encoded 0.5: red 90 is 0.353, becomes (0.353 -
    // 0.5) * 1.5 + 0.5 = 0.279, and is expected near 71.
    const Row rows[] = {
        {"defaults", [](OEElementProperties&) {}, [](float*) {}},
        {"exposure one stop", [](OEElementProperties& e) { e.exposure = 1.f; },
         [](float* c) { for (int k = 0; k < 3; ++k) c[k] *= 2.f; }},
        {"brightness", [](OEElementProperties& e) { e.brightness = 0.1f; },
         [&](float* c) { for (int k = 0; k < 3; ++k) c[k] = dec(enc(c[k]) + 0.1f); }},
        {"contrast", [](OEElementProperties& e) { e.contrast = 1.5f; },
         [&](float* c) { for (int k = 0; k < 3; ++k) c[k] = dec((enc(c[k]) - 0.5f) * 1.5f + 0.5f); }},
        {"gamma", [](OEElementProperties& e) { e.gamma = 2.f; },
         [&](float* c) { for (int k = 0; k < 3; ++k) c[k] = dec(std::sqrt(enc(c[k]))); }},
        {"no saturation", [](OEElementProperties& e) { e.saturation = 0.f; },
         [](float* c) {
             const float l = colour::lumaR * c[0] + colour::lumaG * c[1] + colour::lumaB * c[2];
             c[0] = c[1] = c[2] = l;
         }},
        {"full hue turn", [](OEElementProperties& e) { e.hueShift = 1.f; }, [](float*) {}},
        {"third of a turn", [](OEElementProperties& e) { e.hueShift = 1.f / 3.f; },
         [](float* c) {
             // The copies are needed because the next line overwrites the channels it reads from.
             // A third of a turn moves red to green, green to blue and blue to red, so (90, 140,
             // 200) becomes (200, 90, 140).
             const float r = c[0], g = c[1], b = c[2];
             c[0] = b, c[1] = r, c[2] = g;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ElementColorFilter filter(library());
        filter.inputImage = KernelImage::fromImage(flat(5, 5, base));
        row.set(filter.ep);
        const KernelImage out = filter.outputImage();
        ASSERT_FALSE(out.isNull()) << "applied even at the defaults";
        const QImage drawn = renderReference(out);
        float c[3] = {linear(qRed(base)), linear(qGreen(base)), linear(qBlue(base))};
        row.expect(c);
        const QRgb px = drawn.pixel(2, 2);
        EXPECT_NEAR(qRed(px), encoded(c[0]), 2);
        EXPECT_NEAR(qGreen(px), encoded(c[1]), 2);
        EXPECT_NEAR(qBlue(px), encoded(c[2]), 2);
        EXPECT_EQ(qAlpha(px), 255);
    }
    // Bottom fade: the lowest half fades linearly to the bottom edge.
    ElementColorFilter filter(library());
    filter.inputImage = KernelImage::fromImage(flat(4, 100, base));
    filter.ep.bottomFade = 0.5f;
    const QImage faded = renderReference(filter.outputImage());
    for (int y : {10, 49, 60, 75, 99}) {
        // Height of the pixel centre from the top. Rows 10 and 49 clamp to full alpha; row 60
        // gives 0.395 / 0.5 = 0.79, alpha 201, and row 99 gives 0.01, alpha 3.
        const float v = (float(y) + 0.5f) / 100.f;
        EXPECT_NEAR(qAlpha(faded.pixel(1, y)), std::lround(255.f * std::clamp((1.f - v) / 0.5f, 0.f, 1.f)), 1) << y;
    }
}

TEST_F(ElementTest, ReflectionAndShadowOnFlatColour)
{
    const QRgb base = qRgb(200, 100, 50);
    for (float fade : {0.f, 0.5f}) {
        ElementReflectionFilter filter(library());
        filter.inputImage = KernelImage::fromImage(flat(30, 60, base));
        filter.ep.reflectionOpacity = 0.8f;
        filter.ep.reflectionFade = fade;
        const QImage out = renderReference(filter.outputImage());
        ASSERT_EQ(out.size(), QSize(30, 60));
        for (int y : {0, 20, 45, 59}) {
            // Strength falls from the top edge down, and the fade steepens the curve: 0 gives
            // exponent 1, 0.5 gives exponent 3. At row 45 the base is 0.242, so alpha is 49
            // without fade and 3 with it. The red expected for alpha 49 is 200 * 49 / 255, cut to
            // 38.
            const float k = 0.8f * std::pow(1.f - (float(y) + 0.5f) / 60.f, 1.f + 4.f * fade);
            const QRgb px = out.pixel(15, y);
            EXPECT_NEAR(qAlpha(px), std::lround(255.f * k), 1) << y;
            // 8-bit premultiplied: the sRGB value scaled by the alpha.
            EXPECT_NEAR(qRed(px), 200 * std::lround(255.f * k) / 255, 2) << y;
        }
    }
    // The mirror: a red top and a blue bottom swap places.
    QImage split = flat(10, 40, qRgb(255, 0, 0));
    for (int y = 20; y < 40; ++y)
        for (int x = 0; x < 10; ++x)
            split.setPixel(x, y, qRgb(0, 0, 255));
    ElementReflectionFilter mirror(library());
    mirror.inputImage = KernelImage::fromImage(split);
    mirror.ep.reflectionOpacity = 1.f;
    // Blur and noise are off so that the two colours cannot mix across the seam; the exact zeros
    // below depend on it.
    mirror.ep.reflectionBlur = 0.f;
    mirror.ep.reflectionNoise = 0.f;
    const QImage mirrored = renderReference(mirror.outputImage());
    EXPECT_GT(qBlue(mirrored.pixel(5, 2)), 200);
    EXPECT_EQ(qRed(mirrored.pixel(5, 2)), 0);
    // The flip makes row 2 show source row 37 and row 25 show row 14. Row 25 is only required to
    // be above zero, because the reflection has already lost much of its strength there.
    EXPECT_GT(qRed(mirrored.pixel(5, 25)), 0);
    EXPECT_EQ(qBlue(mirrored.pixel(5, 25)), 0);

    // A solid element casts a solid black shadow of the given opacity on the
    // ground in front of it, in a picture of the element's extent that spans
    // twice its size: the element stands in the upper middle quarter.
    ShadowFilter shadow(library());
    shadow.inputImage = KernelImage::fromImage(flat(24, 36, base));
    shadow.ep.shadowOpacity = 0.4f;
    shadow.ep.shadowBlur = 0.f;
    // The second number places the shadow's tip as a multiple of the element's drawn height. The
    // element is drawn at half size in rows 0 to 17, so the ground line is at row 18 and 1.5 puts
    // the tip at row 27.
    shadow.ep.shadowWarp = QPointF(0.5, 1.5);
    const QImage cast = renderReference(shadow.outputImage());
    ASSERT_EQ(cast.size(), QSize(24, 36));
    struct Spot {
        QPoint at;
        int alpha;
        const char* what;
    };
    // The drawn element spans columns 6 to 17, so column 7 is just inside the foot and column 2 is
    // outside. Solid shadow has alpha 0.4 * 255 = 102; row 30 lies past the tip at row 27.
    const Spot spots[] = {
        {{12, 22}, 102, "on the ground in front"},  {{7, 19}, 102, "at the foot's left end"},
        {{12, 10}, 0, "where the element stands"}, {{2, 22}, 0, "beside it"},
        {{12, 30}, 0, "beyond the tip"},
    };
    for (const Spot& s : spots) {
        EXPECT_NEAR(qAlpha(cast.pixel(s.at)), s.alpha, 1) << s.what;
        // The OR of the three channels is zero only when each of them is zero, so one comparison
        // checks for pure black.
        EXPECT_EQ(qRed(cast.pixel(s.at)) | qGreen(cast.pixel(s.at)) | qBlue(cast.pixel(s.at)), 0) << s.what;
    }
    // A transparent element casts nothing.
    shadow.inputImage = KernelImage::fromImage(flat(24, 36, qRgba(0, 0, 0, 0)));
    const QImage none = renderReference(shadow.outputImage());
    EXPECT_EQ(qAlpha(none.pixel(12, 22)), 0);
}

TEST_F(ElementTest, ShadowTakesTheElementShapeAndFollowsTheWarp)
{
    // A post two thirds of the element's height, in the middle of a
    // transparent element, standing on the bottom edge. In the shadow's
    // picture the ground line is row 30 and the post's foot columns 29 and 30.
    QImage post = flat(60, 60, qRgba(0, 0, 0, 0));
    // The post fills rows 20 to 59 and columns 27 to 32. At half size and shifted right by 15 it
    // covers 28.5 to 31.5, which is why just columns 29 and 30 are fully covered.
    for (int y = 20; y < 60; ++y)
        for (int x = 27; x < 33; ++x)
            post.setPixel(x, y, qRgba(255, 255, 255, 255));
    ShadowFilter shadow(library());
    shadow.inputImage = KernelImage::fromImage(post);
    shadow.ep.shadowOpacity = 1.f;
    shadow.ep.shadowBlur = 0.f;
    struct Spot {
        QPoint at;
        int alpha;
        const char* what;
    };
    struct Case {
        QPointF warp;
        std::vector<Spot> spots;
    };
    // The ground line is row 30, and the tip lies at 30 times the second warp number. For 2.0 that
    // is row 60, and a post of two thirds the height reaches row 50, between the spots at 48 and
    // 52. For 0.5 the tip is at row 15 and the post's shadow ends at row 20. Moving the first
    // number from 0.5 to 1.0 shifts the tip 15 columns, so at row 48, 0.6 of the way, the shadow
    // has moved 9 columns, to 39.
    const Case cases[] = {
        // The top's shadow falls a full height under the foot: the post's
        // shadow is two thirds of that long, and only as wide as the post.
        {{0.5, 2.0},
         {{{30, 31}, 255, "at the foot"},
          {{30, 48}, 255, "near the top's shadow"},
          {{30, 52}, 0, "past the top's shadow"},
          {{25, 40}, 0, "beside the post"},
          {{30, 20}, 0, "where the post stands"},
          {{30, 10}, 0, "above the post"}}},
        // Under 1 the shadow rises behind the post.
        {{0.5, 0.5}, {{{30, 25}, 255, "behind"}, {{30, 18}, 0, "past the top"}, {{30, 35}, 0, "in front"}}},
        // The tip moved right: the foot stays, the top leans over.
        {{1.0, 2.0},
         {{{30, 31}, 255, "the foot stays"}, {{30, 48}, 0, "the top leans away"}, {{39, 48}, 255, "to the right"}}},
        // The tip on the ground line: no shadow at all.
        {{0.5, 1.0}, {{{30, 30}, 0, "flat"}, {{30, 40}, 0, "flat"}, {{30, 25}, 0, "flat"}}},
    };
    for (const Case& c : cases) {
        // One filter serves all the cases, so the warp must be set before outputImage() is asked
        // for a new picture.
        shadow.ep.shadowWarp = c.warp;
        const QImage out = renderReference(shadow.outputImage());
        for (const Spot& s : c.spots)
            EXPECT_NEAR(qAlpha(out.pixel(s.at)), s.alpha, 1)
                << s.what << " at " << s.at.x() << "," << s.at.y() << ", warp " << c.warp.x() << "," << c.warp.y();
    }
    // A short shadow still takes the thin post: squeezed five times, it is
    // as dark as the post is wide, not a sparse sample of it.
    shadow.ep.shadowWarp = QPointF(0.5, 1.2);
    // The tip is now at row 36, so the post's shadow takes up only rows 30 to 33: row 32 is inside
    // it and row 40 well past it.
    const QImage shortCast = renderReference(shadow.outputImage());
    EXPECT_NEAR(qAlpha(shortCast.pixel(30, 32)), 255, 1);
    EXPECT_EQ(qAlpha(shortCast.pixel(30, 40)), 0);
    // Blur softens its edges.
    shadow.ep.shadowWarp = QPointF(0.5, 2.0);
    shadow.ep.shadowBlur = 0.5f;
    const QImage soft = renderReference(shadow.outputImage());
    // Column 26 lies outside the sharp shadow, which starts at 28.5, so alpha there can come only
    // from the blur. The centre loses some in exchange and drops below 255.
    EXPECT_GT(qAlpha(soft.pixel(26, 40)), 0);
    EXPECT_LT(qAlpha(soft.pixel(30, 40)), 255);
}
