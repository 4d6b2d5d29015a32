// The lens blur's aperture: the tap budget of a render quality, the largest
// radius of an amount of blur, and the taps laid over the aperture (a
// circle or a regular polygon, squeezed to its aspect, rim and colour
// weights), with the reduced copies' base radius they are gathered at.
#include "render/kernels/lens/LensParameters.h"

#include "render/kernels/lens/LensSupport.h"

#include <cmath>

using lensBlur::clampf;
using lensBlur::kPi;

int lensBlur::tapBudget(int quality, bool draft)
{
    static constexpr int budget[4] = {16, 32, 56, 96};
    const int n = budget[std::clamp(quality, 0, 3)];
    return draft ? std::min(n, 24) : n;
}

float lensBlur::maximumRadius(float blur, int width, int height)
{
    return clampf(blur, 0.f, 2.f) * 0.03f * float(std::max(width, height));
}

std::vector<LensTap> lensApertureTaps(int count, int sides, float aspect, float rim, const float shift[3])
{
    count = std::clamp(count, 4, 512);
    sides = sides >= 3 ? std::min(sides, 16) : 0;
    aspect = clampf(aspect, 0.02f, 50.f);
    rim = clampf(rim, 0.f, 25.f);
    const float sx = std::min(1.f, aspect), sy = std::min(1.f, 1.f / aspect);
    // Concentric rings with taps in proportion to their circumference, so
    // the taps cover the aperture evenly; each tap weighs its share of area.
    const int rings = std::max(1, int(std::lround(std::sqrt(double(count - 1) / kPi))));
    const float perRingUnit = float(count - 1) / (float(rings) * float(rings + 1) / 2.f);
    std::vector<LensTap> taps;
    auto add = [&](float rho, float angle, float area) {
        float scale = 1.f;
        if (sides) {
            const float sector = 2.f * kPi / float(sides);
            float a = std::fmod(angle - kPi / 2.f, sector);
            if (a < 0.f)
                a += sector;
            scale = std::cos(kPi / float(sides)) / std::cos(a - sector / 2.f);
        }
        LensTap t;
        t.dx = rho * scale * std::cos(angle) * sx;
        t.dy = rho * scale * std::sin(angle) * sy;
        t.rho = rho * scale * std::max(sx * std::abs(std::cos(angle)), sy * std::abs(std::sin(angle)));
        const float rimWeight = 1.f + (rim - 1.f) * std::pow(rho * scale, 4.f);
        for (int k = 0; k < 3; ++k) {
            const float s = clampf(shift[k], -40.f, 40.f);
            t.w[k] = area * std::max(0.f, rimWeight * (1.f + 0.02f * s * (2.f * rho * rho - 1.f)));
        }
        t.w[3] = area * std::max(0.f, rimWeight);
        taps.push_back(t);
    };
    const float ringStep = 1.f / float(rings);
    add(0.f, 0.f, 0.25f * ringStep * ringStep);
    for (int k = 1; k <= rings; ++k) {
        const int n = std::max(3, int(std::lround(perRingUnit * float(k))));
        const float rho = float(k) * ringStep;
        const float area = 2.f * float(k) * ringStep * ringStep / float(n);
        const float offset = float(k) * 2.39996323f; // golden angle: rings do not line up
        for (int i = 0; i < n; ++i)
            add(rho, offset + 2.f * kPi * float(i) / float(n), area);
    }
    return taps;
}

void LensParameters::setBaseRadius(float radius)
{
    baseRadius = radius * slitScale;
    levels = 1;
    if (maximumRadius > 2.f * baseRadius)
        levels = std::min(10, int(std::ceil(std::log2(maximumRadius / baseRadius))) + 1);
}
