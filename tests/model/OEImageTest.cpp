// The base photo's mask set: its initial fields and the size cap.
#include "model/OEImage.h"

#include "model/OEImageProperties.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

TEST(OEImageSize, LargePhotosAreReducedByOneFactor)
{
    struct Case {
        QSize in;
        QSize out;
    };
    // One factor scales both sides so that the longer one lands on 8000: 12000x6000 is multiplied
    // by 8000/12000 and gives 8000x4000. For 8001x100 the short side comes to about 99.99 and must
    // round to 100, not be cut to 99.
    const Case cases[] = {
        {{8000, 6000}, {8000, 6000}}, {{12000, 6000}, {8000, 4000}}, {{6000, 12000}, {4000, 8000}},
        {{8001, 100}, {8000, 100}},   {{100, 100}, {100, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OEImage::reducedSize(c.in), c.out) << c.in.width() << "x" << c.in.height();

    QImage photo(120, 60, QImage::Format_RGB32);
    photo.fill(Qt::yellow);
    EXPECT_EQ(OEImage::reducedPhoto(photo, 80).size(), QSize(80, 40));
    // A cap equal to the longer side changes nothing, and the equal cache key shows that the
    // photo's own pixel data comes back, not a same-sized copy.
    const QImage kept = OEImage::reducedPhoto(photo, 120);
    EXPECT_EQ(kept.cacheKey(), photo.cacheKey());
}

class OEImageTest : public testing_support::ServicesTest {};

TEST_F(OEImageTest, NewImageHasItsInitialFields)
{
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(Qt::gray);
    OEImage image(photo);
    EXPECT_EQ(image.originalImage.size(), QSize(640, 480));
    EXPECT_EQ(image.activeMaskType, BlurMaskType::linear);
    EXPECT_EQ(image.horizon, 0.5);
    // The expected size differs from the 640x480 photo passed in, so this field does not follow
    // the photo's pixel size.
    EXPECT_EQ(image.originalSize, QSizeF(4032, 3024));
    EXPECT_EQ(image.depthImage.cacheKey(), image.radialImage.cacheKey());
    EXPECT_TRUE(image.matteImage.isNull());
    EXPECT_TRUE(image.focusImage.isNull());
    EXPECT_TRUE(image.eyesMask.isNull());
    EXPECT_EQ(image.delegate, nullptr);
    ASSERT_TRUE(image.ip);
    EXPECT_TRUE(*image.ip == OEImageProperties());
    ASSERT_TRUE(image.pdlFaceDetector2);
    EXPECT_EQ(image.pdlFaceDetector2->delegate, &image);
    EXPECT_FALSE(image.pdlFaceDetector2->faceDetected);
}

TEST(BlurMaskTypeValues, RawValuesNameTheKinds)
{
    EXPECT_EQ(blurMaskTypeFromRawValue(0), BlurMaskType::none);
    EXPECT_EQ(blurMaskTypeFromRawValue(8), BlurMaskType::depth);
    // 9 and -1 lie just outside the tested ends 0 and 8, and give an empty result instead of being
    // clamped.
    EXPECT_FALSE(blurMaskTypeFromRawValue(9));
    EXPECT_FALSE(blurMaskTypeFromRawValue(-1));
}
