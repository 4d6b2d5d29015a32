// Per-channel histogram equalisation of 8-bit ARGB pictures: red, green and
// blue are equalised separately (alpha is not), then all four channels are
// contrast-stretched to the full 0…255 range.
#pragma once
#include <memory>

class PixelBuffer;
class QImage;

// Equalises a 32-bit ARGB buffer in place and hands the same buffer back.
// A buffer of another format, or one whose work planes cannot be made, is
// logged and handed back unchanged.
std::shared_ptr<PixelBuffer> equalizePixelBuffer(std::shared_ptr<PixelBuffer> buffer);
// A new equalised image (ARGB, not premultiplied), or a null image when the
// picture cannot be loaded into a buffer.
QImage equalizeImage(const QImage& image);
