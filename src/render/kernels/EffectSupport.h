// Shared pieces of the effect kernels: bilinear reads of the whole input,
// textures as linear RGBA floats, luma, and the band kernel that runs an
// effect's row function over a band. Effects read anywhere in their input
// (the executor hands neighbourhood kernels the whole picture).
#pragma once

#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"

#include <QImage>

#include <algorithm>
#include <memory>
#include <vector>

class FloatImage;

namespace effects {

inline float clampf(float v, float lo, float hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }
inline float luma(const float* c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }

// Bilinear read of the input at pixel coordinates, edges clamped.
void sample(const FloatImage& in, float x, float y, float out[4]);

// A texture image as linear, not premultiplied, RGBA floats.
// Decodes an 8-bit image into linear RGBA floats (colour through the sRGB
// table, alpha straight, not premultiplied). False for a null image.
bool decodeLinearTexels(const QImage& image, int& width, int& height, std::vector<float>& texels);

class Texture {
public:
    bool prepare(const QImage& image);
    bool isNull() const { return texels_.empty(); }
    // Bilinear read at (u, v) in texture widths and heights; `tile` wraps,
    // otherwise edges clamp.
    void sample(float u, float v, bool tile, float out[4]) const;

private:
    std::vector<float> texels_;
    int width_ = 0, height_ = 0;
};

// Runs `Effect::row(in, out, y)` for every row of a band; Effect holds the
// prepared values and reads anywhere in the input.
template <typename Effect>
class BandEffect : public PreparedKernel {
public:
    BandEffect(Effect effect, int border) : effect_(std::move(effect)), border_(border) {}
    int border() const override { return border_; }
    void processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                     std::vector<float>&) const override
    {
        for (int y = y0; y < y1; ++y)
            effect_.row(in, out + qsizetype(y - y0) * outStride, y);
    }

private:
    Effect effect_;
    int border_;
};

// A neighbourhood entry whose prepare step makes an Effect from its
// arguments, read by name: `make(a, extent)` gives the effect or null. A
// list of another length, or one that lacks a name `make` looked up, is
// refused.
template <typename Effect, typename Make>
KernelEntry bandEntry(const char* name, int border, int argumentCount, Make make)
{
    KernelEntry e;
    e.name = QString::fromLatin1(name);
    e.kind = KernelKind::neighbourhood;
    e.maximumBorder = border;
    e.prepare = [make, border, argumentCount](const KernelArguments& arguments,
                                              const QRect& extent) -> std::unique_ptr<PreparedKernel> {
        if (extent.isEmpty() || arguments.size() != argumentCount)
            return nullptr;
        const ArgumentsByName a(arguments);
        std::unique_ptr<Effect> effect = make(a, extent);
        if (!effect || !a.complete())
            return nullptr;
        return std::make_unique<BandEffect<Effect>>(std::move(*effect), border);
    };
    return e;
}

} // namespace effects
