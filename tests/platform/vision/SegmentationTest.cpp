// Label maps, the segmentation service's mask and its delivery rules, and
// the classical segmenter on a generated picture.
#include "platform/vision/GrabCutSegmentationModel.h"
#include "platform/vision/MultiArray.h"
#include "platform/vision/PDLVision.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// A model that answers with a fixed label map and counts its calls.
class FixedModel final : public SegmentationModel {
public:
    explicit FixedModel(MultiArray labels) : labels_(std::move(labels)) {}
    // Hands out a copy of the stored map on each call and ignores the picture, so map and photo
    // can have unrelated sizes.
    std::optional<MultiArray> predict(const QImage&) override
    {
        ++calls;
        return labels_;
    }
    int calls = 0;

private:
    MultiArray labels_;
};

class RecordingDelegate final : public PDLVisionDelegate {
public:
    void segmentationComplete(const QImage& mask) override { masks.append(mask); }
    QList<QImage> masks;
};

MultiArray labelMap(int height, int width, const std::function<int(int, int)>& label)
{
    MultiArray a({height, width}, MultiArray::int32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            a.setValue2D(y, x, label(y, x));
    return a;
}

TEST(MultiArray, TwoByThreeLabelMapKeepsItsRealRowsAndColumns)
{
    // Two rows of three: background only in row 0, column 2 and row 1, column 0.
    const MultiArray a = labelMap(2, 3, [](int y, int x) { return (y == 0 && x == 2) || (y == 1 && x == 0) ? 0 : 7; });
    const auto mask = a.labelMaskBytes();
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->width, 3);
    EXPECT_EQ(mask->height, 2);
    EXPECT_EQ(mask->bytes, QByteArray("\x00\x00\xff\xff\x00\x00", 6));
    // Background comes out at 255 and label 7 at 0, so the labels are not scaled as numbers into
    // the range.
    const QImage grey = a.cgImage(0, 255);
    ASSERT_EQ(grey.size(), QSize(3, 2));
    EXPECT_EQ(qGray(grey.pixel(2, 0)), 255);
    EXPECT_EQ(qGray(grey.pixel(0, 1)), 255);
    EXPECT_EQ(qGray(grey.pixel(1, 1)), 0);
}

// Element (0, y, x) lies at index y × 1 + x × 4, so (1,0) is v[1] and (0,1) is v[4]; a reader that
// assumed packed rows would pick up the padding. The refused array needs index 1 × 2 + 1 × 1 = 3,
// which takes 16 bytes of storage, and gets 8.
TEST(MultiArray, StridedAndBatchedArraysAreReadThroughTheirStrides)
{
    // Shape 1 × 2 × 2 stored column-major with padding: strides (8, 1, 4).
    QByteArray storage(8 * 4, '\0');
    qint32* v = reinterpret_cast<qint32*>(storage.data());
    v[0] = 0; // (0,0)
    v[1] = 3; // (1,0)
    v[4] = 3; // (0,1)
    v[5] = 0; // (1,1)
    v[2] = v[3] = v[6] = v[7] = 99; // padding never read
    const MultiArray a({1, 2, 2}, {8, 1, 4}, MultiArray::int32, storage);
    ASSERT_TRUE(a.isValid());
    const auto mask = a.labelMaskBytes();
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->bytes, QByteArray("\xff\x00\x00\xff", 4));
    // Strides reaching past the storage are refused.
    EXPECT_FALSE(MultiArray({2, 2}, {2, 1}, MultiArray::int32, QByteArray(8, '\0')).isValid());
    EXPECT_FALSE(MultiArray({4}, MultiArray::int32).labelMaskBytes());
    EXPECT_TRUE(MultiArray({4}, MultiArray::int32).cgImage(0, 255).isNull());
}

// Converting to an integer before the comparison would turn 0.5 into 0 and make it background. The
// two elements that are not set must read as zero.
TEST(MultiArray, FloatLabelsCountZeroAsBackground)
{
    MultiArray a({1, 3}, MultiArray::float32);
    a.setValue2D(0, 1, 0.5);
    const auto mask = a.labelMaskBytes();
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->bytes, QByteArray("\xff\x00\xff", 3));
}

class PDLVisionTest : public testing_support::ServicesTest {
protected:
    static QImage photo(int w, int h, QColor c = Qt::darkGreen)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(c);
        return image;
    }
};

// Each map column covers 40 / 4 = 10 photo columns, so x = 2 samples column 0 and x = 37 column 3,
// both well away from the edge at x = 20 where scaling could blend the values.
TEST_F(PDLVisionTest, MaskIsWhiteOverBackgroundAndTransparentOverSubjectsAtPhotoSize)
{
    // Subject (label 15) in the right half of a 4 × 2 map; photo 40 × 30.
    auto model = std::make_unique<FixedModel>(labelMap(2, 4, [](int, int x) { return x >= 2 ? 15 : 0; }));
    PDLVision vision(std::move(model));
    RecordingDelegate delegate;
    vision.delegate = &delegate;
    vision.loadModel();
    ASSERT_TRUE(vision.modelLoaded());
    vision.segment(photo(40, 30));
    // segment queues its work on the virtual clock, so the delegate's list stays empty until this
    // call.
    clock().runPending();
    ASSERT_EQ(delegate.masks.size(), 1);
    const QImage mask = delegate.masks.first().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(mask.size(), QSize(40, 30));
    EXPECT_EQ(mask.pixel(2, 15), qRgba(255, 255, 255, 255));
    EXPECT_EQ(qAlpha(mask.pixel(37, 15)), 0);
}

// Label 0 everywhere gives a fully opaque mask and label 4 everywhere a fully transparent one.
// Uniform maps have no edge to blend, so each pixel can be compared exactly.
TEST_F(PDLVisionTest, AllBackgroundAndNoBackgroundMaps)
{
    struct Row { int label; int alpha; };
    for (const Row row : {Row{0, 255}, Row{4, 0}}) {
        PDLVision vision(std::make_unique<FixedModel>(labelMap(3, 3, [&](int, int) { return row.label; })));
        RecordingDelegate delegate;
        vision.delegate = &delegate;
        vision.loadModel();
        vision.segment(photo(9, 9));
        clock().runPending();
        ASSERT_EQ(delegate.masks.size(), 1);
        const QImage mask = delegate.masks.first().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(qAlpha(mask.pixel(x, y)), row.alpha) << row.label << " at " << x << "," << y;
    }
}

// A single dimension has no rows and columns to build a mask from; the delegate is then not called
// at all, not even with an empty mask.
TEST_F(PDLVisionTest, OneDimensionalMapDeliversNothing)
{
    PDLVision vision(std::make_unique<FixedModel>(MultiArray({5}, MultiArray::int32)));
    RecordingDelegate delegate;
    vision.delegate = &delegate;
    vision.loadModel();
    vision.segment(photo(5, 5));
    clock().runPending();
    EXPECT_TRUE(delegate.masks.isEmpty());
}

TEST_F(PDLVisionTest, LateResultForAnOlderPhotoIsDropped)
{
    // The service owns the model; the plain pointer is kept to read the call count and is valid
    // while vision lives.
    auto* model = new FixedModel(labelMap(2, 2, [](int, int) { return 0; }));
    PDLVision vision{std::unique_ptr<SegmentationModel>(model)};
    RecordingDelegate delegate;
    vision.delegate = &delegate;
    vision.loadModel();
    // The virtual clock runs background work only when told: both photos are
    // handed over before either result arrives.
    vision.segment(photo(10, 10));
    vision.segment(photo(20, 12));
    clock().runPending();
    // The older photo still runs through the model and its result is dropped afterwards, so a
    // newer photo does not cancel queued work. The photo sizes differ to show which mask survived.
    EXPECT_EQ(model->calls, 2);
    ASSERT_EQ(delegate.masks.size(), 1);
    EXPECT_EQ(delegate.masks.first().size(), QSize(20, 12));
}

// The delegate is declared outside the block and outlives the service, so a stray delivery would
// show up in its list.
TEST_F(PDLVisionTest, ResultAfterTheServiceIsGoneIsIgnored)
{
    RecordingDelegate delegate;
    {
        PDLVision vision(std::make_unique<FixedModel>(labelMap(2, 2, [](int, int) { return 0; })));
        vision.delegate = &delegate;
        vision.loadModel();
        vision.segment(photo(4, 4));
    }
    clock().runPending();
    EXPECT_TRUE(delegate.masks.isEmpty());
}

TEST_F(PDLVisionTest, WithoutAModelOneRetryThenUnloaded)
{
    PDLVision vision(nullptr);
    vision.loadModel();
    EXPECT_FALSE(vision.modelLoaded());
    // The first failure queues one retry, due within a second; once that has failed too the queue
    // stays empty, so loading does not go on polling.
    EXPECT_EQ(clock().pendingCount(), 1);
    clock().advance(1.0);
    EXPECT_FALSE(vision.modelLoaded());
    EXPECT_EQ(clock().pendingCount(), 0);
    RecordingDelegate delegate;
    vision.delegate = &delegate;
    const QImage p = photo(6, 6);
    vision.segment(p);
    EXPECT_EQ(vision.originalImage(), p);
    clock().runAll();
    EXPECT_TRUE(delegate.masks.isEmpty());
}

TEST_F(PDLVisionTest, NoDelegateBuildsAndDropsTheMask)
{
    auto* model = new FixedModel(labelMap(2, 2, [](int, int) { return 0; }));
    PDLVision vision{std::unique_ptr<SegmentationModel>(model)};
    vision.loadModel();
    vision.segment(photo(4, 4));
    clock().runPending();
    EXPECT_EQ(model->calls, 1);
}

// The height ratio is 2 / 1 = 2, which takes the 2 × 1 mask to 4 × 2. Black keeps the photo's
// pixel opaque and white makes it transparent, so white marks what is cut away. A null photo gives
// a null cutout.
TEST_F(PDLVisionTest, ComposeCutoutBlendsThroughTheMaskLuminance)
{
    PDLVision vision(nullptr);
    const QImage image = photo(4, 2, QColor(200, 100, 50));
    QImage mask(2, 1, QImage::Format_RGB32); // half size: scaled by the height ratio
    mask.setPixel(0, 0, qRgb(0, 0, 0));
    mask.setPixel(1, 0, qRgb(255, 255, 255));
    const QImage out = vision.composeCutout(image, mask).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(out.size(), QSize(4, 2));
    EXPECT_EQ(out.pixel(0, 0), qRgba(200, 100, 50, 255));
    EXPECT_EQ(qAlpha(out.pixel(3, 1)), 0);
    EXPECT_TRUE(vision.composeCutout(QImage(), mask).isNull());
}

// Intersection over union of the subject (alpha 0 in the mask) and a shape.
double iou(const QImage& mask, const QImage& shape)
{
    // The loop follows the mask's size, so the shape must be at least as large. For example, 70
    // shared pixels in a union of 100 give 0.7; an empty union gives 0 instead of a division by
    // zero.
    qint64 both = 0, either = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            const bool subject = qAlpha(mask.pixel(x, y)) < 128;
            const bool truth = qGray(shape.pixel(x, y)) > 128;
            both += subject && truth;
            either += subject || truth;
        }
    return either ? double(both) / double(either) : 0.0;
}

TEST_F(PDLVisionTest, ClassicalSegmenterCoversAClearFigure)
{
    const int w = 480, h = 360;
    QImage picture(w, h, QImage::Format_RGB32);
    QImage truth(w, h, QImage::Format_RGB32);
    truth.fill(Qt::black);
    // The fixed seed repeats the same noise in each run, so the score does not vary with it.
    QRandomGenerator random(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int n = int(random.bounded(30));
            // With n at most 29 the background's red stays within 40…69, far from the figure's
            // 225, and the largest blue is 150 + 59 + 14 = 223, so no channel leaves 0…255.
            picture.setPixel(x, y, qRgb(40 + n, 90 + x / 8 + n, 150 + y / 6 + n / 2));
        }
    // One function draws both pictures, so the truth cannot drift from the figure.
    const auto drawFigure = [](QPainter& p) {
        p.drawEllipse(QPointF(240, 95), 42, 50);                  // head
        p.drawRoundedRect(QRectF(170, 140, 140, 210), 30, 30);    // body
    };
    {
        QPainter p(&picture);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(225, 150, 90));
        drawFigure(p);
        QPainter t(&truth);
        t.setPen(Qt::NoPen);
        t.setBrush(Qt::white);
        drawFigure(t);
    }
    PDLVision vision(std::make_unique<GrabCutSegmentationModel>());
    RecordingDelegate delegate;
    vision.delegate = &delegate;
    vision.loadModel();
    vision.segment(picture);
    clock().runPending();
    ASSERT_EQ(delegate.masks.size(), 1);
    const QImage mask = delegate.masks.first().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(mask.size(), picture.size());
    EXPECT_GE(iou(mask, truth), 0.7);
}

TEST(GrabCutSeed, FaceSeedRunsFromAboveTheHeadToTheBottom)
{
    // The top is 40 − 20, half a face height above the box, and the bottom stops one row short of
    // the last row, 199. The sides lie 70 from the centre: 149 − 70 = 79 and 149 + 70 = 219.
    const QRect seed = GrabCutSegmentationModel::seedRect(QSize(300, 200), QRect(130, 40, 40, 40));
    EXPECT_EQ(seed.top(), 20);
    EXPECT_EQ(seed.bottom(), 198);
    EXPECT_EQ(seed.left(), 79); // QRect centre of 130…169 is 149
    EXPECT_EQ(seed.right(), 219);
    // Without a face the seed is a centred rectangle: 6 + 88 + 6 = 100 across and 3 + 44 + 3 = 50
    // down.
    const QRect centre = GrabCutSegmentationModel::seedRect(QSize(100, 50), QRect());
    EXPECT_EQ(centre, QRect(6, 3, 88, 44));
}

} // namespace
