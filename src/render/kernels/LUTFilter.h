// The look-up-table filter, first stage of the render chain and of the
// preset thumbnails: recolours each pixel through a colour-grid image and
// weights the result by `filterIntensity`.
//
// Table images hold N levels per channel as an N x N tile per blue level,
// tiles laid out row-major (512 x 512 pixels with 64 levels: 8 x 8 tiles;
// red runs left to right and green top to bottom in a tile). They are read
// in sRGB-encoded values; colours outside [0, 1] are clamped before the
// look-up. Alpha is kept.
#pragma once

#include "render/kernels/KernelFilter.h"

#include <QtGlobal>

#include <array>
#include <memory>
#include <vector>

struct KernelEntry;
class KernelRegistry;

class LUTFilter : public KernelFilter {
public:
    static constexpr const char* functionName = "LUTKernel";

    explicit LUTFilter(const KernelRegistry& library);

    KernelImage LUTImage;
    float filterIntensity = 0.f;
    bool multiplyMode = false;

    // Applies "LUTKernel" over the input's extent with (inputImage,
    // LUTImage, filterIntensity, multiplyMode); no image without an input.
    KernelImage outputImage() const;

    static KernelEntry kernelEntry();
};

// What the row function needs: the table as N^3 cells of linear-light
// values in 16-bit fixed point (red, green, blue, unused: one 64-bit word
// per cell, 2 MB for 64 levels). The image's 8-bit sRGB values are decoded
// once here, so a pixel's four corners are four loads and one conversion
// each, where decoding them per pixel took twelve dependent look-ups; a
// 16-bit step (1/65535) is a small fraction of the smallest 8-bit step in
// linear light (about 1/3300), so the result rounds to the same 8-bit
// code as the exact value but for values within that step of a rounding
// edge.
//
// An input that is exactly an 8-bit code's linear value (every pixel of an
// opaque photo, the table being the chain's first stage) sits at
// code x (N - 1) / 255 on the table's axis. The cell offsets and fractions
// of the 256 codes are computed once here, so a row read straight from the
// 8-bit photo needs no encoding at all, and a decoded row lands on the very
// same cells and fractions.
struct LutPrepared {
    std::shared_ptr<const std::vector<quint64>> table;
    int levels = 0;
    float intensity = 0.f;
    bool multiply = false;
    // Per code: the cell offset along red, green and blue, and the fraction.
    std::array<quint32, 256> offset[3] = {};
    std::array<float, 256> fraction = {};

    // Fills the per-code arrays from `levels`.
    void prepareCodes();
};

// The table of a colour-grid image, or null when its size is not a grid of
// N^3 cells. Results are cached by image, so a batch of thumbnails sharing a
// table builds it once.
std::shared_ptr<const std::vector<quint64>> lutTableFromImage(const QImage& image, int* levels);

void lutRow(const float* __restrict in, float* __restrict out, int width, int y, const LutPrepared& p);
// The same from a row of 8-bit ARGB32 (opaque, or premultiplied when not
// `opaque`): exactly colour::decodeRow followed by lutRow.
void lutSourceRow(const uchar* __restrict bgra, float* __restrict out, int width, bool opaque,
                  const LutPrepared& p);
