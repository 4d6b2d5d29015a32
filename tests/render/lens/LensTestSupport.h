// Helpers shared by the lens, reflection, element and effect filter tests:
// a registry with every family, renders of a recipe, and pixel access.
#pragma once

#include "render/kernels/KernelImage.h"

#include <QImage>

#include <functional>

class KernelRegistry;

namespace lens_test {

// A registry with the core, lens and effect families.
const KernelRegistry& library();
// The recipe drawn by the single-threaded reference; null when it yields none.
QImage renderReference(const KernelImage& recipe);
// The recipe drawn by the banded parallel executor with `threads` workers.
QImage renderParallel(const KernelImage& recipe, int threads);
// One flat colour, opaque.
QImage flat(int width, int height, QRgb colour);
// A grey mask: `value(x, y)` in 0..255.
QImage mask(int width, int height, const std::function<int(int x, int y)>& value);
// Black and white squares of `cell` pixels.
QImage checker(int width, int height, int cell);
// Mean absolute difference of neighbouring pixels (green) in a rectangle:
// high for detail, near 0 for a smooth picture.
double detail(const QImage& image, const QRect& area);

} // namespace lens_test

namespace lens_test {
// Largest difference of any colour channel between two same-size pictures.
int maxDifferenceOf(const QImage& a, const QImage& b);

// Mean and largest difference of the colour channels of two same-size
// pictures, in 0…255.
struct PictureDifference {
    double mean = 0.0;
    int largest = 0;
};
PictureDifference pictureDifference(const QImage& a, const QImage& b);
} // namespace lens_test
