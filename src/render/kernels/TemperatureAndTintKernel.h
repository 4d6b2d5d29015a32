// "CITemperatureAndTint": white balance. inputNeutral (kelvin, tint) is the
// light the picture was taken under, inputTargetNeutral the light it should
// look taken under; each becomes a white point on the daylight locus (tint
// moves it off the locus, positive towards green), and the picture is
// scaled channel by channel from one white to the other in linear light,
// keeping luminance. Equal neutrals give gains of exactly 1.
#pragma once

struct KernelEntry;

namespace temperatureAndTint {
constexpr const char* functionName = "CITemperatureAndTint";
KernelEntry kernelEntry();
// Linear sRGB of the white point of (kelvin, tint), green normalised to 1.
void whitePoint(float kelvin, float tint, float rgb[3]);
} // namespace temperatureAndTint

struct GainPrepared {
    float gain[3] = {1, 1, 1};
};

void gainRow(const float* __restrict in, float* __restrict out, int width, int y, const GainPrepared& p);
