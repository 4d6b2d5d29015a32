// See PhotoContainer.h. Every offset and length read from the file is
// checked against the data before use; a damaged file yields nothing.
#include "platform/vision/PhotoContainer.h"
#include "platform/net/ImageDecoding.h"

#include <QXmlStreamReader>

namespace photo_container {

namespace {

// The length is given explicitly because the literal holds a zero byte that belongs to the
// signature; measured as a C string, it would end at 28 bytes and the packet would start with a
// stray zero.
const QByteArray xmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArray mpfSignature("MPF\0", 4);

// The APPn segments of a JPEG up to the start of scan: (marker, payload).
QList<std::pair<int, QByteArray>> segments(const QByteArray& jpeg)
{
    QList<std::pair<int, QByteArray>> out;
    const auto* d = reinterpret_cast<const uchar*>(jpeg.constData());
    const qsizetype n = jpeg.size();
    // Anything that does not open with the start-of-image marker FF D8 gives an empty list, so
    // `xmpPacket` finds nothing in it.
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return out;
    qsizetype pos = 2;
    while (pos + 4 <= n && d[pos] == 0xFF) {
        const int marker = d[pos + 1];
        if (marker == 0xDA || marker == 0xD9)
            break;
        // The big-endian length counts its own two bytes but not the marker. With pos 2 and length
        // 16, the payload is the 14 bytes from 6 and the next segment starts at 20. A length below
        // 2 could not even cover itself, so the walk stops and keeps what it has.
        const int length = (d[pos + 2] << 8) | d[pos + 3];
        if (length < 2 || pos + 2 + length > n)
            break;
        out.append({marker, jpeg.mid(pos + 4, length - 2)});
        pos += 2 + length;
    }
    return out;
}

// The caller must have checked that four bytes are readable at `p`. Each byte is widened to
// quint32 before shifting, so a high top byte cannot run into the sign bit of an int.
quint32 read32(const uchar* p, bool little)
{
    return little ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24
                  : quint32(p[3]) | quint32(p[2]) << 8 | quint32(p[1]) << 16 | quint32(p[0]) << 24;
}
quint16 read16(const uchar* p, bool little)
{
    return little ? quint16(p[0] | p[1] << 8) : quint16(p[1] | p[0] << 8);
}

} // namespace

AuxiliaryPicture::Kind auxiliaryKindOfType(const QString& name)
{
    // Lowercasing makes the match case-insensitive, so the literals below must stay lowercase. The
    // order decides names that match twice: one with both "disparity" and "depth" counts as
    // disparity.
    const QString type = name.toLower();
    if (type.contains(QLatin1String("disparity")))
        return AuxiliaryPicture::disparity;
    if (type.contains(QLatin1String("matte")))
        return AuxiliaryPicture::matte;
    if (type.contains(QLatin1String("depth")) || type == QLatin1String("urn:mpeg:hevc:2015:auxid:2"))
        return AuxiliaryPicture::depth;
    return AuxiliaryPicture::other;
}

AuxiliaryPicture::Kind auxiliaryKind(const QVariantMap& metadata)
{
    // A missing key yields an empty string, which matches no type and so becomes `other`.
    return auxiliaryKindOfType(metadata.value(QStringLiteral("AuxiliaryImageType")).toString());
}

QByteArray xmpPacket(const QByteArray& jpeg)
{
    // The marker alone is not enough, since Exif data also travels in APP1 segments; the signature
    // tells them apart and is cut off the result.
    for (const auto& [marker, payload] : segments(jpeg))
        if (marker == 0xE1 && payload.startsWith(xmpSignature))
            return payload.mid(xmpSignature.size());
    return {};
}

QVariantMap xmpProperties(const QByteArray& xmp)
{
    QVariantMap out;
    QXmlStreamReader reader(xmp);
    QString element;
    // A parse error also ends this loop, so a malformed packet still returns the properties read
    // before the damage.
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            element = reader.name().toString();
            for (const QXmlStreamAttribute& a : reader.attributes())
                if (!out.contains(a.name().toString()))
                    out.insert(a.name().toString(), a.value().toString());
        } else if (token == QXmlStreamReader::Characters && !reader.isWhitespace() && !element.isEmpty()) {
            if (!out.contains(element))
                out.insert(element, reader.text().toString());
        } else if (token == QXmlStreamReader::EndElement) {
            // Text after a child's end tag belongs to no element here: in <a>1<b>2</b>3</a>, a is
            // 1, b is 2 and the 3 is dropped.
            element.clear();
        }
    }
    return out;
}

QVariantList xmpRegions(const QByteArray& xmp)
{
    QVariantList out;
    QXmlStreamReader reader(xmp);
    // -1 means outside a region list; otherwise this is the depth of the open RegionList element,
    // against which its items are recognised.
    int listDepth = -1;
    int depth = 0;
    QVariantMap current;
    bool inItem = false;
    QString element;
    // Names other than these five are ignored, and text that is not a number is stored as 0. A
    // repeated name replaces the earlier value, unlike in `xmpProperties`.
    const auto take = [&](const QString& name, const QString& value) {
        if (name == QLatin1String("Type"))
            current.insert(QStringLiteral("Type"), value);
        else if (name == QLatin1String("x"))
            current.insert(QStringLiteral("X"), value.toDouble());
        else if (name == QLatin1String("y"))
            current.insert(QStringLiteral("Y"), value.toDouble());
        else if (name == QLatin1String("w"))
            current.insert(QStringLiteral("Width"), value.toDouble());
        else if (name == QLatin1String("h"))
            current.insert(QStringLiteral("Height"), value.toDouble());
    };
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QString name = reader.name().toString();
            // The items sit two levels down, inside an rdf container: with RegionList at depth 5,
            // the container is at 6 and its li elements at 7. The exact depth keeps an li nested
            // deeper in a region from starting a new one.
            if (name == QLatin1String("RegionList"))
                listDepth = depth;
            else if (listDepth > 0 && name == QLatin1String("li") && depth == listDepth + 2) {
                inItem = true;
                current.clear();
            }
            if (inItem) {
                for (const QXmlStreamAttribute& a : reader.attributes())
                    take(a.name().toString(), a.value().toString());
                element = name;
            }
        } else if (token == QXmlStreamReader::Characters && inItem && !reader.isWhitespace()) {
            take(element, reader.text().toString());
        } else if (token == QXmlStreamReader::EndElement) {
            // `depth` still counts the element being closed, so both comparisons must come before
            // the decrement.
            if (inItem && reader.name() == QLatin1String("li") && depth == listDepth + 2) {
                out.append(current);
                inItem = false;
            }
            if (depth == listDepth)
                listDepth = -1;
            --depth;
            element.clear();
        }
    }
    return out;
}

QList<AuxiliaryPicture> auxiliaryPictures(const QByteArray& file)
{
    QList<AuxiliaryPicture> out;
    const auto* base = reinterpret_cast<const uchar*>(file.constData());
    // The MPF segment's offsets count from the start of its TIFF header,
    // which lies 8 bytes into the APP2 segment (after marker, length and "MPF\0").
    qsizetype pos = 2;
    const qsizetype n = file.size();
    qsizetype tiffStart = -1;
    QByteArray mpf;
    // This repeats the walk of `segments` because the position of the segment is needed too, and
    // that list does not keep it.
    while (pos + 4 <= n && base[pos] == 0xFF) {
        const int marker = base[pos + 1];
        if (marker == 0xDA || marker == 0xD9)
            break;
        const int length = (base[pos + 2] << 8) | base[pos + 3];
        if (length < 2 || pos + 2 + length > n)
            break;
        const QByteArray payload = file.mid(pos + 4, length - 2);
        if (marker == 0xE2 && payload.startsWith(mpfSignature)) {
            mpf = payload.mid(4);
            tiffStart = pos + 8;
            break;
        }
        pos += 2 + length;
    }
    // Covers both a file without an MPF segment and a header too short for its byte order mark,
    // magic number and 32-bit directory offset, 8 bytes together.
    if (mpf.size() < 8)
        return out;
    const auto* t = reinterpret_cast<const uchar*>(mpf.constData());
    const bool little = t[0] == 'I' && t[1] == 'I';
    if (!little && !(t[0] == 'M' && t[1] == 'M'))
        return out;
    // Offsets and sizes are 32-bit values from the file: every bound is
    // compared in 64 bits, where their sums cannot wrap.
    const qint64 available = mpf.size();
    const qint64 ifd = read32(t + 4, little);
    if (ifd + 2 > available)
        return out;
    const int count = read16(t + ifd, little);
    qint64 entriesOffset = 0, entriesSize = 0;
    for (int i = 0; i < count; ++i) {
        // Directory entries are 12 bytes each and follow a 2-byte count: with the directory at 8,
        // they start at 10, 22, 34 and so on.
        const qint64 e = ifd + 2 + qint64(i) * 12;
        if (e + 12 > available)
            return out;
        if (read16(t + e, little) == 0xB002) { // MP entry
            entriesSize = read32(t + e + 4, little);
            entriesOffset = read32(t + e + 8, little);
        }
    }
    if (entriesOffset == 0 || entriesOffset + entriesSize > available)
        return out;
    // Records are 16 bytes, so an `entriesSize` of 48 visits 16 and 32, giving two further
    // pictures; an incomplete last record is left out.
    for (qint64 e = 16; e + 16 <= entriesSize; e += 16) { // the first entry is the main picture
        const uchar* entry = t + entriesOffset + e;
        const quint32 size = read32(entry + 4, little);
        const quint32 offset = read32(entry + 8, little);
        // Turns the header-relative offset into a file position: with `tiffStart` 30, offset 1000
        // means byte 1030. A picture reaching past the end of the file is skipped and the rest are
        // still read.
        const qint64 start = tiffStart + qint64(offset);
        if (offset == 0 || size == 0 || start + qint64(size) > n)
            continue;
        const QByteArray picture = file.mid(start, size);
        AuxiliaryPicture aux;
        aux.metadata = xmpProperties(xmpPacket(picture));
        aux.kind = auxiliaryKind(aux.metadata);
        // The kind is settled from the picture's own XMP before decoding, so pictures of no known
        // kind cost no decode.
        if (aux.kind == AuxiliaryPicture::other)
            continue;
        aux.image = platform::decodeImage(picture).convertToFormat(QImage::Format_Grayscale8);
        // A null image stays null through the grey conversion, so this one check after it is
        // enough.
        if (!aux.image.isNull())
            out.append(aux);
    }
    return out;
}

} // namespace photo_container
