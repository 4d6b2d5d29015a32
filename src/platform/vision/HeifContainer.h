// Reading what a HEIF/HEIC photo carries besides its main picture, through
// libheif: the depth picture (a disparity or depth map), auxiliary pictures
// such as the portrait matte, and the XMP packet of the main picture (focus
// regions). The results take the same shape as those of the JPEG
// multi-picture reader, so the depth code reads either kind of file alike.
//
// Every size is bounded before anything is decoded; a damaged or hostile
// file yields nothing rather than an error.
#pragma once
#include "platform/vision/PhotoContainer.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

namespace heif_container {

// Files larger than this are not read at all.
constexpr qint64 maxFileBytes = 256LL * 1024 * 1024;
// Neither side of a picture decoded here may exceed this many pixels…
constexpr int maxSide = 16384;
// …nor its area this many.
constexpr qint64 maxPixels = 120LL * 1000 * 1000;
// Auxiliary pictures looked at per photo; the rest are ignored.
constexpr int maxAuxiliaryPictures = 16;
// Metadata blocks (XMP) larger than this are ignored.
constexpr qint64 maxMetadataBytes = 4LL * 1024 * 1024;

// True when the data starts like a HEIF file libheif can read.
bool isHeif(const QByteArray& file);
// Pixel size of the primary picture (transformations applied), or an empty
// size when the file cannot be read.
QSize primaryImageSize(const QByteArray& file);
// The primary picture decoded to 8-bit RGBA, or a null image.
QImage primaryImage(const QByteArray& file);
// The XMP packet attached to the primary picture, or an empty array.
QByteArray xmpPacket(const QByteArray& file);
// The depth pictures of the primary picture, then its other auxiliary
// pictures that are depth, disparity or a matte, each as 8-bit grey.
QList<AuxiliaryPicture> auxiliaryPictures(const QByteArray& file);

} // namespace heif_container
