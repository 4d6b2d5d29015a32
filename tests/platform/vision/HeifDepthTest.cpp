// Depth, disparity and matte pictures of HEIF photos, their focus region,
// and the refusal of damaged HEIF files. The photos are made here: libheif
// encodes each picture on its own, and a small writer below joins them into
// one file with auxiliary links, auxiliary types and XMP items, since
// libheif's writer cannot attach a depth picture itself.
#include "platform/vision/HeifContainer.h"
#include "platform/vision/PDLDepthData.h"
#include "platform/vision/PixelBuffer.h"
#include "support/TestEnvironment.h"
#include "fixtures/HeifFixture.h"

#include <QFile>
#include <QImage>
#include <QtEndian>

#include <libheif/heif.h>

#include <gtest/gtest.h>

namespace {
using namespace photo_fixtures::heif;

// Builds HEIF photos in memory, cuts or corrupts some of them, and checks what the depth reader
// makes of each. The container functions list a photo's auxiliary pictures, and PDLDepthData turns
// these into a depth map, a matte and a focus region. The last test writes photos to disk instead
// and follows them through queued loads to a delegate. The fixture skips its tests where no
// encoder is available, since no photo could be made.
class HeifDepthTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        if (!haveEncoder())
            GTEST_SKIP() << "libheif has no HEVC or AV1 encoder here";
    }
};

TEST_F(HeifDepthTest, DisparityIsPreferredAndConvertedAndTheFocusRegionRead)
{
    const QByteArray file = portraitHeif();
    ASSERT_TRUE(heif_container::isHeif(file));
    const auto aux = heif_container::auxiliaryPictures(file);
    ASSERT_EQ(aux.size(), 2);
    EXPECT_EQ(aux[0].kind, AuxiliaryPicture::disparity);
    EXPECT_EQ(aux[1].kind, AuxiliaryPicture::matte);

    PDLDepthData d;
    const auto depth = d.depthDataFromImageData(file);
    ASSERT_TRUE(depth);
    EXPECT_TRUE(depth->convertedFromDisparity);
    ASSERT_EQ(depth->depthDataMap->width(), 32);
    // Depth is the reciprocal of disparity, so the gradient from 1 to 2 across the 32 columns
    // becomes 1/1 = 1 at the left and 1/2 = 0.5 at the right; the tolerance leaves room for coding
    // losses.
    EXPECT_NEAR(depth->depthDataMap->floatRow(12)[0], 1.0f, 0.03);   // disparity 1
    EXPECT_NEAR(depth->depthDataMap->floatRow(12)[31], 0.5f, 0.03);  // disparity 2
    EXPECT_EQ(d.depthMetadata.value(QStringLiteral("FloatMaxValue")).toString(), QStringLiteral("2"));

    const QRectF focus = d.getFocusRegion(file);
    EXPECT_FLOAT_EQ(float(focus.x()), 0.75f);
    EXPECT_FLOAT_EQ(float(focus.y()), 0.25f);
    EXPECT_FLOAT_EQ(float(focus.width()), 0.2f);
    EXPECT_FLOAT_EQ(float(focus.height()), 0.3f);

    const QImage map = d.getDepthMap(file, 1);
    ASSERT_EQ(map.size(), QSize(32, 24));
    EXPECT_EQ(d.pixelFormat, 55u);
    EXPECT_GT(qGray(map.pixel(0, 12)), 235);  // far: light
    EXPECT_LT(qGray(map.pixel(31, 12)), 20);  // near: dark
    // The focus x of 0.75 falls on column 0.75 × 32 = 24, where disparity is 1 + 24/31 ≈ 1.774 and
    // depth about 0.564. Scaled to the map's range 0.5…1 this gives (0.564 − 0.5) / 0.5 ≈ 0.127,
    // so focusDepth is a normalised value, not the raw depth.
    EXPECT_NEAR(d.focusDepth, (1.0 / (1.0 + 24 / 31.0) - 0.5) / 0.5, 0.06);

    const QImage matte = d.getPortraitEffectsMatte(file, 1);
    ASSERT_EQ(matte.size(), QSize(32, 24));
    EXPECT_GT(qGray(matte.pixel(0, 12)), 235);  // inverted: the black edge turns light
    EXPECT_LT(qGray(matte.pixel(31, 12)), 20);
    EXPECT_EQ(d.sizeOfImageFromImageData(file), QSizeF(64, 48));
}

TEST_F(HeifDepthTest, DepthPicturesWithoutXmpAndDisparityNamedByItsType)
{
    // A depth picture alone: plain depth, samples 0…1 as they stand.
    const QByteArray depthOnly = writeHeif({picture(1, photo()),
                                            picture(2, gradient(32, 24), {auxC("urn:mpeg:hevc:2015:auxid:2")})},
                                           {{"auxl", 2, 1}});
    PDLDepthData d;
    auto depth = d.depthDataFromImageData(depthOnly);
    ASSERT_TRUE(depth);
    EXPECT_FALSE(depth->convertedFromDisparity);
    EXPECT_NEAR(depth->depthDataMap->floatRow(5)[0], 0.0f, 0.03);
    EXPECT_NEAR(depth->depthDataMap->floatRow(5)[31], 1.0f, 0.03);
    // This photo carries no XMP, so the reader falls back to a default region instead of an empty
    // one.
    EXPECT_EQ(d.getFocusRegion(depthOnly), QRectF(0.5, 0.5, 0.1, 0.1));

    // Next to an auxiliary picture whose type names disparity, the disparity wins.
    const QByteArray both = writeHeif({picture(1, photo()),
                                       picture(2, gradient(32, 24), {auxC("urn:mpeg:hevc:2015:auxid:2")}),
                                       picture(3, gradient(16, 12, false), {auxC("urn:x-test:aux:disparity")})},
                                      {{"auxl", 2, 1}, {"auxl", 3, 1}});
    depth = d.depthDataFromImageData(both);
    ASSERT_TRUE(depth);
    EXPECT_TRUE(depth->convertedFromDisparity);
    // The two pictures differ in width, 32 against 16, so the width shows which one was used.
    EXPECT_EQ(depth->depthDataMap->width(), 16);
    // Disparity 1 at the left edge (0…1 range): depth 1; zero disparity at the right is unknown.
    EXPECT_NEAR(depth->depthDataMap->floatRow(5)[0], 1.0f, 0.05);
    // The reciprocal of zero would be infinite, so the pixel is marked as not a number, and code
    // using the map must expect such pixels.
    EXPECT_TRUE(std::isnan(depth->depthDataMap->floatRow(5)[15]));
    EXPECT_TRUE(d.getPortraitEffectsMatte(both).isNull());
}

TEST_F(HeifDepthTest, PlainAndDamagedFilesReportNoDepth)
{
    PDLDepthData d;
    const QByteArray plain = encodeAlone(photo(), focusXmp);
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_FALSE(d.depthDataFromImageData(plain));
    EXPECT_TRUE(d.getDepthMap(plain).isNull());
    EXPECT_FALSE(d.depthData);
    EXPECT_TRUE(d.getPortraitEffectsMatte(plain).isNull());
    EXPECT_EQ(d.sizeOfImageFromImageData(plain), QSizeF(64, 48));
    EXPECT_FLOAT_EQ(float(d.getFocusRegion(plain).x()), 0.75f);  // the XMP of a plain photo still counts

    const QByteArray file = portraitHeif();
    // A depth picture claiming 100000 × 100000 pixels is never decoded.
    const QByteArray hugeSize = ispe(100000, 100000);
    const QByteArray hugeDepth = portraitHeif(&hugeSize);

    struct Row {
        const char* name;
        QByteArray data;
    };
    QList<Row> rows = {
        {"empty", QByteArray()},
        {"file type only", file.left(24)},
        {"cut inside the index", file.left(file.indexOf("iloc") + 10)},
        {"cut inside the pictures", file.left(file.size() - file.size() / 4)},
        {"cut before the last bytes", file.left(file.size() - 3)},
        {"huge depth picture", hugeDepth},
    };
    // Box sizes that point past the end of the file, one box at a time.
    for (const char* type : {"meta", "iinf", "iprp", "ipco", "iloc", "auxC", "hvcC", "ispe"}) {
        // A box starts with a 4-byte big-endian size followed by its 4-letter type, so the size
        // sits just before the name found. The check below also skips absent types, for which
        // indexOf gives −1; hvcC, for one, belongs to HEVC and need not be there with an AV1
        // encoder.
        const qsizetype at = file.indexOf(type);
        if (at < 4)
            continue;
        QByteArray broken = file;
        // 0x7FFFFFF0 is about 2 GB, far more than the file holds, yet still positive as a signed
        // 32-bit number, so a check for negative sizes would not catch it.
        qToBigEndian<quint32>(0x7FFFFFF0u, broken.data() + at - 4);
        rows.append({type, broken});
    }
    // Garbage over the coded data.
    QByteArray scrambled = file;
    // Starting behind the type name keeps the box header and everything before it intact, so the
    // damage lies in the coded data and not in the index. XOR with a non-zero value changes each
    // byte it touches.
    for (qsizetype i = scrambled.indexOf("mdat") + 4; i < scrambled.size(); i += 3)
        scrambled[i] = char(scrambled[i] ^ 0x5A);
    rows.append({"scrambled pictures", scrambled});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PDLDepthData r;
        const auto depth = r.depthDataFromImageData(row.data);
        if (depth) {  // whatever survives must be a sane, bounded picture
            EXPECT_LE(depth->depthDataMap->width(), heif_container::maxSide);
            EXPECT_LE(depth->depthDataMap->height(), heif_container::maxSide);
        }
        // The results are ignored: for damaged input either answer is allowed, and what counts is
        // that each call returns.
        r.getDepthMap(row.data);
        r.getPortraitEffectsMatte(row.data);
        r.getFocusRegion(row.data);
        r.sizeOfImageFromImageData(row.data);
        heif_container::primaryImage(row.data);
    }
    // These must refuse outright.
    for (const QByteArray& bad : {QByteArray(), file.left(24), file.left(file.size() / 2), hugeDepth}) {
        PDLDepthData r;
        EXPECT_FALSE(r.depthDataFromImageData(bad)) << bad.size();
    }
}

// Keeps photos apart by the callback they arrive through, so a test can tell a delivery with a
// depth map from a plain one.
class RecordingDelegate final : public PDLDepthDataDelegate {
public:
    void imageSelectionCancelled() override {}
    void singleImageSelected(const QImage& image, const QVariantMap&, bool) override { plain.append(image); }
    void singleImageSelectedNew(const QImage&, const QVariantMap&, bool) override {}
    void setNewImageMetaData(const QVariantMap&) override {}
    void setNewImage(const QImage& image, const QImage& depthMap, QPointF focus, float, const QImage&) override
    {
        withDepth.append({image, depthMap});
        focusPoint = focus;
    }
    void setIsFavorite(bool) override {}
    void updatePhotoAsset(const QString&) override {}
    void setDepthMetadata(const QVariantMap&) override {}
    void setMatteImage(const QImage&) override {}
    QList<QImage> plain;
    QList<std::pair<QImage, QImage>> withDepth;
    QPointF focusPoint;
};

TEST_F(HeifDepthTest, LibraryPhotosInHeifAreDelivered)
{
    const QString plainPath = env.root() + QStringLiteral("/plain.heic");
    const QString depthPath = env.root() + QStringLiteral("/portrait.heic");
    for (const auto& [path, data] : {std::pair{plainPath, encodeAlone(photo())}, std::pair{depthPath, portraitHeif()}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    PDLDepthData d;
    RecordingDelegate delegate;
    d.delegate = &delegate;
    d.returnAsset(plainPath, 32);
    d.returnAsset(depthPath);
    // The loads queued by returnAsset run here, so the delegate has to be set before this call and
    // its lists read after it.
    clock().runAll();
    ASSERT_EQ(delegate.plain.size(), 1);
    // The size passed to returnAsset bounds the picture: 64 × 48 becomes 32 × 24 with its
    // proportions kept. The second photo is loaded without one and keeps 64 × 48.
    EXPECT_EQ(delegate.plain.first().size(), QSize(32, 24));
    const QRgb centre = delegate.plain.first().pixel(16, 12);
    EXPECT_NEAR(qRed(centre), 120, 12);
    EXPECT_NEAR(qBlue(centre), 200, 12);
    ASSERT_EQ(delegate.withDepth.size(), 1);
    EXPECT_EQ(delegate.withDepth.first().first.size(), QSize(64, 48));
    // The delivered map is scaled up to this width; the depth picture in the file is 32 pixels
    // wide.
    EXPECT_EQ(delegate.withDepth.first().second.width(), 500);
    EXPECT_EQ(delegate.focusPoint, QPointF(0.75, 0.25));
}

} // namespace
