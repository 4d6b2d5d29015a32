// Seed photos for the depth readers, made the way the depth tests make
// theirs: JPEG multi-picture files (a main picture plus auxiliary pictures
// joined by an MPF index) and HEIF files with depth, disparity and matte
// pictures linked to the main picture (libheif encodes each picture; a small
// box writer joins them, since libheif's writer cannot attach a depth
// picture itself).
#include "targets/PhotoSeeds.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QList>
#include <QtEndian>

#include <libheif/heif.h>

#include <cstring>

namespace fuzz {

namespace heif_seeds {
namespace {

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
QByteArray portraitHeifFile(const QByteArray* depthSize = nullptr)
{
    return writeHeif({picture(1, photo()),
                      picture(2, gradient(32, 24), {auxC("urn:mpeg:hevc:2015:auxid:2")}, depthSize),
                      picture(3, gradient(32, 24), {auxC("urn:com:apple:photo:2018:aux:portraiteffectsmatte")}),
                      xmpItem(4, focusXmp), xmpItem(5, disparityXmp("1", "2"))},
                     {{"auxl", 2, 1}, {"auxl", 3, 1}, {"cdsc", 4, 1}, {"cdsc", 5, 2}});
}


} // namespace
} // namespace heif_seeds

namespace jpeg_seeds {
namespace {

QByteArray jpeg(const QImage& image)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "JPEG", 95);
    return out;
}

QByteArray segment(uchar marker, const QByteArray& payload)
{
    QByteArray s;
    s.append(char(0xFF)).append(char(marker));
    const int len = int(payload.size()) + 2;
    s.append(char(len >> 8)).append(char(len & 0xFF));
    return s + payload;
}

// Inserts APP segments right after the start-of-image marker.
QByteArray withSegments(const QByteArray& jpegData, const QByteArray& segments)
{
    return jpegData.left(2) + segments + jpegData.mid(2);
}

QByteArray xmpSegment(const QByteArray& body)
{
    return segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) +
                             "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                             "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" + body +
                             "</rdf:RDF></x:xmpmeta>");
}

QByteArray auxPicture(const QImage& grey, const char* type, const char* extra = "")
{
    return withSegments(jpeg(grey), xmpSegment(QByteArray("<rdf:Description xmlns:aux=\"urn:x-test:aux\" "
                                                          "aux:AuxiliaryImageType=\"") + type + "\" " +
                                               extra + "/>"));
}

// A main picture plus auxiliary pictures joined by a little-endian MPF index.
QByteArray multiPicture(const QImage& main, const QByteArray& mainXmp, const QList<QByteArray>& aux)
{
    const int entries = 1 + int(aux.size());
    // MPF body: "II*\0", IFD offset 8, IFD of 2 entries, then the entry table.
    const int ifdSize = 2 + 2 * 12 + 4;
    const int tableOffset = 8 + ifdSize;
    const int bodySize = tableOffset + 16 * entries;
    const QByteArray mainJpeg = withSegments(jpeg(main), mainXmp);
    const int segmentSize = 2 + 2 + 4 + bodySize;
    const int mainSize = int(mainJpeg.size()) + segmentSize;
    QByteArray body("II*\0", 4);
    auto put32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); body.append(b, 4); };
    auto put16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); body.append(b, 2); };
    put32(8);
    put16(2);
    put16(0xB000); put16(7); put32(4); body.append("0100", 4);                  // version
    put16(0xB002); put16(7); put32(quint32(16 * entries)); put32(quint32(tableOffset)); // entries
    put32(0);
    // Offsets count from the TIFF header inside the APP2 segment, which is
    // placed right after the start-of-image marker and the XMP segment.
    const qint64 headerPos = 2 + mainXmp.size() + 8;
    qint64 pos = mainSize;
    put32(0x20030000); put32(quint32(mainSize)); put32(0); put32(0);
    for (const QByteArray& a : aux) {
        put32(0); put32(quint32(a.size())); put32(quint32(pos - headerPos)); put32(0);
        pos += a.size();
    }
    const QByteArray app2 = segment(0xE2, QByteArray("MPF\0", 4) + body);
    QByteArray file = jpeg(main);
    file = file.left(2) + mainXmp + app2 + file.mid(2);
    for (const QByteArray& a : aux)
        file += a;
    return file;
}

QImage gradient(int w, int h)
{
    QImage g(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            g.scanLine(y)[x] = uchar(x * 255 / (w - 1));
    return g;
}

QImage photo()
{
    QImage p(64, 48, QImage::Format_RGB32);
    p.fill(QColor(120, 160, 200));
    return p;
}

const QByteArray focusXmp = xmpSegment(
    "<rdf:Description xmlns:mwg-rs=\"http://www.metadataworkinggroup.com/schemas/regions/\" "
    "xmlns:stArea=\"http://ns.adobe.com/xmp/sType/Area#\"><mwg-rs:Regions><mwg-rs:RegionList><rdf:Bag>"
    "<rdf:li><rdf:Description mwg-rs:Type=\"Face\"><mwg-rs:Area stArea:x=\"0.1\" stArea:y=\"0.1\" "
    "stArea:w=\"0.05\" stArea:h=\"0.05\"/></rdf:Description></rdf:li>"
    "<rdf:li><rdf:Description mwg-rs:Type=\"Focus\"><mwg-rs:Area stArea:x=\"0.75\" stArea:y=\"0.25\" "
    "stArea:w=\"0.2\" stArea:h=\"0.3\"/></rdf:Description></rdf:li>"
    "</rdf:Bag></mwg-rs:RegionList></mwg-rs:Regions></rdf:Description>");


} // namespace
} // namespace jpeg_seeds

QByteArray portraitJpeg()
{
    using namespace jpeg_seeds;
    return multiPicture(
        photo(), focusXmp,
        {auxPicture(gradient(32, 24), "urn:x-test:depth"),
         auxPicture(gradient(32, 24), "urn:x-test:disparity", "aux:FloatMinValue=\"1\" aux:FloatMaxValue=\"2\""),
         auxPicture(gradient(32, 24), "urn:x-test:portraiteffectsmatte")});
}

QByteArray plainJpegWithXmp()
{
    using namespace jpeg_seeds;
    return withSegments(jpeg(photo()), focusXmp);
}

QByteArray focusXmpPacket()
{
    return heif_seeds::focusXmp;
}

QByteArray portraitHeif()
{
    if (!heif_seeds::haveEncoder())
        return {};
    return heif_seeds::portraitHeifFile();
}

QByteArray plainHeif()
{
    if (!heif_seeds::haveEncoder())
        return {};
    return heif_seeds::encodeAlone(heif_seeds::photo(), heif_seeds::focusXmp);
}

} // namespace fuzz
