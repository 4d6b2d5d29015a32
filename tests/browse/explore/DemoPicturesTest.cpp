// The demo pictures behind the demo picker: every row of the inspiration
// table belongs to one of the picker's two categories (0 pictures, 1
// portraits), both categories have rows, every picture and icon exists, and
// each portrait is a figure before a backdrop that the program's person
// segmenter cuts out: the figure's head, body and legs are kept, the backdrop
// around it is not.
#include "catalogue/KestruneData.h"
#include "platform/resources/Resources.h"
#include "platform/vision/GrabCutSegmentationModel.h"
#include "platform/vision/SegmentationModel.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

class DemoPicturesTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        KestruneData::resetShared();
        KestruneData::shared().loadInspirationImages();
    }
    void TearDown() override { KestruneData::resetShared(); }
};

TEST_F(DemoPicturesTest, EveryRowIsAPictureOrAPortraitWithItsPictures)
{
    const QList<InspirationImage>& rows = KestruneData::shared().InspirationImages;
    ASSERT_FALSE(rows.isEmpty());
    int counts[2] = {0, 0};
    platform::Resources& resources = platform::Resources::shared();
    for (const InspirationImage& row : rows) {
        SCOPED_TRACE(row.imagePath.toStdString());
        ASSERT_TRUE(row.categoryID == 0 || row.categoryID == 1) << row.categoryID;
        ++counts[row.categoryID];
        EXPECT_FALSE(row.prompt.isEmpty());
        const QImage picture = resources.image(row.imagePath);
        ASSERT_FALSE(picture.isNull());
        EXPECT_FALSE(resources.image(row.iconPath).isNull());
        if (row.categoryID == 1) {
            EXPECT_GT(picture.height(), picture.width());
        }
    }
    EXPECT_GT(counts[0], 0);
    EXPECT_GT(counts[1], 0);
}

TEST_F(DemoPicturesTest, ThePersonSegmenterCutsTheFigureOutOfEachPortrait)
{
    GrabCutSegmentationModel segmenter;
    int portraits = 0;
    for (const InspirationImage& row : KestruneData::shared().InspirationImages) {
        if (row.categoryID != 1)
            continue;
        ++portraits;
        SCOPED_TRACE(row.imagePath.toStdString());
        const QImage picture = platform::Resources::shared().image(row.imagePath);
        ASSERT_FALSE(picture.isNull());
        const std::optional<MultiArray> labels = segmenter.predict(picture);
        ASSERT_TRUE(labels.has_value());
        const qsizetype h = labels->shape().at(0), w = labels->shape().at(1);
        const auto person = [&](double u, double v) {
            return labels->value2D(qsizetype(v * (h - 1)), qsizetype(u * (w - 1))) == DeepLabV3::personLabel;
        };
        // The generated figure stands centred from 16 % to 88 % of the height.
        EXPECT_TRUE(person(0.5, 0.21)) << "face";
        EXPECT_TRUE(person(0.5, 0.37)) << "chest";
        EXPECT_TRUE(person(0.47, 0.69)) << "left leg";
        EXPECT_FALSE(person(0.06, 0.06)) << "backdrop, upper left";
        EXPECT_FALSE(person(0.94, 0.06)) << "backdrop, upper right";
        EXPECT_FALSE(person(0.15, 0.5)) << "backdrop, left of the figure";
        EXPECT_FALSE(person(0.85, 0.5)) << "backdrop, right of the figure";
        qsizetype kept = 0;
        for (qsizetype y = 0; y < h; ++y)
            for (qsizetype x = 0; x < w; ++x)
                kept += labels->value2D(y, x) == DeepLabV3::personLabel;
        const double share = double(kept) / double(w * h);
        EXPECT_GT(share, 0.06);
        EXPECT_LT(share, 0.4);
    }
    EXPECT_GT(portraits, 0);
}

} // namespace
