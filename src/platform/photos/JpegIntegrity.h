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

enum class JpegCheck { intact, damaged, tooLarge };

// Whether every scan of the JPEG in `bytes` decodes without running out of
// data or meeting corrupt entropy-coded data; `why` tells what was wrong.
// A picture whose decoder would hold more than `memoryLimitMB` (see
// jpegDecoderMemoryBytes) is answered tooLarge without being decoded, and
// libjpeg's own memory limit holds the check to the same figure. The work
// is bounded: the picture is decoded at one eighth of its size.
JpegCheck checkJpegScanData(const QByteArray& bytes, int memoryLimitMB, QString* why = nullptr);

// The memory libjpeg keeps for the picture's coefficients whatever the
// output size: a progressive or multi-scan JPEG keeps every coefficient of
// the full picture (two bytes a sample, for every component at its own
// subsampling) until its last scan, however small it is decoded. A
// single-scan JPEG is decoded a band at a time (0). -1 when the header
// cannot be read.
qint64 jpegDecoderMemoryBytes(const QByteArray& bytes);

} // namespace platform
