// The lens blur as it renders (block gathers of eight neighbouring pixels,
// the row composite over the reduced copies, vector forms) held to the lens
// as it was first built (each pixel gathered on its own and composited in
// plain loops) on real photographs (Debian's opencv-doc samples). Stated
// tolerance, per colour channel of the 8-bit result: a mean difference of
// at most 1 of 255 over the picture and a largest of at most 6 of 255
// anywhere in it. The cases sweep the radius over the reduced copies and
// the full-size gathers (a ramp mask), through steep changes of radius (a
// ring mask), and cover the apertures, lights, colour fringes and draft.
#include "LensTestSupport.h"

#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/LensFilter.h"
#include "render/kernels/lens/LensBlurKernel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace lens_test;

namespace {

const QString lensSampleFolder = QStringLiteral("/usr/share/doc/opencv-doc/examples/data/");

// The plan's lens stage as it renders (a new kernel: a prepared kernel
// keeps the reduced copies of the render it served), or in the reference
// form, the lens as it was first built: every pixel gathered on its own,
// full size below the base radius it had (4 pixels, 2 in draft), and
// composited from the reduced copies pixel by pixel in plain loops, so
// that neither the gathers nor the blend between copies are shared with
// the form that renders.
RenderPlan lensToleranceForm(const RenderPlan& plan, bool reference)
{
    RenderPlan form = plan;
    for (PlannedStage& stage : form.stages)
        if (auto* lens = dynamic_cast<const LensBlurKernel*>(stage.prepared.get())) {
            LensParameters parameters = lens->parameters();
            if (reference) {
                parameters.pixelGathers = true;
                parameters.plainLoops = true;
                parameters.setBaseRadius(parameters.draft ? 2.f : 4.f);
            }
            stage.prepared = std::make_shared<LensBlurKernel>(std::move(parameters));
        }
    return form;
}

} // namespace

TEST(LensTolerance, TheLensStaysWithinTheStatedToleranceOfItsReferenceFormOnPhotographs)
{
    enum class Guide { ramp, ring };
    struct Case {
        const char* name;
        const char* photo;
        int scale; // the photograph enlarged this many times
        float blur;
        int apertureType, sides;
        float rimBoost, highlights, rgbSplit;
        bool draft;
        Guide guide;
    };
    const std::vector<Case> cases = {
        {"baboon, hexagon over the reduced copies", "baboon", 3, 1.f, 0, 6, 0.2f, 0.5f, 0.05f, false, Guide::ramp},
        {"fruits, round with bright lights", "fruits", 2, 1.f, 0, 0, 0.f, 1.f, 0.f, false, Guide::ramp},
        {"fruits, tall slit", "fruits", 1, 2.f, 2, 0, 0.f, 0.5f, 0.f, false, Guide::ramp},
        {"baboon, pentagon, boosted rim, steep ring", "baboon", 2, 1.5f, 0, 5, 1.f, 0.8f, 0.f, false, Guide::ring},
        {"fruits, wide fringes, steep ring", "fruits", 2, 1.f, 0, 6, 0.3f, 0.5f, 0.3f, false, Guide::ring},
        {"baboon, draft", "baboon", 2, 1.f, 0, 6, 0.2f, 0.5f, 0.05f, true, Guide::ramp},
    };
    const QImage ramp = mask(64, 8, [](int x, int) { return x * 255 / 63; });
    // Sharp in a disc, blurred all round it, with a steep rise between.
    const QImage ring = mask(64, 64, [](int x, int y) {
        const double d = std::hypot(x - 31.5, y - 31.5) / 32.0;
        return int(std::clamp((d - 0.3) / 0.1, 0.0, 1.0) * 255);
    });
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString path = lensSampleFolder + QLatin1String(k.photo) + QStringLiteral(".jpg");
        if (!QFile::exists(path))
            GTEST_SKIP() << qPrintable(path) << " is missing: install Debian's opencv-doc package";
        QImage photo(path);
        ASSERT_FALSE(photo.isNull());
        photo = photo.scaled(photo.size() * k.scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_RGB32);
        LensFilter lens(library());
        lens.inputImage = KernelImage::fromImage(photo);
        lens.depthImage = KernelImage::fromImage(k.guide == Guide::ramp ? ramp : ring);
        lens.renderQuality = RenderQuality::high;
        lens.draftMode = k.draft;
        lens.ip.blur = k.blur;
        lens.ip.apertureType = k.apertureType;
        lens.ip.apertureSides = k.sides;
        lens.ip.rimBoost = k.rimBoost;
        lens.ip.blurHighlights = k.highlights;
        lens.ip.rgbSplit = k.rgbSplit;
        const auto plan = preparePlan(lens.outputImage());
        ASSERT_TRUE(plan);
        RenderContext context;
        context.setMaximumThreads(4);
        const QImage pixels = context.render(lensToleranceForm(*plan, true));
        const QImage blocks = context.render(lensToleranceForm(*plan, false));
        ASSERT_FALSE(pixels.isNull());
        ASSERT_EQ(blocks.size(), pixels.size());
        EXPECT_GT(pictureDifference(pixels, photo.convertToFormat(QImage::Format_ARGB32_Premultiplied)).mean,
                  2.0)
            << "it blurs";
        const PictureDifference d = pictureDifference(blocks, pixels);
        EXPECT_LE(d.mean, 1.0);
        EXPECT_LE(d.largest, 6);
    }
}
