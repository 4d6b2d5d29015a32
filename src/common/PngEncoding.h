// PNG bytes of an image, made fast enough to run on every change of an
// element's picture or mask. Rows are filtered and deflated in strips on a
// thread pool of the encoder's own, each strip a flushed piece of one zlib stream, so the
// output is one ordinary PNG any reader takes.
#pragma once

#include <QByteArray>
#include <QImage>

// PNG bytes of `image`, empty for a null image or when encoding fails.
// Images with alpha are written as 8-bit RGBA, opaque ones as RGB, grey
// ones as grey; other formats (indexed, 1-bit, 16-bit, images with text or a
// colour profile) go through Qt's own writer. Decoding the bytes gives back
// the pixels exactly (premultiplied images as their straight-alpha values).
QByteArray pngBytes(const QImage& image);
