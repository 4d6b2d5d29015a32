// Small pictures and comparisons shared by the render tests.
#pragma once

#include "render/kernels/KernelImage.h"
#include "render/RenderChain.h"

#include <QImage>

namespace render_test {

// A w x h opaque picture of varied colours (a fixed pattern).
QImage pattern(int width, int height);
// A colour-grid table image of `levels` levels per channel; `grade` maps an
// sRGB colour (components 0..1) to the table's entry.
QImage lookUpTable(int levels, const std::function<void(float rgb[3])>& grade = {});
// A grey picture of one value.
QImage grey(int width, int height, int value);
// Largest difference of any channel between two pictures of one size, in
// 8-bit steps; 256 when sizes or formats differ.
int maxDifference(const QImage& a, const QImage& b);
// A snapshot of `photo` with default properties, an identity table and a grey guide.
RenderSnapshot snapshotOf(const QImage& photo);
// The recipe rendered through a prepared plan in bands of `bandRows` rows
// (0: the context's own choice) on at most `threads` threads; empty when it
// cannot be prepared.
QImage runFused(const KernelImage& recipe, int bandRows, int threads);

} // namespace render_test
