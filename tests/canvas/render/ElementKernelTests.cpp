// The element family's blurs (KernelWalkTests holds every kernel to the
// checks that hold for all): a disc blur of a point is a flat disc; a zoom
// blur streaks a point away from its centre and leaves the centre sharp.
#include "render/RenderTestSupport.h"

#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/BuiltinFilter.h"
#include "render/kernels/ColourSpace.h"
#include "render/kernels/DiscBlurKernel.h"
#include "render/kernels/ElementKernels.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/MotionBlurKernel.h"
#include "render/kernels/ZoomBlurKernel.h"

#include "support/TestEnvironment.h"

#include <cmath>
#include <map>

using namespace render_test;

namespace {

class ElementKernelTest : public testing_support::ServicesTest {};

KernelImage applied(const char* name, KernelArguments parameters, const KernelRegistry& library)
{
    BuiltinFilter filter(QString::fromLatin1(name), std::move(parameters), library);
    return filter.outputImage();
}

QImage runFused(const KernelImage& recipe, int bandRows, int threads)
{
    RenderContext context;
    context.setBandRows(bandRows);
    context.setMaximumThreads(threads);
    return context.render(*preparePlan(recipe));
}

// A transparent w x h float picture with one opaque white pixel.
FloatImage point(int width, int height, int px, int py)
{
    FloatImage image(width, height);
    for (int y = 0; y < height; ++y)
        std::fill(image.row(y), image.row(y) + image.stride(), 0.f);
    std::fill(image.row(py) + 4 * px, image.row(py) + 4 * px + 4, 1.f);
    return image;
}

FloatImage run(const PreparedKernel& kernel, const FloatImage& in, int bandRows)
{
    FloatImage out(in.width(), in.height());
    std::vector<float> scratch;
    for (int y0 = 0; y0 < in.height(); y0 += bandRows) {
        const int y1 = std::min(in.height(), y0 + bandRows);
        kernel.processBand(in, out.row(y0), out.stride(), y0, y1, scratch);
    }
    return out;
}

TEST_F(ElementKernelTest, ADiscBlurOfAPointIsAFlatDisc)
{
    struct Case {
        const char* name;
        float radius;
        int bandRows;
    };
    for (const Case c : {Case{"radius 5", 5.f, 41}, Case{"radius 7.5 in bands of 3", 7.5f, 3},
                         Case{"radius 1", 1.f, 1}}) {
        SCOPED_TRACE(c.name);
        const DiscBlurKernel kernel(c.radius);
        const FloatImage out = run(kernel, point(41, 41, 20, 20), c.bandRows);
        int inside = 0;
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < 41; ++x) {
                const int dx = x - 20, dy = y - 20;
                const bool in = dx * dx + dy * dy <= c.radius * c.radius;
                inside += in;
                for (int k = 0; k < 4; ++k)
                    ASSERT_NEAR(out.row(y)[4 * x + k], in ? 1.f / float(kernel.area()) : 0.f, 1e-6f)
                        << x << "," << y;
            }
        EXPECT_EQ(inside, kernel.area());
    }
    EXPECT_TRUE(DiscBlurKernel(0.9f).isIdentity());
    EXPECT_TRUE(DiscBlurKernel(std::nanf("")).isIdentity());
    EXPECT_EQ(DiscBlurKernel(1e9f).border(), discBlur::maximumRadius);
}

TEST_F(ElementKernelTest, ADiscBlurNearTheEdgeFadesIntoTransparency)
{
    // An opaque grey picture: the corners keep a quarter of the disc, the
    // middle all of it.
    FloatImage grey(30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            std::fill(grey.row(y) + 4 * x, grey.row(y) + 4 * x + 4, 0.5f);
    const DiscBlurKernel kernel(6.f);
    const FloatImage out = run(kernel, grey, 7);
    EXPECT_NEAR(out.row(15)[4 * 15 + 3], 0.5f, 1e-6f);
    EXPECT_NEAR(out.row(0)[3], 0.5f * (kernel.area() + 2 * 13 + 1) / 4.f / float(kernel.area()), 1e-6f);
}

TEST_F(ElementKernelTest, AMotionBlurOfAPointIsAStrokeAtItsAngle)
{
    struct Case {
        const char* name;
        float angle;
        int dx, dy; // one step along the stroke, top-down
    };
    const float pi = 3.14159265f;
    for (const Case c : {Case{"level", 0.f, 1, 0}, Case{"half turn", pi, 1, 0}, Case{"upright", pi / 2, 0, 1},
                         Case{"diagonal", pi / 4, 1, -1}}) {
        SCOPED_TRACE(c.name);
        const MotionBlurKernel kernel(5.f, c.angle);
        const FloatImage out = run(kernel, point(31, 31, 15, 15), 4);
        for (int y = 0; y < 31; ++y)
            for (int x = 0; x < 31; ++x) {
                const int ox = x - 15, oy = y - 15;
                const bool onStroke = c.dx != 0 && c.dy != 0 ? (ox == -oy && std::abs(ox) <= 3)
                                                             : (ox * c.dy == oy * c.dx && std::abs(ox + oy) <= 5);
                if (c.dx != 0 && c.dy != 0) {
                    // Diagonal samples fall between pixels: light only near the diagonal.
                    if (out.row(y)[4 * x + 3] > 0.f) {
                        EXPECT_LE(std::abs(ox + oy), 1) << x << "," << y;
                    }
                    if (onStroke) {
                        EXPECT_GT(out.row(y)[4 * x + 3], 0.f) << x << "," << y;
                    }
                } else {
                    EXPECT_NEAR(out.row(y)[4 * x + 3], onStroke ? 1.f / 11.f : 0.f, 1e-6f) << x << "," << y;
                }
            }
    }
    EXPECT_TRUE(MotionBlurKernel(0.5f, 0.f).isIdentity());
    EXPECT_TRUE(MotionBlurKernel(std::nanf(""), 0.f).isIdentity());
}

TEST_F(ElementKernelTest, TheLevelStrokesRunningSumsMatchItsSamples)
{
    FloatImage in(37, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 37 * 4; ++x)
            in.row(y)[x] = float((x * 7 + y * 13) % 23) / 11.f;
    const MotionBlurKernel kernel(6.f, 0.f);
    ASSERT_TRUE(kernel.isLevel());
    const FloatImage summed = run(kernel, in, 9);
    FloatImage sampled(37, 9);
    kernel.processSampledBand(in, sampled.row(0), sampled.stride(), 0, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 37 * 4; ++x)
            ASSERT_NEAR(summed.row(y)[x], sampled.row(y)[x], 1e-5f) << x << "," << y;
}

TEST_F(ElementKernelTest, AZoomBlurStreaksAPointAwayFromTheCentreAndKeepsTheCentreSharp)
{
    // 60 x 40 picture, centre on the bottom edge's middle (30, 40 top-down).
    const int w = 60, h = 40;
    const float cx = 30.f, cy = 40.f;
    const int px = 10, py = 10;
    const ZoomBlurKernel kernel(cx, cy, 20.f, w, h);
    const FloatImage out = run(kernel, point(w, h, px, py), 8);
    // Every lit pixel lies on the ray from the centre through the point, at
    // or beyond the point.
    const float ux = float(px) + 0.5f - cx, uy = float(py) + 0.5f - cy;
    const float len = std::hypot(ux, uy);
    int lit = 0;
    float farthest = 0.f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (out.row(y)[4 * x + 3] <= 0.f)
                continue;
            ++lit;
            const float vx = float(x) + 0.5f - cx, vy = float(y) + 0.5f - cy;
            const float along = (vx * ux + vy * uy) / len, across = std::abs(vx * uy - vy * ux) / len;
            EXPECT_LT(across, 2.5f) << x << "," << y;
            EXPECT_GT(along, len - 1.5f) << x << "," << y;
            farthest = std::max(farthest, along);
        }
    EXPECT_GT(lit, 3) << "the point is streaked";
    EXPECT_GT(farthest, len + 3.f);

    // A point on the centre stays where it is, at full strength.
    const FloatImage centre = run(kernel, point(w, h, 30, 39), 8);
    EXPECT_GT(centre.row(39)[4 * 30 + 3], 0.2f);
    EXPECT_EQ(centre.row(20)[4 * 30 + 3], 0.f);
    EXPECT_TRUE(ZoomBlurKernel(cx, cy, 0.2f, w, h).isIdentity());
}

TEST_F(ElementKernelTest, TheZoomCentreCountsUpwardsFromTheBottomEdge)
{
    KernelRegistry registry;
    registerElementKernels(registry);
    // A bright top row of a dark picture. Rows below read towards the
    // centre: up to the top row when the centre is on the top edge
    // (published y 20), away from it when it is on the bottom edge (y 0).
    QImage picture(20, 20, QImage::Format_ARGB32_Premultiplied);
    picture.fill(qRgb(0, 0, 0));
    for (int x = 0; x < 20; ++x)
        picture.setPixel(x, 0, qRgb(255, 255, 255));
    auto zoom = [&](float centreY) {
        return runFused(applied("CIZoomBlur",
                                {{"inputImage", KernelImage::fromImage(picture)},
                                 {"inputCenter", KernelVector(10.f, centreY)},
                                 {"inputAmount", 40.f}},
                                registry),
                        0, 1);
    };
    EXPECT_GT(qRed(zoom(20.f).pixel(10, 3)), 0);
    EXPECT_EQ(qRed(zoom(0.f).pixel(10, 3)), 0);
}

} // namespace
