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

void vibranceRow(const float* __restrict in, float* __restrict out, int width, int y, const VibrancePrepared& p);
