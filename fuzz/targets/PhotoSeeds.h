// Seed photos for the depth and image readers (see PhotoSeeds.cpp). The HEIF
// makers answer an empty array when libheif has no encoder here.
#pragma once

#include <QByteArray>

namespace fuzz {

QByteArray portraitJpeg();
QByteArray plainJpegWithXmp();
QByteArray focusXmpPacket();
QByteArray portraitHeif();
QByteArray plainHeif();

} // namespace fuzz
