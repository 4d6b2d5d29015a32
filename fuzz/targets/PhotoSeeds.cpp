// Seed photos for the depth readers, made the way the depth tests make
// theirs: JPEG multi-picture files (a main picture plus auxiliary pictures
// joined by an MPF index) and HEIF files with depth, disparity and matte
// pictures linked to the main picture (libheif encodes each picture; a small
// box writer joins them, since libheif's writer cannot attach a depth
// picture itself).
#include "targets/PhotoSeeds.h"

#include "fixtures/HeifFixture.h"
#include "fixtures/JpegFixture.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QList>
#include <QtEndian>

#include <libheif/heif.h>

#include <cstring>

namespace fuzz {

namespace heif_seeds = photo_fixtures::heif;
namespace jpeg_seeds = photo_fixtures::jpeg;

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
    return heif_seeds::portraitHeif();
}

QByteArray plainHeif()
{
    if (!heif_seeds::haveEncoder())
        return {};
    return heif_seeds::encodeAlone(heif_seeds::photo(), heif_seeds::focusXmp);
}

} // namespace fuzz
