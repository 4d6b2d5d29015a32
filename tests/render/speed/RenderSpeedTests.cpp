// What the render's speed work must not change: the 8-bit encoder rounds
// as the exact curve does, a look-up table that reads the 8-bit photo
// itself gives exactly what decoding and then the table give, the lens blur's fast path stays within a stated
// tolerance of its direct reference (and exactly sharp at the focus), a
// pass that writes over its own input gives the same picture for every band
// layout, a neighbourhood pass writing straight into the next picture
// gives the reference's picture, and a context reuses its result buffer
// only once the caller has let go of it.
#include "../RenderTestSupport.h"
#include "../lens/LensTestSupport.h"

#include "render/RenderChain.h"
#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/BuiltinFilter.h"
#include "render/kernels/ColourSpace.h"
#include "render/kernels/DiscBlurKernel.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/LUTFilter.h"
#include "render/kernels/LensFilter.h"
#include "render/kernels/PreparedKernel.h"
#include "render/kernels/UnsharpMaskKernel.h"

#include "platform/Services.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace lens_test;

namespace {

// The 8-bit code of a linear value by the curve in double precision.
int exactCode(double linear)
{
    if (!(linear > 0.0))
        return 0;
    if (linear >= 1.0)
        return 255;
    const double s = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return int(std::floor(s * 255.0 + 0.5));
}

// A photograph-like test picture: texture of several scales, edges, and a
// few small bright lights that the blur opens into discs.
QImage texturedPhoto(int width, int height)
{
    QImage p(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double t = 0.5 + 0.2 * std::sin(x * 0.7) * std::cos(y * 0.45) + 0.15 * std::sin((x + 2 * y) * 0.05);
            const bool edge = (x / 23 + y / 17) % 2 == 0;
            const bool light = x % 41 == 20 && y % 37 == 18;
            auto q = [](double c) { return int(std::clamp(c, 0.0, 1.0) * 255 + 0.5); };
            p.setPixel(x, y, light ? qRgb(255, 255, 240)
                                   : qRgb(q(t * (edge ? 0.9 : 0.5)), q(t * 0.7), q(edge ? 0.3 : 0.6 * t)));
        }
    return p;
}

} // namespace

TEST(ColourEncode, RoundsEveryValueAsTheExactCurve)
{
    // Every 3rd float between 2^-14 and 1 (about 36 million values), and the
    // values around each code's threshold.
    const auto& table = colour::encodeTable();
    int wrong = 0;
    float first = 0x1p-14f;
    quint32 bits;
    std::memcpy(&bits, &first, sizeof bits);
    for (;; bits += 3) {
        float v;
        std::memcpy(&v, &bits, sizeof v);
        if (v >= 1.f)
            break;
        if (colour::encode8(v, table) != exactCode(double(v)) && ++wrong < 5)
            ADD_FAILURE() << "linear " << v << " gives " << int(colour::encode8(v, table)) << ", exact "
                          << exactCode(double(v));
    }
    EXPECT_EQ(wrong, 0);
    for (int c = 0; c < 255; ++c) {
        const float t = table.thresholds[c];
        EXPECT_EQ(colour::encode8(t), c + 1);
        EXPECT_EQ(colour::encode8(std::nextafter(t, 0.f)), c);
    }
    for (const auto& [value, code] : std::vector<std::pair<float, int>>{
             {0.f, 0}, {-0.f, 0}, {-1.f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {1e-30f, 0},
             {1.f, 255}, {7.f, 255}, {std::numeric_limits<float>::infinity(), 255}, {0.5f, 188}, {0.18f, 118}})
        EXPECT_EQ(colour::encode8(value), code) << value;
}

// The table stage reads rows of the 8-bit photo directly (no decode pass,
// cells and fractions per code from arrays); every float it writes must
// equal decodeRow followed by the float row function, for every code of
// every channel, translucent and clear pixels, and tables of any size.
TEST(LookUpTableSourceRows, EqualDecodingThenTheTableBitForBit)
{
    // Row: each code in each channel (in three rotations), then a
    // scatter of colours, some of them translucent or clear.
    const int width = 256 * 3 + 64;
    QImage row(width, 1, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 256 * 3; ++x) {
        const int c = x % 256, turn = x / 256;
        const int v[3] = {c, (c * 7 + 3) % 256, 255 - c};
        row.setPixel(x, 0, qRgb(v[turn % 3], v[(turn + 1) % 3], v[(turn + 2) % 3]));
    }
    for (int i = 0; i < 64; ++i) {
        const int a = i % 4 == 0 ? 255 : (i % 4 == 1 ? 0 : 40 + 3 * i);
        row.setPixel(256 * 3 + i, 0, qPremultiply(qRgba((i * 53) % 256, (i * 101) % 256, (i * 197) % 256, a)));
    }
    const QImage opaqueRow = row.convertToFormat(QImage::Format_RGB32);
    struct Case {
        const char* name;
        int levels;
        float intensity;
        bool multiply;
        bool opaque;
    } cases[] = {
        {"64 levels, full", 64, 1.f, false, false}, {"64 levels, opaque photo", 64, 1.f, false, true},
        {"16 levels, partial", 16, 0.6f, false, false}, {"36 levels, multiply", 36, 0.8f, true, false},
        {"2 levels, opaque", 2, 1.f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage table = render_test::lookUpTable(c.levels, [](float rgb[3]) {
            const float r = rgb[0];
            rgb[0] = std::sqrt(rgb[1]);
            rgb[1] = 0.2f + 0.6f * r * rgb[2];
            rgb[2] = 1.f - rgb[2];
        });
        LUTFilter lut(KernelRegistry::shared());
        const QImage& source = c.opaque ? opaqueRow : row;
        lut.inputImage = KernelImage::fromImage(source);
        lut.LUTImage = KernelImage::fromImage(table);
        lut.filterIntensity = c.intensity;
        lut.multiplyMode = c.multiply;
        const KernelImage recipe = lut.outputImage();
        const auto entry = KernelRegistry::shared().find(QString::fromLatin1(LUTFilter::functionName));
        ASSERT_TRUE(entry);
        const auto prepared = entry->prepare(recipe.arguments(), recipe.extent());
        ASSERT_TRUE(prepared);
        ASSERT_TRUE(prepared->readsSourceRows());
        // The whole row, and a row that ends inside a group of eight (rows
        // are read eight pixels at a time where the processor allows).
        for (const int w : {width, width - 5}) {
            std::vector<float> decoded(size_t(w) * 4), viaDecode(decoded.size()), direct(decoded.size());
            colour::decodeRow(source.constScanLine(0), decoded.data(), w, c.opaque);
            prepared->processRow(decoded.data(), viaDecode.data(), w, 0);
            prepared->processSourceRow(source.constScanLine(0), direct.data(), w, 0, c.opaque);
            int unequal = 0;
            for (size_t i = 0; i < direct.size(); ++i)
                if (std::memcmp(&direct[i], &viaDecode[i], sizeof(float)) != 0 && ++unequal <= 3)
                    ADD_FAILURE() << "width " << w << ", pixel " << i / 4 << " channel " << i % 4 << ": " << direct[i]
                                  << " vs " << viaDecode[i];
            EXPECT_EQ(unequal, 0) << "width " << w;
        }
    }
}

class LensFastPathTest : public ::testing::Test {
protected:
    KernelImage recipe(const QImage& photo, float blur, bool draft, int sides, float rgbSplit = 0.f) const
    {
        LensFilter lens(library());
        lens.inputImage = KernelImage::fromImage(photo);
        // Sharp on the left third, then a ramp to full blur on the right.
        lens.depthImage = KernelImage::fromImage(mask(90, 30, [](int x, int) { return (x - 30) * 255 / 50; }));
        lens.renderQuality = RenderQuality::high;
        lens.draftMode = draft;
        lens.ip.blur = blur;
        lens.ip.apertureSides = sides;
        lens.ip.rimBoost = 0.2f;
        lens.ip.blurHighlights = 0.5f;
        lens.ip.rgbSplit = rgbSplit;
        return lens.outputImage();
    }
};

// The fast path gathers large radii on reduced copies and small radii with
// fewer taps; the reference gathers everything at full size. Stated
// tolerance: a mean difference of at most 2.5 of 255 per channel, and
// the sharp third equal pixel for pixel.
TEST_F(LensFastPathTest, StaysWithinToleranceOfTheDirectReference)
{
    const QImage photo = texturedPhoto(360, 240);
    struct Case {
        const char* name;
        float blur;
        bool draft;
        int sides;
        float rgbSplit;
    };
    const std::vector<Case> cases = {
        {"radius 11, round", 1.0f, false, 0, 0.f},
        {"radius 22, hexagon", 2.0f, false, 6, 0.f},
        {"radius 22, draft", 2.0f, true, 5, 0.f},
        {"radius 16, colour fringes", 1.5f, false, 0, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KernelImage r = recipe(photo, c.blur, c.draft, c.sides, c.rgbSplit);
        const QImage reference = renderReference(r);
        const QImage fast = renderParallel(r, 3);
        ASSERT_FALSE(reference.isNull());
        ASSERT_EQ(fast.size(), reference.size());
        const PictureDifference d = pictureDifference(fast, reference);
        EXPECT_LE(d.mean, 2.5) << "max " << d.largest;
        const QImage sharpFast = fast.copy(0, 0, 110, 240), sharpReference = reference.copy(0, 0, 110, 240);
        EXPECT_EQ(sharpFast, sharpReference) << "the focus stays exactly sharp";
        EXPECT_EQ(sharpFast.convertToFormat(QImage::Format_RGB32), photo.copy(0, 0, 110, 240));
        // The blur happened: the right side lost its texture in both.
        const QRect right(300, 20, 50, 200);
        EXPECT_LT(detail(fast, right), detail(photo, right) / 3);
        EXPECT_LT(detail(reference, right), detail(photo, right) / 3);
    }
}

// The lens pass writes its result over its own input (it reads only a
// border of rows beyond each band once the reduced copies exist), holding
// each band's edge rows back, in the idle 8-bit result buffer when they
// fit there (the tall picture's layouts) and in a buffer of their own
// otherwise: any band layout and thread count gives the same picture as
// one band, and a result the caller still holds is never written over.
TEST(InPlacePass, EveryBandLayoutGivesTheSamePicture)
{
    struct Case {
        int width, height;
        std::vector<std::pair<int, int>> layouts; // band rows (0: the executor's choice), threads
    };
    const std::vector<Case> cases = {
        {400, 150, {{3, 4}, {9, 2}, {20, 3}, {37, 5}, {0, 8}}},
        {400, 900, {{120, 4}, {150, 3}, {40, 8}, {0, 8}, {0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.width).arg(c.height).toStdString());
        RenderSnapshot s;
        s.photo = texturedPhoto(c.width, c.height);
        s.lutImage = platform::Services::current().resources().image("original.png");
        s.guideImage = mask(20, 20, [](int, int) { return 128; });
        s.blurMaskImage = mask(40, 40, [](int x, int y) { return (x + y) * 4; });
        s.hasMaskImage = true;
        s.ip.blur = 1.5f;
        s.ip.rgbSplit = 0.3f;
        // A neighbourhood stage after the lens pass, so that it is not the
        // last (the unsharp radius is 0.0005 of the width: 400 pixels give
        // one tap each side).
        s.ip.clarity = 0.5f;
        s.ip.exposure = 0.3f;
        const auto plan = preparePlan(renderChain(s, KernelRegistry::shared(), lensBlurStage));
        ASSERT_TRUE(plan);
        ASSERT_TRUE(plan->stageNames().contains(QString::fromLatin1(LensFilter::functionName)));
        ASSERT_EQ(plan->stageNames().last(), QString::fromLatin1(unsharpMask::functionName));
        ASSERT_FALSE(plan->stages.back().prepared->isIdentity());
        RenderContext whole;
        whole.setMaximumThreads(1);
        whole.setBandRows(c.height);
        const QImage expected = whole.render(*plan).copy();
        for (const auto& [rows, threads] : c.layouts) {
            RenderContext banded;
            banded.setMaximumThreads(threads);
            banded.setBandRows(rows);
            const QImage first = banded.render(*plan);
            const QImage second = banded.render(*plan); // while the first is held
            EXPECT_EQ(maxDifferenceOf(first, expected), 0) << rows << " rows, " << threads << " threads";
            EXPECT_EQ(maxDifferenceOf(second, expected), 0) << rows << " rows, " << threads << " threads, again";
        }
    }
}

// A neighbourhood pass with no per-pixel stage after it and another pass
// to follow writes its bands straight into the next float picture (a disc
// blur before an unsharp mask, as an element's blur and clarity run); it
// must give the reference's picture for every band layout, including the
// executor's own choice of whole rounds of bands.
TEST(NeighbourhoodPass, WritingStraightIntoTheNextPictureMatchesTheReference)
{
    const KernelRegistry& library = KernelRegistry::shared();
    for (const QSize size : {QSize(64, 50), QSize(300, 333)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        const KernelImage photo = KernelImage::fromImage(texturedPhoto(size.width(), size.height()));
        const KernelImage disc = BuiltinFilter(QString::fromLatin1(discBlur::functionName),
                                               {{QStringLiteral("inputImage"), photo}, {QStringLiteral("inputRadius"), 7.f}},
                                               library)
                                     .outputImage();
        const KernelImage recipe = BuiltinFilter(QString::fromLatin1(unsharpMask::functionName),
                                                 {{QStringLiteral("inputImage"), disc},
                                                  {QStringLiteral("inputRadius"), 2.0},
                                                  {QStringLiteral("inputIntensity"), 1.5f}},
                                                 library)
                                       .outputImage();
        const auto plan = preparePlan(recipe);
        ASSERT_TRUE(plan);
        ASSERT_EQ(plan->stages.size(), 2u);
        const QImage expected = renderReference(*plan);
        for (const auto& [rows, threads] : std::vector<std::pair<int, int>>{{0, 1}, {0, 3}, {0, 8}, {5, 4}, {17, 2}}) {
            RenderContext context;
            context.setMaximumThreads(threads);
            context.setBandRows(rows);
            EXPECT_EQ(maxDifferenceOf(context.render(*plan), expected), 0) << rows << " rows, " << threads << " threads";
        }
    }
}

TEST(RenderContextOutput, ReusesItsBufferOnlyOnceTheCallerLetsGo)
{
    RenderSnapshot bright, dark;
    for (RenderSnapshot* s : {&bright, &dark}) {
        s->photo = texturedPhoto(64, 48);
        s->lutImage = platform::Services::current().resources().image("original.png");
        s->guideImage = mask(8, 8, [](int, int) { return 0; });
    }
    dark.ip.exposure = -2.f;
    const auto brightPlan = preparePlan(renderChain(bright, KernelRegistry::shared()));
    const auto darkPlan = preparePlan(renderChain(dark, KernelRegistry::shared()));
    ASSERT_TRUE(brightPlan && darkPlan);
    RenderContext context;
    const QImage expectedBright = renderReference(*brightPlan), expectedDark = renderReference(*darkPlan);

    // Held by the caller: the next render must not write into it.
    const QImage held = context.render(*brightPlan);
    const QImage next = context.render(*darkPlan);
    EXPECT_EQ(held, expectedBright);
    EXPECT_EQ(next, expectedDark);
    EXPECT_NE(held.constBits(), next.constBits());

    // Dropped by the caller: the next render of that size writes the same memory.
    const uchar* buffer;
    {
        const QImage first = context.render(*brightPlan);
        buffer = first.constBits();
    }
    const QImage second = context.render(*darkPlan);
    EXPECT_EQ(second.constBits(), buffer);
    EXPECT_EQ(second, expectedDark);
}
