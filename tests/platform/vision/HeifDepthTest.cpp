// Depth, disparity and matte pictures of HEIF photos, their focus region,
// and the refusal of damaged HEIF files. The photos are made here: libheif
// encodes each picture on its own, and a small writer below joins them into
// one file with auxiliary links, auxiliary types and XMP items, since
// libheif's writer cannot attach a depth picture itself.
#include "platform/vision/HeifContainer.h"
#include "platform/vision/PDLDepthData.h"
#include "platform/vision/PixelBuffer.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QImage>
#include <QtEndian>

#include <libheif/heif.h>

#include <gtest/gtest.h>

namespace {

// ---- encoding single pictures with libheif ----

heif_error appendBytes(heif_context*, const void* data, size_t size, void* target)
{
    static_cast<QByteArray*>(target)->append(static_cast<const char*>(data), qsizetype(size));
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// One picture as a HEIF file of its own (HEVC, or AV1 when only that
// encoder exists); an empty array when no encoder is available.
QByteArray encodeAlone(const QImage& picture, const QByteArray& xmp = {})
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    const heif_compression_format format =
        heif_have_encoder_for_format(heif_compression_HEVC) ? heif_compression_HEVC : heif_compression_AV1;
    if (heif_context_get_encoder_for_format(ctx, format, &encoder).code != heif_error_Ok) {
        heif_context_free(ctx);
        return {};
    }
    heif_encoder_set_lossy_quality(encoder, 95);
    heif_image* image = nullptr;
    heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    heif_image_handle* handle = nullptr;
    QByteArray out;
    if (heif_context_encode_image(ctx, image, encoder, nullptr, &handle).code == heif_error_Ok) {
        if (!xmp.isEmpty())
            heif_context_add_XMP_metadata(ctx, handle, xmp.constData(), int(xmp.size()));
        heif_writer writer{1, &appendBytes};
        heif_context_write(ctx, &writer, &out);
    }
    heif_image_handle_release(handle);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(ctx);
    return out;
}

bool haveEncoder()
{
    return heif_have_encoder_for_format(heif_compression_HEVC) || heif_have_encoder_for_format(heif_compression_AV1);
}

// ---- reading and writing boxes ----

quint32 be32(const QByteArray& b, qsizetype at) { return qFromBigEndian<quint32>(b.constData() + at); }
quint16 be16(const QByteArray& b, qsizetype at) { return qFromBigEndian<quint16>(b.constData() + at); }

QByteArray u32(quint32 v) { QByteArray b(4, 0); qToBigEndian(v, b.data()); return b; }
QByteArray u16(quint16 v) { QByteArray b(2, 0); qToBigEndian(v, b.data()); return b; }
QByteArray box(const char* type, const QByteArray& body) { return u32(quint32(8 + body.size())) + type + body; }
QByteArray fullBox(const char* type, int version, int flags, const QByteArray& body)
{
    return box(type, u32(quint32(version) << 24 | quint32(flags)) + body);
}

// Children of a box body as (type, whole box) pairs.
QList<std::pair<QByteArray, QByteArray>> children(const QByteArray& body)
{
    QList<std::pair<QByteArray, QByteArray>> out;
    qsizetype at = 0;
    while (at + 8 <= body.size()) {
        const quint32 size = be32(body, at);
        if (size < 8 || at + size > body.size())
            break;
        out.append({body.mid(at + 4, 4), body.mid(at, size)});
        at += size;
    }
    return out;
}

QByteArray child(const QByteArray& body, const char* type)
{
    for (const auto& [t, b] : children(body))
        if (t == type)
            return b;
    return {};
}

quint64 readN(const QByteArray& b, qsizetype& at, int n)
{
    quint64 v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | uchar(b[at++]);
    return v;
}

// What libheif wrote for a lone picture: its properties (decoder
// configuration, size, colour) and its coded data.
struct Coded {
    QList<QByteArray> properties;
    QByteArray data;
};

Coded extract(const QByteArray& file)
{
    Coded coded;
    const QByteArray meta = child(file, "meta").mid(12); // past header and version/flags
    const QByteArray pitm = child(meta, "pitm");
    quint32 primary = be16(pitm, 12);
    // libheif may store a picture as a one-tile grid: take the tile.
    const QByteArray iref = child(meta, "iref");
    for (const auto& [type, reference] : children(iref.mid(12)))
        if (type == "dimg" && be16(reference, 8) == primary && be16(reference, 10) == 1)
            primary = be16(reference, 12);
    const QByteArray iprp = child(meta, "iprp").mid(8);
    const auto ipco = children(child(iprp, "ipco").mid(8));
    const QByteArray ipma = child(iprp, "ipma");
    const int ipmaVersion = uchar(ipma[8]);
    const bool wide = uchar(ipma[11]) & 1;
    qsizetype at = 12;
    const quint32 entries = quint32(readN(ipma, at, 4));
    for (quint32 e = 0; e < entries; ++e) {
        const quint64 item = readN(ipma, at, ipmaVersion < 1 ? 2 : 4);
        const int n = uchar(ipma[at++]);
        for (int i = 0; i < n; ++i) {
            const quint64 raw = readN(ipma, at, wide ? 2 : 1);
            const int index = int(raw & (wide ? 0x7FFF : 0x7F));
            if (item == primary && index >= 1 && index <= ipco.size())
                coded.properties.append(ipco[index - 1].second);
        }
    }
    const QByteArray iloc = child(meta, "iloc");
    const int version = uchar(iloc[8]);
    at = 12;
    const int sizes = uchar(iloc[at++]);
    const int sizes2 = uchar(iloc[at++]);
    const int offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = sizes2 >> 4;
    const int indexSize = version >= 1 ? sizes2 & 15 : 0;
    const quint64 count = readN(iloc, at, version < 2 ? 2 : 4);
    for (quint64 i = 0; i < count; ++i) {
        const quint64 item = readN(iloc, at, version < 2 ? 2 : 4);
        if (version >= 1)
            at += 2;
        at += 2;
        const quint64 base = readN(iloc, at, baseSize);
        const quint64 extents = readN(iloc, at, 2);
        for (quint64 x = 0; x < extents; ++x) {
            readN(iloc, at, indexSize);
            const quint64 offset = readN(iloc, at, offsetSize);
            const quint64 length = readN(iloc, at, lengthSize);
            if (item == primary)
                coded.data += file.mid(qsizetype(base + offset), qsizetype(length));
        }
    }
    return coded;
}

struct Item {
    quint16 id;
    QByteArray type;            // "hvc1"/"av01" or "mime"
    QList<QByteArray> properties;
    QByteArray data;
};

struct Reference {
    const char* type;
    quint16 from;
    quint16 to;
};

QByteArray auxC(const char* urn) { return fullBox("auxC", 0, 0, QByteArray(urn) + '\0'); }

QByteArray ispe(quint32 w, quint32 h) { return fullBox("ispe", 0, 0, u32(w) + u32(h)); }

// Joins items into one HEIF file; item 1 is the primary picture.
QByteArray writeHeif(const QList<Item>& items, const QList<Reference>& references)
{
    QByteArray ipco, ipma;
    int propertyCount = 0;
    for (const Item& item : items) {
        if (item.properties.isEmpty())
            continue;
        ipma += u16(item.id) + char(item.properties.size());
        for (const QByteArray& p : item.properties) {
            ipco += p;
            ++propertyCount;
            const bool essential = p.mid(4, 4) == "hvcC" || p.mid(4, 4) == "av1C";
            ipma += char((essential ? 0x80 : 0) | propertyCount);
        }
    }
    int associated = 0;
    for (const Item& item : items)
        associated += item.properties.isEmpty() ? 0 : 1;
    const QByteArray iprp = box("iprp", box("ipco", ipco) + fullBox("ipma", 0, 0, u32(quint32(associated)) + ipma));
    QByteArray infes;
    for (const Item& item : items) {
        QByteArray body = u16(item.id) + u16(0) + item.type + QByteArray(1, '\0');
        if (item.type == "mime")
            body += QByteArray("application/rdf+xml") + '\0';
        infes += fullBox("infe", 2, item.id == 1 ? 0 : 1, body);
    }
    QByteArray irefs;
    for (const Reference& r : references)
        irefs += box(r.type, u16(r.from) + u16(1) + u16(r.to));
    const QByteArray ftyp = box("ftyp", QByteArray("heic") + u32(0) + "mif1heic");
    const auto meta = [&](quint32 dataStart) {
        QByteArray iloc = QByteArray(1, char(0x44)) + QByteArray(1, '\0') + u16(quint16(items.size()));
        quint32 at = dataStart;
        for (const Item& item : items) {
            iloc += u16(item.id) + u16(0) + u16(1) + u32(at) + u32(quint32(item.data.size()));
            at += quint32(item.data.size());
        }
        return fullBox("meta", 0, 0,
                       fullBox("hdlr", 0, 0, u32(0) + "pict" + u32(0) + u32(0) + u32(0) + QByteArray(1, '\0')) +
                           fullBox("pitm", 0, 0, u16(1)) +
                           fullBox("iinf", 0, 0, u16(quint16(items.size())) + infes) +
                           fullBox("iref", 0, 0, irefs) + iprp + fullBox("iloc", 0, 0, iloc));
    };
    const quint32 dataStart = quint32(ftyp.size() + meta(0).size() + 8);
    QByteArray mdat;
    for (const Item& item : items)
        mdat += item.data;
    return ftyp + meta(dataStart) + box("mdat", mdat);
}

QByteArray xmpPacket(const QByteArray& description)
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" + description + "</rdf:RDF></x:xmpmeta>";
}

const QByteArray focusXmp = xmpPacket(
    "<rdf:Description xmlns:mwg-rs=\"http://www.metadataworkinggroup.com/schemas/regions/\" "
    "xmlns:stArea=\"http://ns.adobe.com/xmp/sType/Area#\"><mwg-rs:Regions><mwg-rs:RegionList><rdf:Bag>"
    "<rdf:li><rdf:Description mwg-rs:Type=\"Face\"><mwg-rs:Area stArea:x=\"0.1\" stArea:y=\"0.1\" "
    "stArea:w=\"0.05\" stArea:h=\"0.05\"/></rdf:Description></rdf:li>"
    "<rdf:li><rdf:Description mwg-rs:Type=\"Focus\"><mwg-rs:Area stArea:x=\"0.75\" stArea:y=\"0.25\" "
    "stArea:w=\"0.2\" stArea:h=\"0.3\"/></rdf:Description></rdf:li>"
    "</rdf:Bag></mwg-rs:RegionList></mwg-rs:Regions></rdf:Description>");

QByteArray disparityXmp(const char* lo, const char* hi)
{
    return xmpPacket(QByteArray("<rdf:Description xmlns:aux=\"urn:x-test:aux\" "
                                "aux:AuxiliaryImageType=\"urn:x-test:disparity\" aux:FloatMinValue=\"") +
                     lo + "\" aux:FloatMaxValue=\"" + hi + "\"/>");
}

QImage gradient(int w, int h, bool rising = true)
{
    QImage g(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            g.scanLine(y)[x] = uchar((rising ? x : w - 1 - x) * 255 / (w - 1));
    return g;
}

QImage photo()
{
    QImage p(64, 48, QImage::Format_RGB32);
    p.fill(QColor(120, 160, 200));
    return p;
}

// A clean aperture of w × h at the top left of a coded picture of W × H.
QByteArray clap(int w, int h, int W, int H)
{
    return box("clap", u32(quint32(w)) + u32(1) + u32(quint32(h)) + u32(1) + u32(quint32(w - W)) + u32(2) +
                           u32(quint32(h - H)) + u32(2));
}

Item picture(quint16 id, const QImage& image, QList<QByteArray> extra = {}, const QByteArray* sizeBox = nullptr)
{
    const Coded coded = extract(encodeAlone(image));
    Item item{id, heif_have_encoder_for_format(heif_compression_HEVC) ? "hvc1" : "av01", {}, coded.data};
    for (const QByteArray& p : coded.properties) {
        if (p.mid(4, 4) != "ispe") {
            item.properties.append(p);
            continue;
        }
        item.properties.append(sizeBox ? *sizeBox : p);
        // The encoder pads the picture to whole coding blocks; crop it back.
        const int W = int(be32(p, 12)), H = int(be32(p, 16));
        if (!sizeBox && (W != image.width() || H != image.height()))
            extra.prepend(clap(image.width(), image.height(), W, H));
    }
    item.properties += extra;
    return item;
}

Item xmpItem(quint16 id, const QByteArray& xmp) { return Item{id, "mime", {}, xmp}; }

// A portrait photo: main picture with focus regions, a depth picture whose
// XMP calls it disparity 1…2 rising to the right, and a portrait matte that
// is black on the left and white on the right.
QByteArray portraitHeif(const QByteArray* depthSize = nullptr)
{
    return writeHeif({picture(1, photo()),
                      picture(2, gradient(32, 24), {auxC("urn:mpeg:hevc:2015:auxid:2")}, depthSize),
                      picture(3, gradient(32, 24), {auxC("urn:com:apple:photo:2018:aux:portraiteffectsmatte")}),
                      xmpItem(4, focusXmp), xmpItem(5, disparityXmp("1", "2"))},
                     {{"auxl", 2, 1}, {"auxl", 3, 1}, {"cdsc", 4, 1}, {"cdsc", 5, 2}});
}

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
    EXPECT_EQ(d.getFocusRegion(depthOnly), QRectF(0.5, 0.5, 0.1, 0.1));

    // Next to an auxiliary picture whose type names disparity, the disparity wins.
    const QByteArray both = writeHeif({picture(1, photo()),
                                       picture(2, gradient(32, 24), {auxC("urn:mpeg:hevc:2015:auxid:2")}),
                                       picture(3, gradient(16, 12, false), {auxC("urn:x-test:aux:disparity")})},
                                      {{"auxl", 2, 1}, {"auxl", 3, 1}});
    depth = d.depthDataFromImageData(both);
    ASSERT_TRUE(depth);
    EXPECT_TRUE(depth->convertedFromDisparity);
    EXPECT_EQ(depth->depthDataMap->width(), 16);
    // Disparity 1 at the left edge (0…1 range): depth 1; zero disparity at the right is unknown.
    EXPECT_NEAR(depth->depthDataMap->floatRow(5)[0], 1.0f, 0.05);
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
        const qsizetype at = file.indexOf(type);
        if (at < 4)
            continue;
        QByteArray broken = file;
        qToBigEndian<quint32>(0x7FFFFFF0u, broken.data() + at - 4);
        rows.append({type, broken});
    }
    // Garbage over the coded data.
    QByteArray scrambled = file;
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
    clock().runAll();
    ASSERT_EQ(delegate.plain.size(), 1);
    EXPECT_EQ(delegate.plain.first().size(), QSize(32, 24));
    const QRgb centre = delegate.plain.first().pixel(16, 12);
    EXPECT_NEAR(qRed(centre), 120, 12);
    EXPECT_NEAR(qBlue(centre), 200, 12);
    ASSERT_EQ(delegate.withDepth.size(), 1);
    EXPECT_EQ(delegate.withDepth.first().first.size(), QSize(64, 48));
    EXPECT_EQ(delegate.withDepth.first().second.width(), 500);
    EXPECT_EQ(delegate.focusPoint, QPointF(0.75, 0.25));
}

} // namespace
