// Every base photo starts with the stock masks the build generates; without
// them the lens blur has nothing to shape its focus with.
#include "model/OEImage.h"
#include "support/TestEnvironment.h"

class StockMasksTest : public testing_support::ServicesTest {};

TEST_F(StockMasksTest, ANewBasePhotoFindsEveryStockMask)
{
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::gray);
    OEImage image(photo);
    const struct {
        const char* name;
        const QImage& mask;
    } rows[] = {
        {"radialMask", image.radialImage},         {"linearMask", image.linearImage},
        {"gradientMask", image.gradientImage},     {"edgeMask", image.edgeImage},
        {"radialMaskPreview", image.radialImagePreview}, {"radialMaskInvert", image.radialInvertImage},
        {"edgeMaskInvert", image.edgeImageInvert},
    };
    for (const auto& row : rows) {
        ASSERT_FALSE(row.mask.isNull()) << row.name;
        EXPECT_EQ(row.mask.width() * 3, row.mask.height() * 4) << row.name << " keeps the photo's 4:3 shape";
    }
    // The radial mask keeps the centre sharp and blurs the corners; its inverse the other way round.
    const QPoint centre(image.radialImage.width() / 2, image.radialImage.height() / 2);
    EXPECT_LT(qGray(image.radialImage.pixel(centre)), 10);
    EXPECT_GT(qGray(image.radialImage.pixel(0, 0)), 245);
    EXPECT_GT(qGray(image.radialInvertImage.pixel(centre)), 245);
    // The depth mask starts as the radial one.
    EXPECT_EQ(image.depthImage.cacheKey(), image.radialImage.cacheKey());
}
