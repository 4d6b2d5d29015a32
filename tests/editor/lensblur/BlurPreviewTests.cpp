// The pictures of the lens-blur types, rendered at build time: one per row
// of the shipped table, at the size the panel shows, each a render of the
// sample photograph (close to it in colour) with that row's blur (softer
// than the photograph), and no two rows alike.
#include "catalogue/KestruneData.h"
#include "platform/Services.h"
#include "platform/resources/Resources.h"

#include "support/TestEnvironment.h"

#include <QImage>

#include <cmath>

namespace {

class BlurPreviewTest : public testing_support::ServicesTest {
protected:
    void TearDown() override { KestruneData::resetShared(); }
};

QImage rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// Mean absolute difference of two pictures of one size, in 8-bit steps.
double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// Mean absolute difference of horizontal neighbours: the picture's sharpness.
double edgeEnergy(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 1; x < image.width(); ++x)
            sum += std::abs(qGray(image.pixel(x, y)) - qGray(image.pixel(x - 1, y)));
    return sum / (double(image.width() - 1) * image.height());
}

TEST_F(BlurPreviewTest, EveryTypeShowsTheSamplePhotographWithItsOwnBlur)
{
    KestruneData& data = KestruneData::shared();
    data.loadBlurTypes();
    ASSERT_GE(data.blurTypes.size(), 2);
    const platform::Resources& resources = services().resources();
    const QImage sampleSource = resources.image("defaultImage.jpg");
    ASSERT_FALSE(sampleSource.isNull());

    QList<QImage> pictures;
    for (const BlurType& type : data.blurTypes) {
        SCOPED_TRACE(qPrintable(type.iconPath));
        const QImage picture = rgb(resources.image(type.iconPath));
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(360, 240));
        const QImage filled = rgb(sampleSource.scaled(picture.size(), Qt::KeepAspectRatioByExpanding,
                                                      Qt::SmoothTransformation));
        const QImage sample = filled.copy((filled.width() - picture.width()) / 2,
                                          (filled.height() - picture.height()) / 2, picture.width(), picture.height());
        EXPECT_LT(meanDifference(picture, sample), 20.0);
        // The bound tells scenes apart: upside down the sample is far from itself.
        if (pictures.isEmpty()) {
            EXPECT_GT(meanDifference(sample.mirrored(false, true), sample), 20.0);
        }
        if (type.blur > 0) {
            EXPECT_LT(edgeEnergy(picture), edgeEnergy(sample) * 0.95);
        }
        pictures.append(picture);
    }
    for (qsizetype a = 0; a < pictures.size(); ++a)
        for (qsizetype b = a + 1; b < pictures.size(); ++b)
            EXPECT_GT(meanDifference(pictures[a], pictures[b]), 0.2) << a << " and " << b;
}

} // namespace
