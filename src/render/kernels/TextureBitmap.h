// The bitmap behind an image argument that a kernel reads as a texture.
// A source image gives its bitmap; a recipe (a texture that went through
// another filter first, such as the tinted water overlay) is drawn once by
// the single-threaded reference renderer, since textures are small.
#pragma once

#include <QImage>

class KernelImage;

QImage textureBitmap(const KernelImage& image);
