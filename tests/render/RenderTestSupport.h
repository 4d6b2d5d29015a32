// Small pictures and comparisons shared by the render tests.
#pragma once

#include "render/RenderChain.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelImage.h"

#include <QImage>

#include <vector>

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

// A non-neutral use of each kernel of the effect catalogue: its arguments
// after the input picture, by the names the kernel reads (textures from the
// program's resources, so a test with services set up).
struct EffectArguments {
    const char* kernel;
    KernelArguments arguments;
};
std::vector<EffectArguments> effectArguments();

} // namespace render_test
