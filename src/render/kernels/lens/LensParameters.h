// The lens blur's prepared arguments: what the kernel's prepare step makes
// of the filter's arguments once per render (the largest radius, the
// strength's placement of the mask, depth, focus, face and eyes, the
// aperture's taps), read by every other part of the lens. The strength is
// in [0, 1]; radii are in pixels of the full-size picture.
#pragma once

#include "render/kernels/GuidePlane.h"

#include <vector>

namespace lensBlur {
// Taps per pixel for a render quality (0 to 3; others clamped) and draft flag.
int tapBudget(int quality, bool draft);
// Largest blur radius in pixels of a picture for an amount of blur.
float maximumRadius(float blur, int width, int height);
} // namespace lensBlur

// One tap of the aperture: its offset on the unit aperture, its distance
// from the centre (0 to 1) and its weights for red, green, blue and alpha.
struct LensTap {
    float dx = 0.f, dy = 0.f, rho = 0.f;
    float w[4] = {1.f, 1.f, 1.f, 1.f};
};

// The aperture's taps: `count` about the tap budget, polygon of `sides`
// (circle under 3), squeezed to `aspect`, rim weight `rim` (1 flat),
// per-channel colour shift `shift`.
std::vector<LensTap> lensApertureTaps(int count, int sides, float aspect, float rim, const float shift[3]);

struct LensParameters {
    int width = 0, height = 0;
    int quality = 1;
    bool draft = false;
    bool maskVisible = false;
    float maximumRadius = 0.f;
    float baseRadius = 4.f; // R: gather radii at each reduced copy lie in [R/2, 2R)
    int levels = 1;         // reduced copies 1 .. levels
    // R of a final render and of a draft, before a thin slit raises it by
    // slitScale.
    static constexpr float finalBaseRadius = 4.f;
    static constexpr float draftBaseRadius = 2.f;
    float slitScale = 1.f;
    // Sets baseRadius to `radius` x slitScale and the number of reduced
    // copies that the largest radius needs with it.
    void setBaseRadius(float radius);
    // Strength.
    bool depthMode = false;
    GuidePlane depth, focus;
    bool hasFocus = false;
    float maskCos = 1.f, maskSin = 0.f, maskScale = 1.f;
    float maskShift[2] = {0.f, 0.f};
    float depthMin = 0.f, depthRange = 1.f;
    bool invertDepth = false;
    float focusDepth = 0.f;
    float edgeBlur = 0.f;
    float faceRect[4] = {0, 0, 0, 0};
    bool hasFace = false;
    float eyes[2][2] = {{0, 0}, {0, 0}};
    bool hasEye[2] = {false, false};
    // Shape.
    std::vector<LensTap> taps;
    // The same aperture with fewer taps (ascending), for small radii.
    std::vector<std::vector<LensTap>> smallerTaps;
    float highlights = 0.f;
    float rgbSplit = 0.f;
    int distortionType = 0; // 0 none, 1 radial, 2 radial in the blur, 3 swirl
    float distortion = 0.f;
    // The fast path's pixels one at a time in plain C++ (the form machines
    // without AVX2 run), not a row at a time or in AVX2; tests hold the
    // faster forms to it.
    bool plainLoops = false;
    // Each pixel gathered on its own (the form the lens had first, kept as
    // the reference the block gathers are held to), not eight neighbouring
    // pixels at once at their common radius.
    bool pixelGathers = false;

    // Strength at (u, v), picture coordinates normalised to [0, 1].
    float strengthAt(float u, float v) const;
};
