// The film-grain stage ("FilmGrainFilter"): monochrome grain of strength
// `filmGrain` from a stateless hash of pixel position and `time`, so the
// same inputs always give the same picture and bands can run in any order.
// Grain is strongest in the mid tones and scales the light, so black stays
// black. Values: linear light, any non-negative value; filmGrain 0 to 1.
#pragma once

#include "render/kernels/KernelFilter.h"

#include "model/OEImageProperties.h"

#include <QtGlobal>

struct KernelEntry;
class KernelRegistry;

class FilmGrainFilter : public KernelFilter {
public:
    static constexpr const char* functionName = "FilmGrainFilter";

    explicit FilmGrainFilter(const KernelRegistry& library);

    float time = 0.f;
    OEImageProperties ip;

    // (inputImage, ip.filmGrain, time) over the input's extent.
    KernelImage outputImage() const;

    static KernelEntry kernelEntry();
};

struct FilmGrainPrepared {
    float amount = 0.f;
    quint32 seed = 0;
};

// A well-mixed 32-bit hash of a pixel position and a seed.
inline quint32 grainHash(quint32 x, quint32 y, quint32 seed)
{
    quint32 h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

void filmGrainRow(const float* __restrict in, float* __restrict out, int width, int y, const FilmGrainPrepared& p);
