// The lens blur's composite (see LensComposite.cpp): rows of the result
// from the input, the blur radii and the pass's reduced copies.
#pragma once

#include "render/kernels/WorkspaceKernel.h"
#include "render/kernels/lens/LensParameters.h"

#include <QtGlobal>

#include <vector>

class FloatImage;

namespace lensBlur {

class Levels;

// What the composite reads of the prepared kernel.
struct CompositeSetup {
    const LensParameters& lens;
    // Each tap set (the smaller ones, then the full one) as columns.
    const std::vector<std::vector<float>>& columns;
    // Rows of blurred picture above and below a row that its colour
    // fringes read (0: fringes gathered where they land).
    int fringeRows = 0;
    // Rows of input read above and below a band (the kernel's border).
    int border = 0;
};

// Rows [y0, y1) of the blurred `in`: into `out` (a row every `outStride`
// floats), or handed to `rows` when given. `levels` are the pass's reduced
// copies, complete (Levels::takePart has returned); null for the reference
// (`Reference`) and when no radius reaches half a pixel. `scratch` belongs
// to the calling worker.
template <bool Reference>
void composite(const CompositeSetup& setup, const Levels* levels, const FloatImage& in, float* out,
               qsizetype outStride, int y0, int y1, std::vector<float>& scratch, WorkspaceKernel::BandRows* rows);

} // namespace lensBlur
