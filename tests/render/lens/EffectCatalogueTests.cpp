// The effect filter catalogue: every class constructs with its kernel, its
// defaults and its texture images, publishes the fields it should, and
// every kernel function of the catalogue draws a small picture.
#include "LensTestSupport.h"

#include "render/kernels/BlurEffects.h"
#include "render/kernels/DisplacementEffects.h"
#include "render/kernels/FaceEffects.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/LensKernels.h"
#include "render/kernels/StylizeEffects.h"

#include "platform/Services.h"
#include "platform/resources/Resources.h"
#include "support/TestEnvironment.h"

#include <memory>

using namespace lens_test;

namespace {

class EffectCatalogueTest : public testing_support::ServicesTest {};

struct ClassRow {
    const char* name;
    const char* kernel;
    std::function<std::unique_ptr<EffectFilter>()> make;
    QStringList published;
};

QImage resource(const char* name)
{
    return platform::Services::current().resources().image(QString::fromLatin1(name));
}

} // namespace

TEST_F(EffectCatalogueTest, EveryClassConstructsOnItsKernel)
{
    const KernelRegistry& lib = library();
    const auto make = [&lib](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        return [&lib]() -> std::unique_ptr<EffectFilter> { return std::make_unique<T>(lib); };
    };
    const QStringList radiusAngle = {"inputAngle", "inputRadius"};
    const QStringList stripe = {"eyeStripe"};
    const QStringList displacement = {"eyeStripe", "intensity", "offsetX"};
    const ClassRow rows[] = {
        {"RadialBlur", "RadialBlur", make((RadialBlur*)nullptr), radiusAngle},
        {"EdgeBlurFilter", "EdgeBlurFilter", make((EdgeBlurFilter*)nullptr), {}},
        {"FaceMelt", "LensFilter", make((FaceMelt*)nullptr), {}},
        {"PixelSort", "pixelSort", make((PixelSort*)nullptr), {}},
        {"EdgeGlow", "EdgeGlow", make((EdgeGlow*)nullptr), {}},
        {"EyePixelSort", "EyePixelSort", make((EyePixelSort*)nullptr), {}},
        {"EyeBulge", "EyeBulge", make((EyeBulge*)nullptr), {}},
        {"MeshFilter", "MeshFilter", make((MeshFilter*)nullptr), {}},
        {"PrismBlur", "PrismBlur", make((PrismBlur*)nullptr), {"inputAngle"}},
        {"DisplacementSplit", "DisplacementSplit", make((DisplacementSplit*)nullptr), displacement},
        {"SpinBlur", "SpinBlur", make((SpinBlur*)nullptr), radiusAngle},
        {"BloomTV", "BloomTV", make((BloomTV*)nullptr), stripe},
        {"DisplacementLines", "DisplacementLines", make((DisplacementLines*)nullptr),
         {"direction", "eyeStripe", "intensity", "offsetX"}},
        {"ColorNoise", "ColorNoise", make((ColorNoise*)nullptr), stripe},
        {"MouthBarf", "MouthBarf", make((MouthBarf*)nullptr), {}},
        {"EyeShift", "EyeShift", make((EyeShift*)nullptr), stripe},
        {"Glitch1", "Glitch1", make((Glitch1*)nullptr), {}},
        {"Dither", "DitherDots", make((Dither*)nullptr), stripe},
        {"Displacement", "Displacement", make((Displacement*)nullptr), displacement},
        {"EyeClamp", "EyeClamp", make((EyeClamp*)nullptr), {}},
        {"EyeTexture", "EyeTexture", make((EyeTexture*)nullptr), {}},
        {"ColorOverlay", "ColorOverlay", make((ColorOverlay*)nullptr), stripe},
        {"MotionBlur", "MotionBlur", make((MotionBlur*)nullptr), radiusAngle},
        {"EyeBarf", "EyeBarf", make((EyeBarf*)nullptr), {}},
    };
    ASSERT_EQ(std::size(rows), 24u);
    for (const ClassRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<EffectFilter> filter = row.make();
        ASSERT_TRUE(filter->kernel);
        EXPECT_EQ(filter->kernel->name, QString::fromLatin1(row.kernel));
        EXPECT_TRUE(filter->inputImage.isNull());
        QStringList keys = filter->publishedKeys();
        keys.sort();
        EXPECT_EQ(keys, row.published);
    }
}

TEST_F(EffectCatalogueTest, DefaultsAndTextureImages)
{
    const KernelRegistry& lib = library();
    for (auto filter : std::initializer_list<std::shared_ptr<EffectFilter>>{
             std::make_shared<SpinBlur>(lib), std::make_shared<RadialBlur>(lib), std::make_shared<MotionBlur>(lib)}) {
        EXPECT_EQ(filter->valueForKey("inputRadius"), 100.0);
        EXPECT_TRUE(filter->setValueForKey("inputRadius", 42.5));
        EXPECT_EQ(filter->valueForKey("inputRadius"), 42.5);
        EXPECT_FALSE(filter->setValueForKey("inputImage", 1.0)) << "only published fields";
        EXPECT_FALSE(filter->valueForKey("ip").has_value());
    }

    const DisplacementLines lines(lib);
    EXPECT_EQ(lines.direction, 2.f);
    EXPECT_EQ(lines.displacementImage.bitmap(), resource("linesHorizontal2.png"));
    EXPECT_EQ(lines.eyeMask.bitmap(), resource("blankMask.png"));
    EXPECT_EQ(lines.intensity, 1.f);

    const FaceMelt melt(lib);
    EXPECT_EQ(melt.depthImage.bitmap(), resource("faceMeltMask.png"));
    EXPECT_TRUE(melt.focusImage.isNull());
    const EdgeBlurFilter edge(lib);
    EXPECT_EQ(edge.focusImage.bitmap(), resource("blankMask.png"));
    EXPECT_FALSE(edge.hasFocusImage);

    const DisplacementSplit split(lib);
    const Displacement displacement(lib);
    EXPECT_EQ(split.useMask, 0.f);
    EXPECT_EQ(split.intensity, 0.1f);
    EXPECT_EQ(displacement.useMask, 0.f);
    EXPECT_EQ(displacement.intensity, 0.1f);
    EXPECT_EQ(displacement.displacementImage.bitmap(), resource("offsetStripes.jpg"));
    ASSERT_TRUE(displacement.kernelBlur);
    EXPECT_EQ(displacement.kernelBlur->name, "DisplacementBlur");
    EXPECT_EQ(EdgeGlow(lib).useMask, 1.f);
    const PrismBlur prism(lib);
    EXPECT_EQ(prism.useMask, 1.f);
    EXPECT_EQ(prism.face, QRectF(0.5, 0.5, 0.2, 0.2));

    const EyeTexture eyes(lib);
    EXPECT_EQ(eyes.eyeImageL.bitmap(), resource("glowPurple.png"));
    EXPECT_EQ(eyes.eyeImageR.bitmap(), resource("glowPurple.png"));
    EXPECT_NE(eyes.eyeImageL.bitmap().cacheKey(), eyes.eyeImageR.bitmap().cacheKey()) << "two separate images";
    EXPECT_EQ(eyes.eyeScale, 1.f);
    EXPECT_EQ(eyes.eyeAlpha, 1.f);
    EXPECT_EQ(MouthBarf(lib).barfTexture.bitmap(), resource("rainbowGlitch.png"));
    EXPECT_EQ(EyeShift(lib).eyeShiftMask.bitmap(), resource("tornPaper1.png"));
    EXPECT_EQ(ColorOverlay(lib).overlayImage.bitmap(), resource("hotColdColors.png"));
    EXPECT_EQ(EyePixelSort(lib).eyeMask.bitmap(), resource("blankMask.png"));
}

TEST_F(EffectCatalogueTest, ConstructionStopsWithoutItsKernel)
{
    // A library without "DisplacementBlur": Displacement finds its first
    // kernel, then stops on the second.
    KernelRegistry partial;
    registerEffectKernels(partial);
    KernelRegistry without;
    for (const QString& name : partial.names())
        if (name != "DisplacementBlur")
            without.add(*partial.find(name));
    EXPECT_DEATH({ Displacement d(without); }, "DisplacementBlur");
}

TEST_F(EffectCatalogueTest, EveryKernelDrawsASmallPicture)
{
    const QImage photo = [] {
        QImage p(48, 32, QImage::Format_RGB32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x)
                p.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 13 + y * 29 + 80) % 256, (x * 7 + y * 53) % 256));
        return p;
    }();
    const KernelImage input = KernelImage::fromImage(photo);
    const auto image = [](const char* name) { return KernelImage::fromImage(resource(name)); };
    const KernelVector left(0.35f, 0.4f), right(0.65f, 0.4f), centre(0.5f, 0.5f);
    struct Row {
        const char* kernel;
        KernelArguments arguments; // after the input
    };
    const Row rows[] = {
        {"RadialBlur", {{"inputRadius", 20.f}, {"centre", centre}}},
        {"SpinBlur", {{"inputRadius", 20.f}, {"centre", centre}}},
        {"MotionBlur", {{"inputRadius", 10.f}, {"inputAngle", 0.5f}}},
        {"PrismBlur", {{"inputRadius", 10.f}, {"inputAngle", 0.f}}},
        {"EdgeBlurFilter", {{"blurIntensity", 2.f}}},
        {"Displacement", {{"displacementImage", image("offsetStripes.jpg")}, {"intensity", 0.2f}, {"offsetX", 0.f}}},
        {"DisplacementBlur", {{"displacementImage", image("offsetStripes.jpg")}, {"intensity", 0.2f}}},
        {"DisplacementSplit", {{"displacementImage", image("offsetStripes.jpg")}, {"intensity", 0.2f}, {"offsetX", 0.f}}},
        {"DisplacementLines", {{"displacementImage", image("linesHorizontal2.png")}, {"intensity", 0.3f}, {"direction", 2.f}}},
        {"MeshFilter", {{"meshMode", 2.f}, {"meshWhite", 1.f}, {"meshInvert", 1.f}}},
        {"Glitch1", {{"amount", 2.f}, {"seed", 3.f}}},
        {"EyeBulge", {{"left", left}, {"right", right}, {"radius", 0.3f}, {"amount", 0.6f}}},
        {"EyeShift", {{"eyeShiftMask", image("tornPaper1.png")}, {"line", 0.4f}, {"amount", 0.2f}}},
        {"EyeTexture", {{"eyeImageL", image("glowPurple.png")}, {"eyeImageR", image("glowPurple.png")}, {"left", left},
                        {"right", right}, {"scale", 3.f}, {"alpha", 1.f}, {"hue", 0.2f}}},
        {"EyeClamp", {{"left", left}, {"right", right}, {"zigzagMode", 1.f}}},
        {"EyePixelSort", {{"eyeMask", image("blankMask.png")}, {"left", left}, {"right", right}, {"type", 1.f}}},
        {"EyeBarf", {{"barfTexture", image("rainbowGlitch.png")}, {"left", left}, {"right", right}, {"amount", 1.f},
                     {"time", 0.f}}},
        {"MouthBarf", {{"barfTexture", image("rainbowGlitch.png")}, {"mouth", centre}, {"amount", 1.f}, {"time", 0.3f}}},
        {"pixelSort", {{"threshold", 0.2f}, {"descending", 0.f}}},
        {"EdgeGlow", {{"intensity", 2.f}}},
        {"BloomTV", {{"intensity", 1.f}}},
        {"ColorNoise", {{"amount", 0.5f}, {"seed", 1.f}}},
        {"DitherDots", {{"cell", 2.f}}},
        {"ColorOverlay", {{"overlayImage", image("hotColdColors.png")}, {"blendMode", 0.f}, {"amount", 1.f}}},
    };
    ASSERT_EQ(std::size(rows), 24u);
    QStringList covered;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kernel);
        covered << QString::fromLatin1(row.kernel);
        KernelArguments arguments{{"inputImage", input}};
        arguments << row.arguments;
        const auto entry = library().find(QString::fromLatin1(row.kernel));
        ASSERT_TRUE(entry);
        const KernelImage recipe = KernelImage::applied(entry, input.extent(), {}, arguments);
        const QImage out = renderReference(recipe);
        ASSERT_EQ(out.size(), photo.size());
        EXPECT_GT(maxDifferenceOf(out, photo), 8) << "the effect shows";
        EXPECT_EQ(renderParallel(recipe, 3), out) << "bands agree with the whole";
        // A short argument list is refused rather than read past its end.
        EXPECT_TRUE(renderReference(KernelImage::applied(entry, input.extent(), {}, {{"inputImage", input}})).isNull());
    }
    // The table covers every kernel the family registers.
    KernelRegistry family;
    registerEffectKernels(family);
    QStringList registered = family.names();
    registered.sort();
    covered.sort();
    EXPECT_EQ(registered, covered);
}
