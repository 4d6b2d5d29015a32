// Where the lens blur's fast path (strength on a coarse grid, reduced
// copies gathered as weighted records, level rows blended once per row)
// could drift from the direct single-threaded reference: the disc a lone
// light opens into, for each aperture and in draft, at a radius gathered at
// full size and at one gathered on the reduced copies; strength driven by
// depth data; and a placed, turned mask with a protected face. Stated
// tolerance, as for the lens's other fast-path checks: a mean difference of
// at most 2.5 of 255 per channel, and whatever the strength leaves sharp
// equal to the photo pixel for pixel.
#include "LensTestSupport.h"

#include "render/kernels/KernelImage.h"
#include "render/kernels/LensFilter.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace lens_test;

namespace {

double meanDifference(const QImage& a, const QImage& b)
{
    long long sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int shift : {0, 8, 16})
                sum += std::abs(int((a.pixel(x, y) >> shift) & 0xff) - int((b.pixel(x, y) >> shift) & 0xff));
    return double(sum) / (3.0 * a.width() * a.height());
}

// Pixels whose green is above `level`, and their mean position.
struct Spot {
    int count = 0;
    double cx = 0, cy = 0;
};

Spot spotOf(const QImage& image, int level)
{
    Spot s;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGreen(image.pixel(x, y)) > level) {
                ++s.count;
                s.cx += x;
                s.cy += y;
            }
    if (s.count) {
        s.cx /= s.count;
        s.cy /= s.count;
    }
    return s;
}

// A textured picture with edges and a few lights.
QImage texture(int width, int height)
{
    QImage p(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double t = 0.5 + 0.25 * std::sin(x * 0.6) * std::cos(y * 0.4);
            const bool light = x % 37 == 11 && y % 29 == 7;
            auto q = [](double c) { return int(std::clamp(c, 0.0, 1.0) * 255 + 0.5); };
            p.setPixel(x, y, light ? qRgb(255, 250, 235) : qRgb(q(t), q(0.8 * t), q((x / 19 + y / 13) % 2 ? 0.7 : 0.2)));
        }
    return p;
}

KernelImage recipeOf(const QImage& photo, const QImage& guide, const std::function<void(LensFilter&)>& set)
{
    LensFilter lens(library());
    lens.inputImage = KernelImage::fromImage(photo);
    lens.depthImage = KernelImage::fromImage(guide);
    lens.renderQuality = RenderQuality::high;
    set(lens);
    return lens.outputImage();
}

} // namespace

// A 3 x 3 light on black under a mask that blurs everywhere. At 121 pixels
// the radius is 7.3 (gathered at full size, blended into the first reduced
// copy); at 301 pixels it is 18 (the second and third reduced copies).
TEST(LensFastPath, ALightOpensIntoTheSameDiscAsTheReference)
{
    struct Case {
        const char* name;
        int apertureType;
        int sides;
        float rimBoost;
        bool draft;
    };
    const std::vector<Case> cases = {
        {"round", 0, 0, 0.f, false},
        {"hexagon", 0, 6, 0.f, false},
        {"pentagon, draft", 0, 5, 0.f, true},
        {"tall slit", 2, 0, 0.f, false},
        {"boosted rim", 0, 0, 1.f, false},
    };
    for (const int size : {121, 301}) {
        QImage photo = flat(size, size, qRgb(0, 0, 0));
        const int c = size / 2;
        for (int y = c - 1; y <= c + 1; ++y)
            for (int x = c - 1; x <= c + 1; ++x)
                photo.setPixel(x, y, qRgb(255, 255, 255));
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + " at " + std::to_string(size));
            const KernelImage recipe = recipeOf(photo, flat(8, 8, qRgb(255, 255, 255)), [&](LensFilter& lens) {
                lens.ip.blur = 2.f;
                lens.ip.blurHighlights = 0.f;
                lens.ip.apertureType = k.apertureType;
                lens.ip.apertureSides = k.sides;
                lens.ip.rimBoost = k.rimBoost;
                lens.draftMode = k.draft;
            });
            const QImage reference = renderReference(recipe);
            const QImage fast = renderParallel(recipe, 3);
            ASSERT_FALSE(reference.isNull());
            ASSERT_EQ(fast.size(), reference.size());
            EXPECT_LE(meanDifference(fast, reference), 2.5);
            // Draft trades the shape for speed (fewer taps, smaller gathers
            // on the reduced copies): only the tolerance above holds for it.
            if (k.draft)
                continue;
            // The same disc: about the same area above half its brightness
            // (the reduced copies soften its edge by about one of their
            // pixels, so it may grow a little), centred on the light,
            // nothing lit well outside it.
            const Spot lit = spotOf(reference, 4);
            long long total = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    total += qGreen(reference.pixel(x, y)) > 4 ? qGreen(reference.pixel(x, y)) : 0;
            const int half = int(total / std::max(1, lit.count) / 2);
            const Spot f = spotOf(fast, half), r = spotOf(reference, half);
            ASSERT_GT(r.count, 20);
            EXPECT_NEAR(double(f.count) / r.count, 1.0, 0.45) << f.count << " vs " << r.count << " lit pixels";
            EXPECT_NEAR(f.cx, c, 1.0);
            EXPECT_NEAR(f.cy, c, 1.0);
            const float radius = 0.06f * float(size);
            EXPECT_LE(qGreen(fast.pixel(std::min(size - 1, c + int(1.6f * radius)), c)), 2);
            EXPECT_LE(qGreen(fast.pixel(c, std::min(size - 1, c + int(1.6f * radius)))), 2);
        }
    }
}

// Where the fast path's gather uses the reference's own taps (a radius of
// one strength everywhere, small enough to be gathered at full size only,
// with at least as many taps as the quality gives), the two are the same
// sum in another order: equal to within the 8-bit rounding, in the middle
// and at the picture's edges, for an even and an odd number of taps.
TEST(LensFastPath, FullSizeGatherIsTheReferenceGatherWhereTheyShareTheirTaps)
{
    struct Case {
        const char* name;
        RenderQuality quality;
        float radius; // pixels; gathered at full size below 4 x sqrt 2
        int width;
    };
    const std::vector<Case> cases = {
        {"16 taps", RenderQuality::draft, 3.f, 160},
        {"57 taps", RenderQuality::medium, 5.2f, 161},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QImage photo = texture(k.width, 97);
        LensFilter lens(library());
        lens.inputImage = KernelImage::fromImage(photo);
        lens.depthImage = KernelImage::fromImage(flat(8, 8, qRgb(255, 255, 255)));
        lens.renderQuality = k.quality;
        lens.ip.blur = k.radius / (0.03f * float(k.width));
        lens.ip.blurHighlights = 0.8f;
        lens.ip.apertureSides = 6;
        lens.ip.rimBoost = 0.3f;
        const KernelImage recipe = lens.outputImage();
        const QImage reference = renderReference(recipe);
        const QImage fast = renderParallel(recipe, 2);
        ASSERT_FALSE(reference.isNull());
        const QRect middle(10, 10, 60, 60);
        EXPECT_LT(detail(fast, middle), 0.8 * detail(photo, middle)) << "it blurs";
        EXPECT_LE(maxDifferenceOf(fast, reference), 1);
    }
}

// Depth data drives the strength: sharp at the focus depth, more blurred
// the further the depth lies from it.
TEST(LensFastPath, DepthDrivenStrengthFollowsTheReference)
{
    const QImage photo = texture(320, 200);
    // Depth rising left to right; the focus depth 0.3 lies at x = 96.
    const QImage depth = mask(64, 8, [](int x, int) { return x * 255 / 63; });
    const KernelImage recipe = recipeOf(photo, depth, [](LensFilter& lens) {
        lens.ip.blur = 1.5f;
        lens.ip.hasDepthData = true;
        lens.ip.depthMin = 0.f;
        lens.ip.depthMax = 1.f;
        lens.ip.focusDepth = 0.3f;
        lens.ip.apertureSides = 7;
        lens.ip.blurHighlights = 0.6f;
    });
    const QImage reference = renderReference(recipe);
    const QImage fast = renderParallel(recipe, 4);
    ASSERT_FALSE(reference.isNull());
    EXPECT_LE(meanDifference(fast, reference), 2.5);
    // At the focus depth the picture stays as it was.
    EXPECT_EQ(fast.copy(94, 0, 4, 200).convertToFormat(QImage::Format_RGB32), photo.copy(94, 0, 4, 200));
    // Far from it, both lost their texture.
    const QRect far(260, 20, 50, 160);
    EXPECT_LT(detail(fast, far), detail(photo, far) / 3);
    EXPECT_LT(detail(reference, far), detail(photo, far) / 3);
}

// A mask moved, turned and scaled, with a face held sharp: the strength
// worked out on a coarse grid still leaves the face exactly sharp and
// blurs what the direct strength blurs.
TEST(LensFastPath, PlacedMaskAndProtectedFaceFollowTheReference)
{
    const QImage photo = texture(300, 240);
    const QImage guide = mask(32, 32, [](int x, int y) { return std::min(255, (std::abs(x - 16) + std::abs(y - 16)) * 16); });
    const KernelImage recipe = recipeOf(photo, guide, [](LensFilter& lens) {
        lens.ip.blur = 1.2f;
        lens.ip.blurMaskOffset = QPointF(0.1, -0.05);
        lens.ip.blurMaskAngle = 0.6f;
        lens.ip.blurMaskScale = 0.7f;
        lens.ip.faceRect = QRectF(0.6, 0.5, 0.2, 0.25);
        lens.ip.rgbSplit = 0.3f;
    });
    const QImage reference = renderReference(recipe);
    const QImage fast = renderParallel(recipe, 3);
    ASSERT_FALSE(reference.isNull());
    EXPECT_LE(meanDifference(fast, reference), 2.5);
    // The face rectangle (180..240 x 120..180), a few pixels in from its edge.
    const QRect face(184, 124, 52, 52);
    EXPECT_EQ(fast.copy(face).convertToFormat(QImage::Format_RGB32), photo.copy(face));
    EXPECT_EQ(reference.copy(face).convertToFormat(QImage::Format_RGB32), photo.copy(face));
}
