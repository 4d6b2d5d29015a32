// "CIVibrance": raises (or, below 0, lowers) the saturation of muted colours
// more than that of already vivid ones, so skin and skies do not clip.
// Works on unpremultiplied linear colour about its luma; inputAmount 0 is
// an exact identity.
#pragma once

struct KernelEntry;

namespace vibrance {
constexpr const char* functionName = "CIVibrance";
KernelEntry kernelEntry();
} // namespace vibrance

struct VibrancePrepared {
    float amount = 0.f;
};

// AVX2 where the processor has it; the same values as vibranceRowScalar.
void vibranceRow(const float* __restrict in, float* __restrict out, int width, int y, const VibrancePrepared& p);
// One pixel at a time: the form the vector row is held to.
void vibranceRowScalar(const float* __restrict in, float* __restrict out, int width, int y, const VibrancePrepared& p);
