// Guide planes share the values of recently prepared images: a mask that
// was edited since (same QImage object, new contents) or a different mask
// must never get another image's values, and a plane keeps its values
// while later preparations push them out of the shared cache.
#include "render/kernels/GuidePlane.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

QImage greyMask(int width, int height, int value)
{
    QImage mask(width, height, QImage::Format_Grayscale8);
    mask.fill(value);
    return mask;
}

TEST(GuidePlaneValues, FollowTheImageAsItIsNowNotAnEarlierOne)
{
    QImage mask = greyMask(8, 6, 51);
    GuidePlane before;
    ASSERT_TRUE(before.prepare(mask));
    EXPECT_FLOAT_EQ(before.sample(0.5f, 0.5f), 0.2f);

    // Edited in place: the same object, new contents.
    mask.fill(204);
    GuidePlane after;
    ASSERT_TRUE(after.prepare(mask));
    EXPECT_FLOAT_EQ(after.sample(0.5f, 0.5f), 0.8f);
    EXPECT_FLOAT_EQ(before.sample(0.5f, 0.5f), 0.2f); // the earlier plane is unchanged

    // Other masks of the same size, more than the shared cache holds, and a
    // colour image (reduced to its luminance).
    QImage colour(8, 6, QImage::Format_RGB32);
    colour.fill(qRgb(255, 255, 255));
    const std::vector<std::pair<QImage, float>> masks = {
        {greyMask(8, 6, 0), 0.f}, {greyMask(8, 6, 255), 1.f}, {colour, 1.f}, {greyMask(8, 6, 102), 0.4f}};
    std::vector<GuidePlane> planes(masks.size());
    for (size_t i = 0; i < masks.size(); ++i)
        ASSERT_TRUE(planes[i].prepare(masks[i].first));
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < masks.size(); ++i) {
            GuidePlane again;
            ASSERT_TRUE(again.prepare(masks[i].first));
            EXPECT_FLOAT_EQ(again.sample(0.3f, 0.7f), masks[i].second) << "mask " << i << ", round " << round;
            EXPECT_FLOAT_EQ(planes[i].sample(0.3f, 0.7f), masks[i].second) << "mask " << i << ", round " << round;
        }
    EXPECT_EQ(after.width(), 8);
    EXPECT_EQ(after.height(), 6);

    GuidePlane empty;
    EXPECT_FALSE(empty.prepare(QImage()));
    EXPECT_TRUE(empty.isNull());
}

} // namespace
