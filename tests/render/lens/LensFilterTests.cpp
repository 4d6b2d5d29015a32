// The lens filter: its argument list, the aperture aspect and rim mapping,
// the regions it reads, and the blur itself on synthetic scenes.
#include "LensTestSupport.h"

#include "render/RenderChain.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/LensFilter.h"
#include "render/kernels/lens/LensBlurKernel.h"

#include "support/TestEnvironment.h"

#include <QColor>

#include <cmath>

using namespace lens_test;

namespace {

// Each test gets its own fixture object from gtest, so a hook assigned to setUp in one test
// doesn't reach the next.
class LensFilterTest : public testing_support::ServicesTest {
protected:
    // A lens filter over `photo` with a mask that is black left of
    // `sharpUntil` (a fraction of the width) and white right of it.
    KernelImage lensOver(const QImage& photo, float blur, float sharpUntil = 0.5f)
    {
        LensFilter lens(library());
        lens.inputImage = KernelImage::fromImage(photo);
        // The mask is 64 by 64 whatever the photo's size, so its edge lands at the same fraction
        // of the picture: with sharpUntil 0.5, columns 0 to 31 are black, and on a photo 240 wide
        // the change falls at x = 120.
        lens.depthImage = KernelImage::fromImage(
            mask(64, 64, [sharpUntil](int x, int) { return x < int(sharpUntil * 64) ? 0 : 255; }));
        lens.ip.blur = blur;
        lens.renderQuality = RenderQuality::high;
        // The hook runs last, just before the recipe is built, so a test can override anything set
        // above, including the blur and the quality.
        setUp(lens);
        return lens.outputImage();
    }
    // Does nothing until a test replaces it. lensOver calls whatever it holds at that moment, so a
    // test may reassign it between two renders to compare settings.
    std::function<void(LensFilter&)> setUp = [](LensFilter&) {};
};

struct ArgumentRow {
    int index;
    const char* name;
    float expected; // numbers and the first component of vectors
};

} // namespace

// The argument list is positional, so an insertion or a swap would shift meanings without a
// compile error. Adjacent scalars are given different expected values, and the names are checked
// too, so two exchanged neighbours fail here.
TEST_F(LensFilterTest, PassesItsThirtyThreeArgumentsInOrder)
{
    LensFilter lens(library());
    const QImage photo = flat(8, 6, qRgb(10, 20, 30));
    lens.inputImage = KernelImage::fromImage(photo);
    lens.depthImage = KernelImage::fromImage(mask(4, 4, [](int, int) { return 0; }));
    lens.renderQuality = RenderQuality::high;
    lens.hasFocusImage = true;
    lens.draftMode = true;
    lens.maskVisible = false;
    lens.edgeBlur = 0.25f;
    lens.faceSplit = 0.75f;
    // A reference, so the assignments below change the lens itself; a copy would leave outputImage
    // with the default record.
    OEImageProperties& ip = lens.ip;
    ip.blur = 0.6f;
    ip.lensID = 4;
    ip.rgbSplit = 0.125f;
    ip.blurMaskAngle = 0.3f;
    ip.blurMaskOffset = QPointF(0.1, -0.2);
    ip.blurMaskScale = 1.5f;
    ip.blurHighlights = 0.9f;
    ip.distortion = 0.35f;
    ip.distortionType = 3;
    // Arrives as 4 in argument 15: the filter passes 1 + 12 x rimBoost, here 1 + 12 x 0.25.
    ip.rimBoost = 0.25f;
    ip.lensTilt = QPointF(0.4, 0.7);
    ip.colorShift = QVector3D(1, 2, 3);
    // A type outside 0 to 3 lets the record's own blurAspect through, so the 0.8 set below can be
    // expected in argument 18. A type of 2, say, would put 0.05 there instead.
    ip.apertureType = 7;
    ip.blurAspect = 0.8f;
    ip.blurMaskTypeID = 5;
    ip.apertureSides = 6;
    ip.focusPoint = QPointF(0.2, 0.3);
    ip.focusDepth = 0.45f;
    ip.depthMin = 0.05f;
    ip.depthMax = 0.95f;
    ip.hasDepthData = true;
    ip.invertDepthData = false;
    ip.leftEyePosition = QPointF(0.41, 0.5);
    ip.rightEyePosition = QPointF(0.59, 0.52);
    ip.faceRect = QRectF(0.3, 0.35, 0.4, 0.45);

    const KernelImage out = lens.outputImage();
    ASSERT_FALSE(out.isNull());
    const KernelArguments& a = out.arguments();
    ASSERT_EQ(a.size(), 33);
    // The result takes its extent from the 8 by 6 photo, not from the 4 by 4 mask. The different
    // sizes also show below which image sits in which slot.
    EXPECT_EQ(out.extent(), QRect(0, 0, 8, 6));
    EXPECT_EQ(a[0].image().bitmap().size(), photo.size());
    EXPECT_EQ(a[1].image().extent(), QRect(0, 0, 4, 4));
    EXPECT_EQ(a[2].image().bitmap().size(), QSize(512, 512)) << "the blank mask loaded at construction";
    // The quality keeps its integer type here, while the table below reads the same argument
    // through number() as 3.
    EXPECT_TRUE(std::holds_alternative<qint64>(a[3].value));

    const ArgumentRow rows[] = {
        {3, "renderQuality", 3.f},        {4, "hasFocusImage", 1.f},    {5, "ip.blur", 0.6f},
        {6, "edgeBlur", 0.25f},           {7, "ip.lensID", 4.f},        {8, "ip.rgbSplit", 0.125f},
        {9, "ip.blurMaskAngle", 0.3f},    {10, "ip.blurMaskOffset", 0.1f}, {11, "ip.blurMaskScale", 1.5f},
        {12, "ip.blurHighlights", 0.9f},  {13, "ip.distortion", 0.35f}, {14, "ip.distortionType", 3.f},
        {15, "rimBoost", 4.f},            {16, "ip.lensTilt", 0.4f},    {17, "ip.colorShift", 1.f},
        {18, "blurAspect", 0.8f},         {19, "ip.blurMaskTypeID", 5.f}, {20, "ip.apertureSides", 6.f},
        {21, "ip.focusPoint", 0.2f},      {22, "ip.focusDepth", 0.45f}, {23, "ip.depthMin", 0.05f},
        {24, "ip.depthMax", 0.95f},       {25, "ip.hasDepthData", 1.f}, {26, "ip.invertDepthData", 0.f},
        {27, "draftMode", 1.f},           {28, "maskVisible", 0.f},     {29, "faceSplit", 0.75f},
        {30, "ip.leftEyePosition", 0.41f}, {31, "ip.rightEyePosition", 0.59f}, {32, "ip.faceRect", 0.3f},
    };
    for (const ArgumentRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(a[row.index].name, QString::fromLatin1(row.name));
        const KernelVector v = a[row.index].vector();
        // A scalar argument gives a vector with count 0, so its number is read instead. For a
        // vector this compares the first component only; the checks after the loop compare three
        // of them in full.
        const float got = v.count ? v.v[0] : a[row.index].number();
        EXPECT_FLOAT_EQ(got, row.expected);
    }
    // Flags travel as doubles; integer fields as floats; vectors keep every component.
    EXPECT_TRUE(std::holds_alternative<double>(a[4].value));
    EXPECT_TRUE(std::holds_alternative<float>(a[20].value));
    EXPECT_EQ(a[10].vector(), KernelVector(0.1f, -0.2f));
    EXPECT_EQ(a[17].vector(), KernelVector(1.f, 2.f, 3.f));
    EXPECT_EQ(a[32].vector(), KernelVector(0.3f, 0.35f, 0.4f, 0.45f));
    EXPECT_EQ(lens.blurAspect, 0.8f) << "outputImage writes the aspect it passes";
}

// Types 0 to 3 each force a fixed aspect and ignore the record's; other values, negative ones
// included, pass the record's aspect on unchanged.
TEST_F(LensFilterTest, AspectFollowsTheApertureTypeAndRimBoostIsScaled)
{
    struct Row {
        qint64 apertureType;
        float recordAspect;
        float expected;
    };
    // Type 2 appears with record aspects 0.7 and 3.0 and must give 0.05 both times, which shows
    // that the record plays no part there. Types 9 and -1 cover both sides of the fixed range.
    const Row rows[] = {{0, 0.7f, 1.0f}, {1, 0.7f, 0.4f}, {2, 0.7f, 0.05f}, {2, 3.0f, 0.05f},
                        {3, 0.7f, 50.0f}, {4, 0.7f, 0.7f}, {9, 2.5f, 2.5f}, {-1, 0.3f, 0.3f}};
    for (const Row& row : rows) {
        // A new filter for each row, because outputImage writes blurAspect back into the filter
        // and a shared one would carry the previous row's value along.
        LensFilter lens(library());
        lens.inputImage = KernelImage::fromImage(flat(4, 4, qRgb(1, 2, 3)));
        lens.depthImage = KernelImage::fromImage(flat(4, 4, qRgb(0, 0, 0)));
        lens.ip.apertureType = row.apertureType;
        lens.ip.blurAspect = row.recordAspect;
        const KernelImage out = lens.outputImage();
        EXPECT_FLOAT_EQ(out.arguments()[18].number(), row.expected) << "apertureType " << row.apertureType;
    }
    // Pairs of rimBoost and the value passed, 1 + 12 x rimBoost: 0 leaves the rim at weight 1, 0.5
    // gives 7 and 1 gives 13.
    const std::pair<float, float> rims[] = {{0.f, 1.f}, {0.5f, 7.f}, {1.f, 13.f}};
    for (auto [rimBoost, expected] : rims) {
        LensFilter lens(library());
        lens.inputImage = KernelImage::fromImage(flat(4, 4, qRgb(1, 2, 3)));
        lens.depthImage = KernelImage::fromImage(flat(4, 4, qRgb(0, 0, 0)));
        lens.ip.rimBoost = rimBoost;
        EXPECT_FLOAT_EQ(lens.outputImage().arguments()[15].number(), expected);
    }
}

TEST_F(LensFilterTest, NewFilterDefaultsAndMissingImages)
{
    LensFilter lens(library());
    EXPECT_EQ(lens.renderQuality, RenderQuality::preview);
    // The image is there although hasFocusImage is false, so the flag, not a null check, tells
    // whether a real focus image was supplied.
    EXPECT_FALSE(lens.focusImage.isNull());
    EXPECT_FALSE(lens.hasFocusImage);
    EXPECT_FLOAT_EQ(lens.blurAspect, 0.4f);
    EXPECT_TRUE(lens.outputImage().isNull()) << "no input, no image";
    // The input is now set and the depth image still null, so the second null result can only come
    // from the missing depth image.
    lens.inputImage = KernelImage::fromImage(flat(4, 4, qRgb(1, 2, 3)));
    EXPECT_TRUE(lens.outputImage().isNull()) << "no depth image, no image";

    // The accepted values run from 0 to 3. The neighbours on either side, -1 and 4, must give an
    // empty optional rather than the nearest quality.
    EXPECT_EQ(renderQualityFromValue(0), RenderQuality::draft);
    EXPECT_EQ(renderQualityFromValue(3), RenderQuality::high);
    EXPECT_FALSE(renderQualityFromValue(4).has_value());
    EXPECT_FALSE(renderQualityFromValue(-1).has_value());
}

TEST_F(LensFilterTest, DepthRegionIsItsWholeExtent)
{
    LensFilter lens(library());
    lens.inputImage = KernelImage::fromImage(flat(100, 80, qRgb(1, 2, 3)));
    lens.depthImage = KernelImage::fromImage(flat(30, 20, qRgb(0, 0, 0)));
    lens.ip.blur = 0.5f;
    const KernelImage out = lens.outputImage();
    // Requests are in output pixels, up to 100 by 80, while the depth image is 30 by 20 with
    // coordinates of its own. The request at (50, 40) lies wholly outside that image, so passing
    // it through unchanged would select nothing. The photo's region may grow to take in the blur's
    // reach, so only containment is checked for it.
    for (const QRect& requested : {QRect(0, 0, 10, 10), QRect(50, 40, 5, 5), QRect(0, 0, 100, 80)}) {
        EXPECT_EQ(out.regionOfInterest(1, requested), QRect(0, 0, 30, 20));
        EXPECT_EQ(out.regionOfInterest(2, requested), requested);
        EXPECT_TRUE(out.regionOfInterest(0, requested).contains(requested));
    }
}

TEST_F(LensFilterTest, SharpAtTheFocusAndBlurredAwayFromIt)
{
    // At 240 pixels wide the mask edge falls at x = 120. The checks below stop at 110 on the sharp
    // side and start at 150 on the blurred side, which keeps the transition out of both.
    const QImage photo = checker(240, 160, 3);
    for (bool draft : {false, true}) {
        SCOPED_TRACE(draft ? "draft" : "final");
        setUp = [draft](LensFilter& lens) {
            lens.draftMode = draft;
            // Without extra weight for highlights the blur is a plain average of light, which is
            // what makes the grey level below predictable.
            lens.ip.blurHighlights = 0.f;
        };
        // The picture the editor shows (the fast path); the reference's
        // draft, 24 taps at full size, leaves a faint pattern at this radius.
        const QImage out = renderParallel(lensOver(photo, 1.0f), 2);
        ASSERT_EQ(out.size(), photo.size());
        // Left of the mask edge: every pixel as it was.
        for (int y = 0; y < 160; y += 7)
            for (int x = 0; x < 110; ++x)
                ASSERT_EQ(out.pixel(x, y) & 0xffffff, photo.pixel(x, y) & 0xffffff) << x << "," << y;
        // Right of it: the 3-pixel checks melt into grey.
        const QRect right(150, 10, 80, 140);
        // With 3-pixel checks one neighbouring pair in three jumps by 255, so the untouched photo
        // measures about 85, well above this limit.
        EXPECT_GT(detail(photo, right), 60.0);
        EXPECT_LT(detail(out, right), 6.0);
        const QRgb mid = out.pixel(200, 80);
        // The average is taken in linear light: half black and half white is 0.5, which sRGB
        // encodes as about 0.735, or 188 of 255. Averaging the encoded values would give about 128
        // and fail.
        EXPECT_NEAR(qGreen(mid), 188, 6) << "half the light, sRGB encoded";
        // Highlights weigh more: the same blur with highlight boost is brighter.
        setUp = [draft](LensFilter& lens) { lens.draftMode = draft; };
        // The new hook no longer zeroes blurHighlights, so this render uses the record's default,
        // and white checks count for more than black ones.
        EXPECT_GT(qGreen(renderParallel(lensOver(photo, 1.0f), 2).pixel(200, 80)), qGreen(mid) + 20);
    }
}

TEST_F(LensFilterTest, ParallelBandsMatchTheReference)
{
    const QImage photo = checker(300, 211, 5);
    setUp = [](LensFilter& lens) {
        lens.ip.apertureSides = 6;
        lens.ip.rimBoost = 0.3f;
        lens.ip.rgbSplit = 0.4f;
        lens.ip.distortion = 0.3f;
        lens.ip.distortionType = 2;
    };
    // A left-to-right ramp exercises every radius from sharp to the largest.
    LensFilter lens(library());
    lens.inputImage = KernelImage::fromImage(photo);
    lens.depthImage = KernelImage::fromImage(mask(64, 64, [](int x, int) { return x * 4; }));
    lens.ip.blur = 1.5f;
    // The filter is built here by hand because lensOver can only make a two-level mask; the hook
    // is therefore called directly.
    setUp(lens);
    const KernelImage recipe = lens.outputImage();
    // The reference gathers every radius at full size; the fast path
    // gathers large radii on reduced copies, within the tolerance stated in
    // the speed tests. Band layouts and thread counts change nothing.
    const QImage reference = renderReference(recipe);
    ASSERT_FALSE(reference.isNull());
    // The one-thread picture is the baseline twice over: compared with the reference within a
    // tolerance, then with 2 and 5 threads for exact equality.
    const QImage single = renderParallel(recipe, 1);
    long long sum = 0;
    for (int y = 0; y < single.height(); ++y)
        for (int x = 0; x < single.width(); ++x)
            for (int shift : {0, 8, 16})
                sum += std::abs(int((single.pixel(x, y) >> shift) & 0xff) - int((reference.pixel(x, y) >> shift) & 0xff));
    // Averages over 300 x 211 pixels and three colour channels, in steps of 255. Alpha is left
    // out.
    EXPECT_LE(double(sum) / (3.0 * single.width() * single.height()), 2.5);
    for (int threads : {2, 5})
        EXPECT_EQ(renderParallel(recipe, threads), single) << threads << " threads";
}

TEST_F(LensFilterTest, ApertureShapesABrightPoint)
{
    // A lone light on black, fully out of focus: the disc it opens into
    // takes the aperture's shape.
    QImage photo = flat(121, 121, qRgb(0, 0, 0));
    // Three by three pixels centred on (60, 60), the exact middle of a 121-pixel square, so reach
    // can be compared symmetrically.
    for (int y = 59; y <= 61; ++y)
        for (int x = 59; x <= 61; ++x)
            photo.setPixel(x, y, qRgb(255, 255, 255));
    // The caller's settings are applied last, over the shared ones, so each shape below differs
    // from the others only in what its lambda sets.
    auto spread = [&](const std::function<void(LensFilter&)>& set) {
        LensFilter lens(library());
        lens.inputImage = KernelImage::fromImage(photo);
        lens.depthImage = KernelImage::fromImage(flat(8, 8, qRgb(255, 255, 255)));
        lens.ip.blur = 3.f; // clamped to 2: radius 0.06 x 121 = 7.3 px
        lens.ip.blurHighlights = 0.f;
        lens.renderQuality = RenderQuality::high;
        set(lens);
        return renderReference(lens.outputImage());
    };
    auto lit = [](const QImage& img, int x, int y) { return qGreen(img.pixel(x, y)); };

    const QImage round = spread([](LensFilter& l) { l.ip.apertureType = 0; });
    EXPECT_GT(lit(round, 60, 60), 20);
    EXPECT_GT(lit(round, 65, 60), 20) << "inside the disc";
    // The light's edge is at 61 and the radius 7.3, so nothing reaches much beyond 68; 72 leaves a
    // margin and must be exactly black.
    EXPECT_EQ(lit(round, 72, 60), 0) << "outside the disc";
    EXPECT_NEAR(lit(round, 64, 60), lit(round, 60, 64), 3) << "round: same reach across and down";

    const QImage slit = spread([](LensFilter& l) { l.ip.apertureType = 2; });
    EXPECT_GT(lit(slit, 60, 65), 20) << "a tall slit spreads the light up and down";
    EXPECT_EQ(lit(slit, 65, 60), 0) << "and not sideways";

    const QImage rim = spread([](LensFilter& l) {
        l.ip.apertureType = 0;
        l.ip.rimBoost = 1.f;
    });
    // Compares a point 5 pixels from the centre, near the rim of the disc, with one a single pixel
    // out. With rimBoost 1 the rim value passed is 13, against 1 without a boost.
    EXPECT_GT(lit(rim, 65, 60), lit(rim, 61, 60) + 10) << "a boosted rim is brighter than the middle";
}

TEST_F(LensFilterTest, HostileArgumentsStayBounded)
{
    const QImage photo = checker(64, 48, 4);
    // The hook leaves blur alone, so the values in the loop below reach the filter along with
    // everything set here.
    setUp = [](LensFilter& lens) {
        lens.ip.apertureSides = 1000000;
        lens.ip.blurMaskScale = 0.f;
        lens.ip.blurAspect = std::nanf("");
        // With a type from 0 to 3 the filter would replace the NaN aspect by a fixed one; 9 lets
        // it through to the kernel.
        lens.ip.apertureType = 9;
        lens.ip.rimBoost = 1e9f;
        lens.ip.distortion = std::numeric_limits<float>::infinity();
        lens.ip.colorShift = QVector3D(1e9f, -1e9f, std::nanf(""));
        lens.ip.blurMaskTypeID = 123456789;
        // Makes the depth range empty, so a division by its width would be a division by zero.
        lens.ip.depthMax = lens.ip.depthMin;
        lens.renderQuality = RenderQuality(1000);
    };
    for (float blur : {std::nanf(""), 1e12f, -5.f}) {
        const QImage out = renderReference(lensOver(photo, blur));
        // What is required is that the render finishes and keeps the photo's size; the pixel
        // values are not checked.
        ASSERT_EQ(out.size(), photo.size()) << blur;
    }
}

TEST_F(LensFilterTest, RenderStageBuildsTheFilterFromTheSnapshot)
{
    RenderSnapshot s;
    s.photo = flat(40, 30, qRgb(9, 9, 9));
    // A size unlike the photo's 40 by 30, so the check on argument 1 proves that the mask went
    // into the depth slot.
    s.blurMaskImage = mask(10, 10, [](int, int) { return 255; });
    s.draft = true;
    s.maskVisible = true;
    s.ip.blur = 0.4f;
    s.ip.apertureType = 3;
    const KernelImage out = lensBlurStage(KernelImage::fromImage(s.photo), s, library());
    ASSERT_FALSE(out.isNull());
    const KernelArguments& a = out.arguments();
    EXPECT_EQ(a[1].image().bitmap().size(), QSize(10, 10));
    // Quality stays high even though the snapshot asks for a draft; the draft request travels
    // separately, in argument 27.
    EXPECT_EQ(a[3].number(), 3.f) << "high quality";
    EXPECT_EQ(a[4].number(), 0.f) << "no focus image";
    EXPECT_EQ(a[27].number(), 1.f) << "draft";
    EXPECT_EQ(a[28].number(), 1.f) << "mask visible";
    EXPECT_EQ(a[18].number(), 50.f);
    // The visible mask tints what blurs.
    const QImage drawn = renderReference(out);
    // The photo is a neutral grey, and blurring it keeps the channels equal, so red this far above
    // green can only come from the mask's tint.
    EXPECT_GT(qRed(drawn.pixel(20, 15)), qGreen(drawn.pixel(20, 15)) + 40);
}
