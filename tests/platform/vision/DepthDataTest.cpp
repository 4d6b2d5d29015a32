// Depth normalisation, focus regions and auxiliary pictures of JPEG
// multi-picture files, and the small geometry helpers.
#include "platform/vision/PDLDepthData.h"
#include "platform/vision/PixelBuffer.h"
#include "support/TestEnvironment.h"
#include "fixtures/JpegFixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The tests give PDLDepthData inputs whose results can be worked out by hand. Normalisation runs
// on small float buffers that this helper fills from a function of column and row, and changes
// them in place while recording minimum, maximum and focus depth on the object. The file tests
// build multi-picture JPEG data in memory, with gradients as auxiliary pictures, and read depth,
// matte and focus region back. The library test writes such data to disk and runs the clock before
// it looks at what the delegate received.
std::shared_ptr<PixelBuffer> depthBuffer(int w, int h, const std::function<float(int, int)>& value)
{
    auto b = PixelBuffer::create(w, h, PixelBuffer::depthFloat32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->floatRow(y)[x] = value(x, y);
    return b;
}

TEST(DepthNormalisation, EqualValuesBecomeZeroAndNaNsStayUncounted)
{
    PDLDepthData d;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The last column of every row is NaN. It must neither enter the minimum and maximum nor be
    // replaced by a number.
    auto b = depthBuffer(4, 4, [&](int x, int) { return x == 3 ? nan : 2.5f; });
    d.normalizePixelBuffer(*b, true);
    EXPECT_FLOAT_EQ(d.depthMin, 2.5f);
    EXPECT_FLOAT_EQ(d.depthMax, 2.5f);
    for (int y = 0; y < 4; ++y) {
        // Minimum and maximum are equal, so dividing by their difference would be 0 / 0 and give
        // NaN; the expected result is zero.
        EXPECT_EQ(b->floatRow(y)[0], 0.0f);
        EXPECT_TRUE(std::isnan(b->floatRow(y)[3]));
    }
    // Every lock taken during the pass has been released.
    EXPECT_EQ(b->lockCount(), 0);
}

TEST(DepthNormalisation, WhitePointCases)
{
    struct Row {
        const char* name;
        int w, h;
        std::function<float(int, int)> value;
        int probeX;
        float expected;  // value at (probeX, 0) after stretching
    };
    // In the small buffer the values run from 0 to 4, so column 2 gives 2 / 4 = 0.5. In the
    // top-bin row 1 / (254 / 255) is about 1.004 and is held at 1. In the last row the maximum is
    // 2, so the probed value normalises to 0.5 and only the zero white point lifts it to 1.
    const Row rows[] = {
        // 5 × 6 = 30 pixels: threshold 0, white point stays 1.
        {"small buffer", 5, 6, [](int x, int) { return float(x); }, 2, 0.5f},
        // 100 pixels, threshold 3: ten values at the top bin → white point 254/255.
        {"top bin", 10, 10, [](int x, int y) { return y == 0 ? 1.0f : 0.0f + 0.001f * x * (y > 0); }, 0, 1.0f},
        // 100 pixels, only two above bin 0 → white point 0, positive values become 1.
        {"white point zero", 10, 10, [](int x, int y) { return (y == 0 && x < 2) ? 1.0f : (y == 9 && x == 9 ? 2.0f : 0.0f); },
         0, 1.0f},
    };
    for (const Row& row : rows) {
        PDLDepthData d;
        auto b = depthBuffer(row.w, row.h, row.value);
        d.normalizePixelBuffer(*b, true);
        EXPECT_NEAR(b->floatRow(0)[row.probeX], row.expected, 1e-6) << row.name;
    }
    // Top-bin case in detail: a value just under the white point stretches to ~1.
    PDLDepthData d;
    auto b = depthBuffer(10, 10, [](int x, int y) { return y == 0 ? 1.0f : (y == 1 && x == 0 ? 0.5f : 0.0f); });
    d.normalizePixelBuffer(*b, true);
    // The value 0.5 is divided by the white point and becomes about 0.502.
    EXPECT_NEAR(b->floatRow(1)[0], 0.5f / (254.0f / 255.0f), 1e-6);
    // White point zero: zeros stay zero, no NaN appears.
    PDLDepthData z;
    auto c = depthBuffer(10, 10, [](int x, int y) { return (y == 0 && x < 2) ? 1.0f : 0.0f; });
    z.normalizePixelBuffer(*c, true);
    // With a white point of zero a plain division would turn these pixels into 0 / 0.
    EXPECT_EQ(c->floatRow(5)[5], 0.0f);
    EXPECT_EQ(c->floatRow(0)[1], 1.0f);
}

TEST(DepthNormalisation, FocusDepthIsReadAtTheFocusPixelWithinBounds)
{
    struct Row { QRectF focus; float expected; };
    // The rectangle's origin is given as a fraction of the picture. With 8 columns, 0.99 × 8 =
    // 7.92 falls in column 7, whose value 7 normalises to 1. An origin of 7.0 would be column 56
    // and is held at 7, and NaN, which has no valid integer form, counts as 0.
    const Row rows[] = {
        {QRectF(), 0.0f},                        // unset: top-left pixel (value 0)
        {QRectF(0.99, 0.5, 0.1, 0.1), 1.0f},      // last column
        {QRectF(7.0, -3.0, 0.1, 0.1), 1.0f},      // outside the picture: kept inside
        {QRectF(NAN, NAN, 0.1, 0.1), 0.0f},
    };
    for (const Row& row : rows) {
        PDLDepthData d;
        d.focusRect = row.focus;
        auto b = depthBuffer(8, 4, [](int x, int) { return float(x); });
        d.normalizePixelBuffer(*b, false);
        EXPECT_FLOAT_EQ(d.focusDepth, row.expected) << row.focus.x();
    }
}

TEST(DepthNormalisation, MinMaxOnlyStartsFromTheFloatLimits)
{
    PDLDepthData d;
    auto b = depthBuffer(3, 1, [](int x, int) { return -1.0f - x; });
    // The values are −1, −2 and −3. A maximum that started at 0 would hide the true −1.
    d.setMinMaxFromPixelBuffer(*b);
    EXPECT_FLOAT_EQ(d.depthMin, -3.0f);
    EXPECT_FLOAT_EQ(d.depthMax, -1.0f);
    d.normalizePixelBuffer(*b, false); // the normalising pass starts its maximum at 0
    EXPECT_FLOAT_EQ(d.depthMax, 0.0f);
}

TEST(DepthHelpers, AlmostEqualAndOrientationAngles)
{
    // At 100 the tolerance lies somewhere between 4.9 and 6. Two zeros must also count as equal,
    // although a margin scaled by the values would be zero there.
    EXPECT_TRUE(PDLDepthData::almostEqual(100, 104.9f));
    EXPECT_FALSE(PDLDepthData::almostEqual(100, 106));
    EXPECT_TRUE(PDLDepthData::almostEqual(0, 0));
    struct Row { int orientation; float angle; };
    // These are the EXIF orientation numbers: 3 is a half turn, 6 and 8 are quarter turns in
    // opposite directions. The mirrored 2 and the values 0 and 9, outside the range 1 to 8, give
    // no rotation.
    for (const Row& row : {Row{1, 0}, Row{3, float(M_PI)}, Row{6, float(M_PI / 2)}, Row{8, float(-M_PI / 2)},
                           Row{2, 0}, Row{0, 0}, Row{9, 0}})
        EXPECT_FLOAT_EQ(PDLDepthData::radAngleFromImageOrientation(row.orientation), row.angle) << row.orientation;
    // Upright with a viewport wider than the frame: both tests hold, fov as is.
    EXPECT_NEAR(PDLDepthData::fieldOfView(QSizeF(400, 100), 0, 10, QSizeF(40, 30), 1), 2 * std::atan(2.0), 1e-5);
    // Turned a quarter: only the comparison holds, so fov × r.
    EXPECT_NEAR(PDLDepthData::fieldOfView(QSizeF(400, 100), float(M_PI / 2), 10, QSizeF(40, 30), 1),
                2 * std::atan(2.0) * (40.0 / 30.0), 1e-5);
    // Upright with a narrow viewport: fov × r, then narrowed to the viewport.
    const double wide = 2 * std::atan(2.0) * (40.0 / 30.0);
    // A frame 40 wide at distance 10 has a half-angle tangent of 40 / (2 × 10) = 2, and r is 40 /
    // 30. The factor 4 is the viewport's 400 / 100.
    EXPECT_NEAR(PDLDepthData::fieldOfView(QSizeF(100, 400), 0, 10, QSizeF(40, 30), 1),
                2 * std::atan(4.0 * std::tan(wide / 2)), 1e-4);
}

using namespace photo_fixtures::jpeg;

TEST(DepthFiles, DisparityIsPreferredAndConvertedAndTheFocusRegionRead)
{
    // Disparity 1…2 rising to the right: depth 1/d falls to the right.
    const QByteArray file = multiPicture(
        photo(), focusXmp,
        {auxPicture(gradient(32, 24), "urn:x-test:depth"),
         auxPicture(gradient(32, 24), "urn:x-test:disparity", "aux:FloatMinValue=\"1\" aux:FloatMaxValue=\"2\""),
         auxPicture(gradient(32, 24), "urn:x-test:portraiteffectsmatte")});
    PDLDepthData d;
    const auto depth = d.depthDataFromImageData(file);
    ASSERT_TRUE(depth);
    // The plain depth picture comes first in the file, so this shows that the choice goes by kind
    // and not by position.
    EXPECT_TRUE(depth->convertedFromDisparity);
    // Disparity 1 becomes depth 1 / 1 = 1 on the left and disparity 2 becomes 1 / 2 on the right.
    // The tolerance allows for 8-bit steps and JPEG loss.
    EXPECT_NEAR(depth->depthDataMap->floatRow(0)[0], 1.0f, 0.02);
    EXPECT_NEAR(depth->depthDataMap->floatRow(0)[31], 0.5f, 0.02);
    // Only the disparity picture carries this attribute, so the metadata must come from the
    // picture that was chosen.
    EXPECT_EQ(d.depthMetadata.value(QStringLiteral("FloatMaxValue")).toString(), QStringLiteral("2"));

    const QRectF focus = d.getFocusRegion(file); // read as 32-bit floats
    EXPECT_FLOAT_EQ(float(focus.x()), 0.75f);
    EXPECT_FLOAT_EQ(float(focus.y()), 0.25f);
    EXPECT_FLOAT_EQ(float(focus.width()), 0.2f);
    EXPECT_FLOAT_EQ(float(focus.height()), 0.3f);
    const QImage map = d.getDepthMap(file, 1);
    ASSERT_EQ(map.size(), QSize(32, 24));
    EXPECT_EQ(d.pixelFormat, 55u);
    // The map is normalised over the depths 0.5 to 1: the left edge gives (1 − 0.5) / 0.5 = 1 and
    // the right edge 0.
    EXPECT_GT(qGray(map.pixel(0, 0)), 240);   // far: light
    EXPECT_LT(qGray(map.pixel(31, 0)), 15);   // near: dark
    // Focus at (0.75, 0.25) → column 24 of 32: normalised (1/d − 0.5) / 0.5.
    EXPECT_NEAR(d.focusDepth, (1.0 / (1.0 + 24 / 31.0) - 0.5) / 0.5, 0.05);

    const QImage matte = d.getPortraitEffectsMatte(file, 1);
    ASSERT_EQ(matte.size(), QSize(32, 24));
    EXPECT_GT(qGray(matte.pixel(0, 0)), 240); // inverted: black matte becomes light
    EXPECT_FLOAT_EQ(d.depthMax, 1.0f);
}

TEST(DepthFiles, PhotosWithoutDepthReportNone)
{
    // One object serves all the calls, so none of them may leave a result behind that a later one
    // would report.
    PDLDepthData d;
    const QByteArray plain = jpeg(photo());
    EXPECT_FALSE(d.depthDataFromImageData(plain));
    EXPECT_TRUE(d.getDepthMap(plain).isNull());
    EXPECT_FALSE(d.depthData);
    EXPECT_TRUE(d.getPortraitEffectsMatte(plain).isNull());
    // Without a focus region in the metadata, the answer is a small default rectangle starting at
    // the middle of the picture.
    EXPECT_EQ(d.getFocusRegion(plain), QRectF(0.5, 0.5, 0.1, 0.1));
    EXPECT_EQ(d.sizeOfImageFromImageData(plain), QSizeF(64, 48));
    EXPECT_EQ(d.sizeOfImageFromImageData("not a picture"), QSizeF());
    EXPECT_FALSE(d.metadataFromImageData("not a picture"));
    // A damaged index is ignored rather than read out of bounds.
    QByteArray damaged = multiPicture(photo(), focusXmp, {auxPicture(gradient(8, 8), "urn:x-test:depth")});
    // The index at the front still states the full length of the auxiliary picture, which now runs
    // past the end of the data.
    damaged.truncate(damaged.size() - 40);
    EXPECT_FALSE(d.depthDataFromImageData(damaged));
}

// Keeps the pictures from the two delivery calls, one for photos without depth and one for photos
// with it. The remaining overrides are empty because the test has no use for them.
class RecordingDepthDelegate final : public PDLDepthDataDelegate {
public:
    void imageSelectionCancelled() override {}
    void singleImageSelected(const QImage& image, const QVariantMap&, bool segmentation) override
    {
        plain.append(image);
        doSegmentation = segmentation;
    }
    void singleImageSelectedNew(const QImage&, const QVariantMap&, bool) override {}
    void setNewImageMetaData(const QVariantMap&) override {}
    void setNewImage(const QImage& image, const QImage& depthMap, QPointF, float, const QImage&) override
    {
        // The picture and its depth map are stored as a pair, so the map's size can be checked
        // afterwards.
        withDepth.append({image, depthMap});
    }
    void setIsFavorite(bool) override {}
    void updatePhotoAsset(const QString&) override {}
    void setDepthMetadata(const QVariantMap&) override {}
    void setMatteImage(const QImage&) override {}
    QList<QImage> plain;
    QList<std::pair<QImage, QImage>> withDepth;
    bool doSegmentation = false;
};

class DepthAssetTest : public testing_support::ServicesTest {};

TEST_F(DepthAssetTest, LibraryPhotosAreDeliveredWithAndWithoutDepth)
{
    const QString plainPath = env.root() + QStringLiteral("/plain.jpg");
    const QString depthPath = env.root() + QStringLiteral("/depth.jpg");
    QFile a(plainPath), b(depthPath);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write(jpeg(photo()));
    // Closing writes out buffered bytes, so the whole file is there when it is loaded by path.
    a.close();
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write(multiPicture(photo(), focusXmp, {auxPicture(gradient(32, 24), "urn:x-test:depth")}));
    b.close();
    PDLDepthData d;
    RecordingDepthDelegate delegate;
    d.delegate = &delegate;
    // The second argument limits the size: the 64 × 48 photo arrives as 32 × 24. The next call
    // leaves it out.
    d.returnAsset(plainPath, 32);
    d.returnAsset(depthPath);
    clock().runAll();
    ASSERT_EQ(delegate.plain.size(), 1);
    EXPECT_EQ(delegate.plain.first().size(), QSize(32, 24));
    EXPECT_TRUE(delegate.doSegmentation);
    ASSERT_EQ(delegate.withDepth.size(), 1);
    // The depth map was 32 wide in the file and is enlarged to a width of 500 before delivery.
    EXPECT_EQ(delegate.withDepth.first().second.width(), 500);

    QStringList alerts;
    // Replaces the real alert with one that only notes the title, so nothing waits for a user.
    d.alertPresenter = [&](const QString& title, const QString&, const QString&) { alerts.append(title); };
    d.returnAsset(env.root() + QStringLiteral("/missing.jpg"));
    d.returnAsset(QString());
    clock().runAll();
    // Two requests that cannot load a photo, a missing file and an empty path, produce a single
    // alert between them.
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Cannot Load Photo")});
}

TEST(DepthImages, ResizeAndEdgePreservingUpsample)
{
    // The second argument is the new width, and the height follows the proportions: 20 × 500 / 40
    // = 250.
    const QImage resized = PDLDepthData::resizeDepthMap(gradient(40, 20), 500);
    EXPECT_EQ(resized.size(), QSize(500, 250));
    const QImage guide = photo();
    const QImage same = PDLDepthData::resizeDepthMapEdgePreserve(gradient(64, 48), guide);
    EXPECT_EQ(same.size(), guide.size());
    // Enlarged four times, from 16 × 12 to the guide's 64 × 48, the gradient must still rise from
    // left to right.
    const QImage up = PDLDepthData::resizeDepthMapEdgePreserve(gradient(16, 12), guide);
    ASSERT_EQ(up.size(), guide.size());
    EXPECT_LT(qGray(up.pixel(2, 20)), qGray(up.pixel(60, 20)));
    // The blurred inversion grows by the blur; the near-field map keeps the size.
    EXPECT_EQ(PDLDepthData::invertBlurImage(gradient(10, 10)).size(), QSize(46, 46));
    EXPECT_EQ(PDLDepthData::createNearFieldDepthMap(gradient(10, 10)).size(), QSize(10, 10));
    // The gradient is black in its first column, so inversion gives 255 there.
    EXPECT_EQ(qGray(PDLDepthData::invertImage(gradient(10, 10)).pixel(0, 0)), 255);
}

} // namespace
