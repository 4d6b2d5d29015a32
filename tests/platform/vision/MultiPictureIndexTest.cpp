// The JPEG multi-picture index against offsets and sizes that only fit when
// added in 32 bits: each input is a complete small file whose index points
// past its end by wrapping around, and the readers must answer "nothing".
#include "platform/vision/PDLDepthData.h"
#include "platform/vision/PhotoContainer.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A JPEG that is only an APP2 "MPF" segment holding `tiff`, then the end marker.
QByteArray mpfOnlyJpeg(const QByteArray& tiff)
{
    const QByteArray payload = QByteArray("MPF\0", 4) + tiff;
    QByteArray file("\xFF\xD8\xFF\xE2", 4);
    const quint16 length = quint16(payload.size() + 2);
    file.append(char(length >> 8)).append(char(length & 0xFF));
    return file + payload;
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}
QByteArray be16(quint16 v)
{
    QByteArray b(2, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// A big-endian index with one MP-entry tag naming the table's size and offset.
QByteArray indexWithTable(quint32 tableSize, quint32 tableOffset)
{
    QByteArray tiff("MM\0*", 4);
    tiff += be32(8);                                              // IFD right after the header
    tiff += be16(1);                                              // one tag
    tiff += be16(0xB002) + be16(7) + be32(tableSize) + be32(tableOffset);
    tiff += be32(0);                                              // no next IFD
    tiff += QByteArray(32, '\0');                                 // a little room after it
    return tiff;
}

// The same index in front of a real, decodable picture, so that the readers
// which first check that the photo decodes go on to the index too.
QByteArray withPicture(const QByteArray& mpfJpeg)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return mpfJpeg + encoded.mid(2);  // the picture's own segments after ours
}

TEST(MultiPictureIndex, OffsetsThatWrapIn32BitsAreRefused)
{
    struct Row {
        const char* name;
        QByteArray file;
    };
    const Row rows[] = {
        // 20 bytes: the IFD offset 0xFFFFFFFE plus its 2-byte count wraps to 0.
        {"IFD offset wraps", mpfOnlyJpeg(QByteArray("MM\0*", 4) + be32(0xFFFFFFFEu) + QByteArray(2, '\0'))},
        // The entry table's offset plus its size wraps to a small number.
        {"table offset wraps", mpfOnlyJpeg(indexWithTable(0x20, 0xFFFFFFF0u))},
        // A table of nearly 4 GB that starts inside the segment.
        {"table size wraps", mpfOnlyJpeg(indexWithTable(0xFFFFFFF8u, 0x10))},
        // The tag count runs the IFD past the end of the segment.
        {"tag count past the end", mpfOnlyJpeg(QByteArray("MM\0*", 4) + be32(8) + be16(0xFFFF) + QByteArray(4, '\0'))},
    };
    for (const Row& row : rows) {
        for (const QByteArray& file : {row.file, withPicture(row.file)}) {
            SCOPED_TRACE(std::string(row.name) + (file.size() == row.file.size() ? "" : ", before a picture"));
            EXPECT_TRUE(photo_container::auxiliaryPictures(file).isEmpty());
            // The depth reader reaches the same index through the photo's bytes.
            PDLDepthData depth;
            EXPECT_TRUE(depth.getDepthMap(file).isNull());
            EXPECT_TRUE(depth.getPortraitEffectsMatte(file).isNull());
        }
    }
    ASSERT_FALSE(QImage::fromData(withPicture(rows[0].file)).isNull());
    EXPECT_EQ(rows[0].file.size(), 20);
}

} // namespace
