// The unsharp mask's row form: the vector loops agree with the plain ones
// at every width (row ends that fill no whole vector, spans shorter than
// the kernel), rows made together are the rows made alone, a band made in
// spans of columns and in any split of rows is the clamped Gaussian of the
// formula, and the executor, which asks such a kernel for a few rows at a
// time and hands them straight to the stages after it, gives the
// single-threaded reference's picture exactly.
#include "../RenderTestSupport.h"

#include "render/RenderChain.h"
#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/BuiltinFilter.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/UnsharpMaskKernel.h"
#include "render/kernels/VibranceKernel.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A float picture of varied values: colours from 0 to above 1 with sharp
// steps, alpha from 0 to 1.
FloatImage variedPicture(int width, int height)
{
    FloatImage image(width, height);
    unsigned seed = 7;
    for (int y = 0; y < height; ++y) {
        float* row = image.row(y);
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const float noise = float(seed >> 8) / 16777216.f;
            const float alpha = (x + y) % 5 == 0 ? 0.f : 0.25f + 0.75f * noise;
            for (int c = 0; c < 3; ++c)
                row[4 * x + c] = alpha * ((x / 3 + y + c) % 4 == 0 ? 1.3f * noise : 0.5f * noise);
            row[4 * x + 3] = alpha;
        }
    }
    return image;
}

// The Gaussian's weights from the centre out, normalised over both sides.
std::vector<double> gaussian(double radius, int h)
{
    std::vector<double> w;
    double total = 0;
    for (int i = 0; i <= h; ++i) {
        w.push_back(std::exp(-0.5 * double(i * i) / (radius * radius)));
        total += i == 0 ? w.back() : 2 * w.back();
    }
    for (double& v : w)
        v /= total;
    return w;
}

TEST(UnsharpMaskSpans, VectorLoopsMatchThePlainOnesAtEveryWidth)
{
    for (const int h : {1, 2, 6, 13}) {
        const std::vector<double> wd = gaussian(double(h) / 3.0 + 0.2, h);
        const std::vector<float> w(wd.begin(), wd.end());
        for (const int width : {1, 2, 3, 4, 5, 7, 9, 31, 1029}) {
            SCOPED_TRACE(testing::Message() << "h " << h << ", width " << width);
            const FloatImage picture = variedPicture(width, 2 * h + 1);
            std::vector<const float*> rows;
            for (int y = 0; y <= 2 * h; ++y)
                rows.push_back(picture.row(y));
            // Whole rows, and a span off the middle whose reads reach past it.
            const int x0 = width / 3, x1 = std::max(x0 + 1, 2 * width / 3);
            for (const auto& [from, to] : {std::pair{0, width}, std::pair{x0, x1}}) {
                std::vector<float> padded(size_t(to - from + 2 * h) * 4);
                std::vector<float> vector(size_t(width) * 4, -1.f), plain(size_t(width) * 4, -1.f);
                unsharpMask::sharpenSpan(rows.data(), h, w.data(), 4.f, width, from, to, padded.data(), vector.data(),
                                         true);
                unsharpMask::sharpenSpan(rows.data(), h, w.data(), 4.f, width, from, to, padded.data(), plain.data(),
                                         false);
                const float* centre = rows[size_t(h)];
                for (int j = 0; j < 4 * width; ++j) {
                    const bool inside = j >= 4 * from && j < 4 * to;
                    if (!inside) {
                        ASSERT_EQ(vector[size_t(j)], -1.f) << "float " << j << " outside the span was written";
                        continue;
                    }
                    if (j % 4 == 3) {
                        ASSERT_EQ(vector[size_t(j)], centre[j]) << "alpha at float " << j;
                        ASSERT_EQ(plain[size_t(j)], centre[j]) << "alpha at float " << j;
                    } else {
                        ASSERT_GE(vector[size_t(j)], 0.f);
                        ASSERT_NEAR(vector[size_t(j)], plain[size_t(j)], 2e-6f * (1.f + std::abs(plain[size_t(j)])))
                            << "float " << j << " of [" << from << ", " << to << ")";
                    }
                }
            }
        }
    }
}

// Several output rows made together, in both forms and in more rows than
// one group holds: each row the very floats it gets when made alone.
TEST(UnsharpMaskSpans, RowsMadeTogetherMatchRowsMadeAlone)
{
    for (const int h : {1, 6}) {
        const std::vector<double> wd = gaussian(double(h) / 3.0 + 0.2, h);
        const std::vector<float> w(wd.begin(), wd.end());
        for (const int width : {5, 9, 37}) {
            const int count = unsharpMask::maximumRowsAtOnce + 2;
            const FloatImage picture = variedPicture(width, 2 * h + count);
            std::vector<const float*> rows;
            for (int y = 0; y < 2 * h + count; ++y)
                rows.push_back(picture.row(y));
            const int x0 = width / 4, x1 = width - 1;
            for (const bool vectorised : {true, false}) {
                SCOPED_TRACE(testing::Message() << "h " << h << ", width " << width << ", vector " << vectorised);
                std::vector<float> padded(size_t(x1 - x0 + 2 * h) * 4 * unsharpMask::maximumRowsAtOnce);
                std::vector<std::vector<float>> together(size_t(count), std::vector<float>(size_t(width) * 4, -1.f));
                std::vector<float*> out;
                for (auto& row : together)
                    out.push_back(row.data());
                unsharpMask::sharpenSpans(rows.data(), count, h, w.data(), 3.f, width, x0, x1, padded.data(),
                                          out.data(), vectorised);
                for (int m = 0; m < count; ++m) {
                    std::vector<float> alone(size_t(width) * 4, -1.f);
                    unsharpMask::sharpenSpan(rows.data() + m, h, w.data(), 3.f, width, x0, x1, padded.data(),
                                             alone.data(), vectorised);
                    EXPECT_EQ(together[size_t(m)], alone) << "row " << m;
                }
            }
        }
    }
}

// Widths across the spans the kernel makes a band in, bands of every split.
TEST(UnsharpMaskBand, IsTheClampedGaussianWhateverTheSpansAndBands)
{
    const double radius = 1.6, intensity = 2.5;
    const int h = int(std::ceil(3.0 * radius - 0.5));
    const std::vector<double> w = gaussian(radius, h);
    const UnsharpMaskKernel kernel(radius, float(intensity));
    ASSERT_EQ(kernel.border(), h);
    for (const QSize size : {QSize(3, 7), QSize(1030, 6), QSize(2049, 3)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        const int width = size.width(), height = size.height();
        const FloatImage picture = variedPicture(width, height);
        auto at = [&](int x, int y, int c) {
            return double(picture.row(std::clamp(y, 0, height - 1))[4 * std::clamp(x, 0, width - 1) + c]);
        };
        FloatImage whole(width, height);
        std::vector<float> scratch;
        kernel.processBand(picture, whole.row(0), whole.stride(), 0, height, scratch);
        double worst = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c) {
                    const double v = at(x, y, c);
                    double expected = v;
                    if (c < 3) {
                        double blur = 0;
                        for (int j = -h; j <= h; ++j)
                            for (int i = -h; i <= h; ++i)
                                blur += w[size_t(std::abs(j))] * w[size_t(std::abs(i))] * at(x + i, y + j, c);
                        expected = std::max(0.0, v + intensity * (v - blur));
                    }
                    worst = std::max(worst, std::abs(double(whole.row(y)[4 * x + c]) - expected));
                }
        EXPECT_LT(worst, 1e-5);
        // Any split of the rows gives the very same floats.
        for (const int rows : {1, 2}) {
            FloatImage banded(width, height);
            for (int y0 = 0; y0 < height; y0 += rows)
                kernel.processBand(picture, banded.row(y0), banded.stride(), y0, std::min(height, y0 + rows), scratch);
            for (int y = 0; y < height; ++y)
                ASSERT_TRUE(std::equal(whole.row(y), whole.row(y) + 4 * width, banded.row(y)))
                    << "row " << y << " in bands of " << rows;
        }
    }
}

KernelImage unsharp(const KernelImage& in, double radius, float intensity)
{
    return BuiltinFilter(QString::fromLatin1(unsharpMask::functionName),
                         {{QStringLiteral("inputImage"), in},
                          {QStringLiteral("inputRadius"), radius},
                          {QStringLiteral("inputIntensity"), intensity}},
                         KernelRegistry::shared())
        .outputImage();
}

class UnsharpMaskPasses : public testing_support::ServicesTest {};

// An unsharp mask with a per-pixel stage after it and another pass to
// follow (its rows go through the stage into the next float picture), then
// one that ends the render (its rows go straight to the 8-bit result).
TEST_F(UnsharpMaskPasses, HandingRowsOnAsTheyAreMadeMatchesTheReference)
{
    for (const QSize size : {QSize(300, 61), QSize(37, 40)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        const KernelImage photo = KernelImage::fromImage(render_test::pattern(size.width(), size.height()));
        const KernelImage vibrant = BuiltinFilter(QString::fromLatin1(vibrance::functionName),
                                                  {{QStringLiteral("inputImage"), unsharp(photo, 1.2, 1.5f)},
                                                   {QStringLiteral("inputAmount"), 0.6f}},
                                                  KernelRegistry::shared())
                                        .outputImage();
        const auto plan = preparePlan(unsharp(vibrant, 2.3, 0.8f));
        ASSERT_TRUE(plan);
        ASSERT_EQ(plan->stages.size(), 3u);
        const QImage expected = renderReference(*plan);
        for (const auto& [rows, threads] : std::vector<std::pair<int, int>>{{0, 1}, {0, 3}, {1, 2}, {5, 4}, {17, 8}}) {
            RenderContext context;
            context.setMaximumThreads(threads);
            context.setBandRows(rows);
            EXPECT_EQ(render_test::maxDifference(context.render(*plan), expected), 0)
                << rows << " rows, " << threads << " threads";
            EXPECT_EQ(render_test::maxDifference(context.render(*plan), expected), 0)
                << rows << " rows, " << threads << " threads, buffers reused";
        }
    }
}

// The render chain with clarity, through the real planner and executor.
TEST_F(UnsharpMaskPasses, ChainWithClarityMatchesTheReference)
{
    RenderSnapshot s = render_test::snapshotOf(render_test::pattern(2100, 40));
    s.ip.clarity = 0.6f;
    s.ip.exposure = 0.2f;
    const auto plan = preparePlan(renderChain(s, KernelRegistry::shared()));
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->stageNames().last(), QString::fromLatin1(unsharpMask::functionName));
    ASSERT_FALSE(plan->stages.back().prepared->isIdentity());
    const QImage expected = renderReference(*plan);
    RenderContext context;
    context.setMaximumThreads(4);
    const QImage out = context.render(*plan);
    EXPECT_EQ(render_test::maxDifference(out, expected), 0);
    // Clarity changed the picture: the test renders what it means to.
    s.ip.clarity = 0.f;
    const auto flat = preparePlan(renderChain(s, KernelRegistry::shared()));
    ASSERT_TRUE(flat);
    EXPECT_GT(render_test::maxDifference(context.render(*flat), out), 3);
}

} // namespace
