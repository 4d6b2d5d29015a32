// Every end of every grading slider still renders the photo: each slider row
// is moved to each end of its panel row and of its strip tool, the value
// stored through the row's own mapping, and the render core's final picture
// must still be the photo (its light varies and follows the photo's), never
// one flat colour.
#include "editor/panels/AdjustmentSliders.h"
#include "editor/tools/SliderRange.h"
#include "model/ImagePropertyFields.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "render/KestruneCore.h"
#include "render/RenderContext.h"
#include "render/kernels/KernelRegistry.h"

#include "catalogue/KestruneData.h"
#include "catalogue/OELoadManager.h"

#include "support/TestEnvironment.h"

#include <QImage>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Smooth light from dark to bright with fine detail on it, in colour.
QImage photo()
{
    QImage image(96, 64, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int detail = ((x / 3 + y / 3) % 2) ? 18 : -18;
            const int light = 30 + 2 * x;
            image.setPixel(x, y, qRgb(qBound(0, light + detail, 255), qBound(0, light - detail + y, 255),
                                      qBound(0, light / 2 + 40, 255)));
        }
    return image;
}

std::vector<double> lumas(const QImage& image)
{
    std::vector<double> out;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            out.push_back(0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p));
        }
    return out;
}

double deviation(const std::vector<double>& v)
{
    double mean = 0;
    for (double x : v)
        mean += x;
    mean /= double(v.size());
    double sum = 0;
    for (double x : v)
        sum += (x - mean) * (x - mean);
    return std::sqrt(sum / double(v.size()));
}

// Pearson correlation of two equally long series.
double correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i)
        ma += a[i], mb += b[i];
    ma /= double(a.size()), mb /= double(b.size());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

class SliderEndsRender : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        OELoadManager::resetShared();
        KestruneData::resetShared();
        OELoadManager::shared().loadData();
        KestruneData::shared().loadBlurTypes();
        core = std::make_unique<KestruneCore>(KernelRegistry::shared());
        core->context = std::make_shared<RenderContext>();
    }
    void TearDown() override
    {
        core.reset();
        OELoadManager::resetShared();
        KestruneData::resetShared();
    }
    // The final render of the photo with one field set to `value`.
    QImage render(const AdjustmentSlider& row, float value)
    {
        auto image = std::make_shared<OEImage>(photo());
        core->setImage(image);
        *row.fieldRow().floatIn(*image->ip) = value;
        const std::optional<QImage> picture = core->renderImage(false, false);
        return picture ? *picture : QImage();
    }
    std::unique_ptr<KestruneCore> core;
};

} // namespace

TEST_F(SliderEndsRender, EveryEndOfEverySliderStillShowsThePhoto)
{
    const std::vector<double> source = lumas(photo());
    int ends = 0;
    for (const AdjustmentSlider& row : adjustmentSliders()) {
        // The field values the slider's ends store: the panel row's ends,
        // and the strip slider's ends where the strip sets its range (a
        // tool whose range kind leaves the slider as it is has no ends of
        // its own).
        std::vector<std::pair<QString, float>> stored;
        const SliderMapping panel = row.fieldRow().slider;
        if (row.type) {
            stored.push_back({QStringLiteral("low"), panel.toField(float(row.range.lower))});
            stored.push_back({QStringLiteral("high"), panel.toField(float(row.range.upper))});
        }
        if (const std::optional<SliderBounds> bounds = sliderBounds(row.toolRange); row.tool && bounds) {
            stored.push_back({QStringLiteral("strip low"), row.toolMapping().toField(bounds->minimum)});
            stored.push_back({QStringLiteral("strip high"), row.toolMapping().toField(bounds->maximum)});
        }
        for (const auto& [end, value] : stored) {
            SCOPED_TRACE((row.field + QLatin1Char(' ') + end + QStringLiteral(" = ") + QString::number(value))
                             .toStdString());
            const QImage picture = render(row, value);
            ASSERT_FALSE(picture.isNull());
            ASSERT_EQ(picture.size(), photo().size());
            const std::vector<double> shown = lumas(picture);
            // Not one flat colour: the light still spreads over many levels
            // and follows the photo's (an inverted photo follows it too).
            EXPECT_GT(deviation(shown), 8.0);
            EXPECT_GT(std::abs(correlation(shown, source)), 0.6);
            ++ends;
        }
    }
    // The eighteen rows of the grading panels and the twelve tools of the
    // adjustment strip, two ends each.
    EXPECT_GE(ends, 2 * 18 + 2 * 12);
}
