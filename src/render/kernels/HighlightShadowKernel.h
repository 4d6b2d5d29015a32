// "CIHighlightShadowAdjust" at its default radius of 0, where it works on
// each pixel's own luminance: inputShadowAmount (0 to 1) lifts the dark
// tones, inputHighlightAmount (1 leaves them, down to 0) pulls the bright
// tones back. The tone change is computed on perceptual lightness and
// applied as one factor to the three channels, so hues stay. Highlights 1
// with shadows 0 is an exact identity.
#pragma once

struct KernelEntry;

namespace highlightShadow {
constexpr const char* functionName = "CIHighlightShadowAdjust";
KernelEntry kernelEntry();
} // namespace highlightShadow

struct HighlightShadowPrepared {
    float highlights = 1.f;
    float shadows = 0.f;
};

void highlightShadowRow(const float* __restrict in, float* __restrict out, int width, int y,
                        const HighlightShadowPrepared& p);
