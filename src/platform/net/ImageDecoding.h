// Decoding pictures that came from outside (downloads, service answers).
// The reader applies the picture's orientation and refuses pictures whose
// decoded size would pass the allocation limit, so a small file that claims
// enormous dimensions fails instead of exhausting memory. Thread-safe.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace platform {

// About 100 megapixels of 32-bit pixels.
constexpr int defaultImageAllocationLimitMB = 400;

// The decoded picture, or a null image when `data` is not a picture we can read.
QImage decodeImage(const QByteArray& data, int allocationLimitMB = defaultImageAllocationLimitMB);

// Qt keeps one allocation limit for every image reader of the process. A
// caller's own limit is checked against the picture's size before decoding
// (fitsAllocation); the shared limit is only ever raised to it
// (allowImageAllocation), so one small limit never makes a later, larger
// picture elsewhere in the program unreadable.
bool fitsAllocation(const QSize& size, int allocationLimitMB);
void allowImageAllocation(int allocationLimitMB);

} // namespace platform
