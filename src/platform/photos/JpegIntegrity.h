// Whether the compressed picture data of a JPEG is whole. Qt's JPEG reader
// hides libjpeg's warnings: a file whose scan data stops early (a download
// or copy cut short, an end-of-image marker added after it) decodes to a
// picture whose missing rows are grey, and is answered as a success. This
// check runs libjpeg's own decoder over the data and refuses the picture
// when the decoder reports that the data ended early or is corrupt.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// True when every scan of the JPEG in `bytes` decodes without running out of
// data or meeting corrupt entropy-coded data; `why` tells what was wrong.
// The work is bounded: the picture is decoded at one eighth of its size, and
// a progressive one whose coefficients would take more than `memoryLimitMB`
// is not decoded (answered true; the caller's own limits judge it).
bool jpegScanDataIsIntact(const QByteArray& bytes, int memoryLimitMB, QString* why = nullptr);

} // namespace platform
