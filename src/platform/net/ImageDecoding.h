// Decoding pictures that came from outside (downloads, service answers).
// The reader applies the picture's orientation and refuses pictures whose
// decoded size would pass the allocation limit, so a small file that claims
// enormous dimensions fails instead of exhausting memory. Thread-safe.
#pragma once

#include <QByteArray>
#include <QImage>

namespace platform {

// About 100 megapixels of 32-bit pixels.
constexpr int defaultImageAllocationLimitMB = 400;

// The decoded picture, or a null image when `data` is not a picture we can read.
QImage decodeImage(const QByteArray& data, int allocationLimitMB = defaultImageAllocationLimitMB);

} // namespace platform
