// The effect filter catalogue: every class constructs with its kernel, its
// defaults and its texture images and publishes the fields it should
// (KernelWalkTests draws a small picture with every kernel function).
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

// One class of the catalogue and what it should look like when new. The kernel has its own column
// because it may be named differently from the class: FaceMelt runs on LensFilter and Dither on
// DitherDots.
struct ClassRow {
    const char* name;
    const char* kernel;
    std::function<std::unique_ptr<EffectFilter>()> make;
    // Has to be written in sorted order, since the test sorts the filter's keys before comparing.
    QStringList published;
};

// Loads a picture by name so that a filter's default can be compared with it. QImage's == compares
// the pixels, so a separately loaded copy still counts as equal.
QImage resource(const char* name)
{
    return platform::Services::current().resources().image(QString::fromLatin1(name));
}

} // namespace

TEST_F(EffectCatalogueTest, EveryClassConstructsOnItsKernel)
{
    const KernelRegistry& lib = library();
    // Turns a class into a function that builds it. The pointer only carries the type and is never
    // followed, which is why the table can pass null.
    const auto make = [&lib](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        // The stated return type gives every maker the same signature, whichever class it builds,
        // so that all fit the one table. The registry is held by reference, so the makers must not
        // outlive it.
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
    // Keeps a row from being dropped unnoticed; adding a class means raising this number too.
    ASSERT_EQ(std::size(rows), 24u);
    for (const ClassRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<EffectFilter> filter = row.make();
        // Fatal, because the next line reads through the pointer.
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
    // Shared pointers, because an initializer list can only be copied from and unique ones cannot
    // be copied.
    for (auto filter : std::initializer_list<std::shared_ptr<EffectFilter>>{
             std::make_shared<SpinBlur>(lib), std::make_shared<RadialBlur>(lib), std::make_shared<MotionBlur>(lib)}) {
        EXPECT_EQ(filter->valueForKey("inputRadius"), 100.0);
        // 42.5 has an exact binary form, so it compares equal on the way back even if the field is
        // a float.
        EXPECT_TRUE(filter->setValueForKey("inputRadius", 42.5));
        EXPECT_EQ(filter->valueForKey("inputRadius"), 42.5);
        EXPECT_FALSE(filter->setValueForKey("inputImage", 1.0)) << "only published fields";
        // Reading is limited like writing: an unpublished name gives no value rather than a
        // default.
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
    // The flag is separate from the image: the filter starts with a blank mask in focusImage and
    // still reports that it has none.
    EXPECT_FALSE(edge.hasFocusImage);

    const DisplacementSplit split(lib);
    const Displacement displacement(lib);
    EXPECT_EQ(split.useMask, 0.f);
    // The comparison is exact, so the suffix matters: 0.1f and the double 0.1 are different
    // numbers.
    EXPECT_EQ(split.intensity, 0.1f);
    EXPECT_EQ(displacement.useMask, 0.f);
    EXPECT_EQ(displacement.intensity, 0.1f);
    EXPECT_EQ(displacement.displacementImage.bitmap(), resource("offsetStripes.jpg"));
    // Displacement needs a second kernel beside its main one; the last test takes this one away.
    ASSERT_TRUE(displacement.kernelBlur);
    EXPECT_EQ(displacement.kernelBlur->name, "DisplacementBlur");
    EXPECT_EQ(EdgeGlow(lib).useMask, 1.f);
    const PrismBlur prism(lib);
    EXPECT_EQ(prism.useMask, 1.f);
    // QRectF takes a corner and a size, so this spans 0.5 to 0.7 both ways and is not centred on
    // 0.5.
    EXPECT_EQ(prism.face, QRectF(0.5, 0.5, 0.2, 0.2));

    const EyeTexture eyes(lib);
    EXPECT_EQ(eyes.eyeImageL.bitmap(), resource("glowPurple.png"));
    EXPECT_EQ(eyes.eyeImageR.bitmap(), resource("glowPurple.png"));
    // Copies of one QImage share a cache key while they share their data. The two equal
    // comparisons above could not tell a shared picture from one loaded twice.
    EXPECT_NE(eyes.eyeImageL.bitmap().cacheKey(), eyes.eyeImageR.bitmap().cacheKey()) << "two separate images";
    EXPECT_EQ(eyes.eyeScale, 1.f);
    EXPECT_EQ(eyes.eyeAlpha, 1.f);
    EXPECT_EQ(MouthBarf(lib).barfTexture.bitmap(), resource("rainbowGlitch.png"));
    EXPECT_EQ(EyeShift(lib).eyeShiftMask.bitmap(), resource("tornPaper1.png"));
    EXPECT_EQ(ColorOverlay(lib).overlayImage.bitmap(), resource("hotColdColors.png"));
    EXPECT_EQ(EyePixelSort(lib).eyeMask.bitmap(), resource("blankMask.png"));
}

// A missing kernel must end the process while the filter is being constructed, with a message that
// names it, rather than leave a filter with a null kernel.
TEST_F(EffectCatalogueTest, ConstructionStopsWithoutItsKernel)
{
    // A library without "DisplacementBlur": Displacement finds its first
    // kernel, then stops on the second.
    KernelRegistry partial;
    // Fills a registry of its own, so the one the other tests use is left alone.
    registerEffectKernels(partial);
    KernelRegistry without;
    for (const QString& name : partial.names())
        if (name != "DisplacementBlur")
            without.add(*partial.find(name));
    // The statement runs in a child process, so its end does not stop the tests. The pattern is
    // searched for in what the child writes to stderr; a stop that named only "Displacement" would
    // not match.
    EXPECT_DEATH({ Displacement d(without); }, "DisplacementBlur");
}
