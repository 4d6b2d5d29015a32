// The lens blur's gathers of one pixel at a time (see LensPixelGathers.cpp):
// at full size over a float RGBA plane and its radius rows, and on a
// reduced copy's records (colour and radius side by side, kRecordFloats a
// pixel). Radii are in pixels of the plane gathered.
#pragma once

#include "render/kernels/lens/LensSupport.h"

#include <vector>

namespace lensBlur {

// The gather with the full tap budget (the reference's): clamped everywhere.
void gather(const Plane& plane, const RadiusRows& radii, float cx, float cy, float r, const LensParameters& p,
            float out[4]);
// The taps of the aperture for radius r: about one per two pixels of its
// area (taps about 1.4 pixels apart).
const std::vector<LensTap>& tapsFor(const LensParameters& p, float r);
// The fast path's gather: tapsFor's taps, unclamped where the footprint is
// inside the picture and the radius rows.
void fastGather(const Plane& plane, const RadiusRows& radii, float cx, float cy, float r, const LensParameters& p,
                float out[4]);
// A reduced copy's gather around (cx, cy) with radius r, every tap and its
// bilinear footprint inside the copy (plain and AVX2 forms, same results).
void gatherRecordsInside(const float* __restrict records, int width, float cx, float cy, float r, const LensTap* taps,
                         int count, float highlights, float out[4]);
__attribute__((target("avx2"))) void gatherRecordsInsideAvx2(const float* __restrict records, int width, float cx,
                                                             float cy, float r, const LensTap* taps, int count,
                                                             float highlights, float out[4]);
// The same near the copy's edges: every tap clamped into it.
void gatherRecordsClamped(const float* records, int width, int height, float cx, float cy, float r,
                          const LensTap* taps, int count, float highlights, float out[4]);

} // namespace lensBlur
