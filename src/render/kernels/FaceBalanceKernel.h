// "CIFaceBalance": moves skin-like colours from the measured skin tone
// (inputOrigI, inputOrigQ, in YIQ chroma) towards a pleasing target whose
// warmth follows inputWarmth (0.5 neutral); inputStrength 0.5 makes the full
// correction. Chroma shifts are proportional to luma, so black stays black.
// At the record's defaults the measured and target tones coincide and the
// kernel is an exact identity.
#pragma once

struct KernelEntry;

namespace faceBalance {
constexpr const char* functionName = "CIFaceBalance";
// The skin tone the correction aims for at neutral warmth.
constexpr float targetI = 0.103905f;
constexpr float targetQ = 0.0176465f;

KernelEntry kernelEntry();
} // namespace faceBalance

struct FaceBalancePrepared {
    float dI = 0.f, dQ = 0.f;
};

// AVX2 where the processor has it; the same values as faceBalanceRowScalar.
void faceBalanceRow(const float* __restrict in, float* __restrict out, int width, int y, const FaceBalancePrepared& p);
// One pixel at a time: the form the vector row is held to.
void faceBalanceRowScalar(const float* __restrict in, float* __restrict out, int width, int y,
                          const FaceBalancePrepared& p);
