// The lens blur's block gathers (see LensBlockGathers.cpp): eight
// neighbouring pixels of a row gathered at once from planar rows (red,
// green, blue, alpha and radius each in a run of their own). Radii are in
// pixels of the rows gathered.
#pragma once

#include "render/kernels/lens/LensSupport.h"

#include <vector>

namespace lensBlur {

// The colour and radius of `count` pixels, `step` floats apart (colour
// first, radius at `radius` floats apart when given, else at float 4 of
// each pixel), as planes `planeStride` floats apart (count when not
// given), in AVX2 when `vector`. Returns whether every alpha is 1 to
// within 1e-5 (an opaque photograph's, and its reduced copies', whose
// averages may round a last bit off).
bool toPlanar(const float* colour, int step, const float* radius, int count, float* out, bool vector,
              qsizetype planeStride = -1);
// A tap set's offsets and reach as columns (dx, dy, rho; each padded with
// zeros to a multiple of eight taps), for the block gathers to read eight
// taps at a time.
std::vector<float> tapColumns(const std::vector<LensTap>& taps);
// How every tap of every set weighs the channels (a TapChannels).
int tapChannels(const LensParameters& p);
// The wanted pixels of a block (x0 .. x0 + 7, y) gathered at their own
// radii into out[lane], with the taps of their radius (`columns`: each tap
// set of `p`, the smaller ones then the full one, as tapColumns). False,
// with the wanted lanes perhaps written, when the pixels of one set spread
// more than a quarter of their least radius: the caller then gathers them
// one by one. The caller has checked that taps of the greatest radius stay
// inside the rows.
bool gatherBlockAt(const PlanarRows& rows, bool opaque, int channels, int x0, int y, const float radius[kBlock],
                   const unsigned char wanted[kBlock], const LensParameters& p,
                   const std::vector<std::vector<float>>& columns, float out[kBlock][4]);

} // namespace lensBlur
