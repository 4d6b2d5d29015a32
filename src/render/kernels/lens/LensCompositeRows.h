// The lens blur's row composite in AVX2 (see LensCompositeRows.cpp). Radii
// are in full-size pixels; R is the base radius of the reduced copies.
#pragma once

#include "render/kernels/lens/LensSupport.h"

namespace lensBlur {

// Widens [leftmost, rightmost] to the pixels of `row` whose radius lies in
// [low, high).
void gatheredSpan(const float* row, int width, float low, float high, int& leftmost, int& rightmost);

// The row composite's first pass for pixels [0, count) of a row, eight at
// a time, with the operations of the per-pixel loop: each pixel's way (-1
// copied, 0 gathered at full size, l >= 1 from reduced copies l and l + 1)
// and blend factor, and the least and greatest copy the row reads (as
// `lowest` and `highest`, widened). Returns the pixels done, a multiple of
// eight; the caller does the rest.
__attribute__((target("avx2"))) int classifyRowAvx2(const float* radius, int count, float R, float topLevel,
                                                    bool oneLevel, float* way, float* blend, int& lowest,
                                                    int& highest, int levels);

// Where the row composite reads its reduced copies for pixels [0, count),
// eight at a time, with the operations of its per-pixel form: for each
// pixel of way l >= 1 (see classifyRowAvx2) the float offset in the level
// rows of its left neighbour on copy l (`first`) and on copy l + 1
// (`second`, at most the top copy) and its share of the right neighbour;
// for a pixel gathered at full size, its place on copy 1 and, in `blend`,
// how much of copy 1 it takes (none up to R sqrt 2). `rowStart[l]` is copy
// l's row in the level rows and `lastColumn[l]` its last column; each row
// holds one more pixel, a copy of its last, so that the right neighbour is
// always the next pixel. Returns the pixels done, a multiple of eight.
__attribute__((target("avx2"))) int placeRowAvx2(const float* radius, const float* way, int count, float R,
                                                 int levels, const int* rowStart, const float* lastColumn,
                                                 float* blend, int* first, float* firstShare, int* second,
                                                 float* secondShare);

// out[i] = a[i] + (b[i] - a[i]) x f for i in [0, count), eight at a time,
// with the plain loop's operations; returns the floats done.
__attribute__((target("avx2"))) qsizetype blendRowsAvx2(const float* a, const float* b, float f, qsizetype count,
                                                        float* out);

// The row composite of eight pixels that all come from the reduced copies
// (way above 0; see placeRowAvx2), two at a time, with the operations of
// its per-pixel form (blending towards the second copy by 0 changes
// nothing). False, with nothing written, when a pixel has another way.
__attribute__((target("avx2"))) bool compositeLevelsAvx2(const float* levelRows, const float* way,
                                                        const int* first, const float* firstShare,
                                                        const int* second, const float* secondShare,
                                                        const float* blend, float* out);

// The colour fringes of one output row, eight pixels at a time: red and
// blue sampled bilinearly from the blurred rows top .. bottom around it,
// with the clamping and the operations of the per-pixel form (so the same
// values). `rowOffset[yy - top]` is the start of blurred row yy in `ring`;
// `blurred` is the row's own blurred pixels. Pixels sharper than half a
// pixel keep the blurred row's colour (its copy of the photo). Returns the
// number of pixels done, a multiple of eight; the caller does the rest.
__attribute__((target("avx2"))) int fringeRowAvx2(const float* ring, const int* rowOffset, int top, int bottom,
                                                  int width, int y, float cx, float cy, float splitHalf,
                                                  float halfDiagonal, const float* rrow, const float* blurred,
                                                  float* out, const float* planes, const int* planeOffset);

} // namespace lensBlur
