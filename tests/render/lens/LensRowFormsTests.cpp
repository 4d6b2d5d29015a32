// The lens blur's fast path in the forms this machine runs (the composite a
// row at a time, the fringes, reductions and gathers in AVX2 where the
// processor has it) against the same path one pixel at a time in plain
// C++, the form of machines without AVX2. Both read the same reduced
// copies, so they differ by float rounding only: summation order, and
// log2 worked out from the exponent instead of by the library. Odd widths
// put pixels past the last whole vector; a ramp mask sweeps the radius over
// every level boundary; fringes, a shown mask, draft and a slit (a base
// radius that is no power of two) take the other branches.
#include "LensTestSupport.h"

#include "render/RenderPlan.h"
#include "render/kernels/ColourSpace.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/LensFilter.h"
#include "render/kernels/lens/LensBlurKernel.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace lens_test;

namespace {

// Texture, edges and small lights, so highlights and edges both count.
QImage lights(int width, int height)
{
    QImage p(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double t = 0.5 + 0.3 * std::sin(x * 0.7) * std::cos(y * 0.45);
            const bool light = x % 23 == 5 && y % 19 == 3;
            auto q = [](double c) { return int(std::clamp(c, 0.0, 1.0) * 255 + 0.5); };
            p.setPixel(x, y, light ? qRgb(255, 255, 240) : qRgb(q(t), q(0.7 * t), (x / 11 + y / 7) % 2 ? 200 : 30));
        }
    return p;
}

FloatImage decoded(const QImage& photo)
{
    FloatImage image(photo.width(), photo.height());
    for (int y = 0; y < photo.height(); ++y)
        colour::decodeRow(photo.constScanLine(y), image.row(y), photo.width(), true);
    return image;
}

// The kernel's bands of one pass over `in`, its reduced copies built in
// `lent` when given.
FloatImage rendered(const LensBlurKernel& kernel, const FloatImage& in, int bandRows, float* lent = nullptr,
                    size_t lentFloats = 0)
{
    FloatImage out(in.width(), in.height());
    std::vector<float> scratch;
    const auto pass = kernel.lendWorkspace(in, lent, lentFloats);
    for (int y0 = 0; y0 < in.height(); y0 += bandRows)
        pass->processBand(out.row(y0), out.stride(), y0, std::min(in.height(), y0 + bandRows), scratch);
    return out;
}

float largestDifference(const FloatImage& a, const FloatImage& b)
{
    float worst = 0.f;
    for (int y = 0; y < a.height(); ++y)
        for (int i = 0; i < 4 * a.width(); ++i) {
            const float d = std::abs(a.row(y)[i] - b.row(y)[i]);
            worst = std::isnan(d) ? INFINITY : std::max(worst, d);
        }
    return worst;
}

// The same with the reduced copies built in lent memory (as the executor
// lends them from its idle float picture), filled with NaN beforehand so a
// read of anything not written there shows.
FloatImage renderedInLentMemory(const LensBlurKernel& kernel, const FloatImage& in, int bandRows)
{
    const size_t floats = kernel.workspaceFloats(in.width(), in.height());
    EXPECT_GT(floats, 0u);
    FloatImage lent(in.width(), int(floats / size_t(4 * in.width())) + 2);
    for (int y = 0; y < lent.height(); ++y)
        std::fill(lent.row(y), lent.row(y) + lent.stride(), NAN);
    FloatImage out = rendered(kernel, in, bandRows, lent.row(0), floats);
    EXPECT_FALSE(std::isnan(lent.row(0)[0])) << "the copies are built in the lent memory";
    return out;
}

} // namespace

TEST(LensRowForms, VectorAndRowFormsGiveThePlainLoopsResults)
{
    struct Case {
        const char* name;
        int width, height;
        float blur, rgbSplit;
        int sides, apertureType;
        bool draft, maskVisible, diamond;
        int bandRows;
    };
    const std::vector<Case> cases = {
        {"ramp, fringes, odd width", 301, 203, 1.f, 0.05f, 6, 0, false, false, false, 37},
        {"ramp, no fringes", 301, 203, 1.f, 0.f, 6, 0, false, false, false, 16},
        {"wide fringes, diamond mask", 300, 240, 1.2f, 0.3f, 0, 0, false, false, true, 16},
        {"draft, shown mask", 157, 91, 2.f, 0.f, 5, 0, true, true, true, 13},
        {"fringes, shown mask", 157, 91, 2.f, 0.1f, 7, 0, false, true, false, 23},
        {"one reduced copy", 200, 120, 1.3333334f, 0.1f, 6, 0, false, false, false, 16},
        {"slit", 800, 61, 2.f, 0.f, 0, 2, false, false, false, 16},
        {"wide picture", 1001, 67, 1.f, 0.05f, 6, 0, false, false, false, 16},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QImage photo = lights(k.width, k.height);
        const QImage guide = k.diamond
            ? mask(32, 32, [](int x, int y) { return std::min(255, (std::abs(x - 16) + std::abs(y - 16)) * 16); })
            : mask(64, 8, [](int x, int) { return x * 255 / 63; });
        LensFilter lens(library());
        lens.inputImage = KernelImage::fromImage(photo);
        lens.depthImage = KernelImage::fromImage(guide);
        lens.renderQuality = RenderQuality::high;
        lens.draftMode = k.draft;
        lens.maskVisible = k.maskVisible;
        lens.ip.blur = k.blur;
        lens.ip.rgbSplit = k.rgbSplit;
        lens.ip.apertureSides = k.sides;
        lens.ip.apertureType = k.apertureType;
        lens.ip.rimBoost = 0.3f;
        lens.ip.blurHighlights = 0.6f;
        const auto plan = preparePlan(lens.outputImage());
        ASSERT_TRUE(plan);
        const LensBlurKernel* fast = nullptr;
        for (const PlannedStage& stage : plan->stages)
            if (auto* kernel = dynamic_cast<const LensBlurKernel*>(stage.prepared.get()))
                fast = kernel;
        ASSERT_NE(fast, nullptr);
        LensParameters parameters = fast->parameters();
        parameters.plainLoops = true;
        const LensBlurKernel plain(parameters);

        const FloatImage in = decoded(photo);
        const FloatImage fastResult = rendered(*fast, in, k.bandRows);
        const FloatImage plainResult = rendered(plain, in, k.bandRows);
        EXPECT_GT(largestDifference(plainResult, in), 0.1f) << "it blurs";
        EXPECT_LE(largestDifference(fastResult, plainResult), 2e-5f);
        EXPECT_EQ(largestDifference(renderedInLentMemory(*fast, in, k.bandRows), fastResult), 0.f);
    }
}
