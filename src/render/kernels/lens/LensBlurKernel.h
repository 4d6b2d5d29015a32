// The body of "LensFilter": a variable-radius lens blur.
//
// Each pixel's blur radius comes from a strength in [0, 1] times the
// largest radius (ip.blur x 3% of the picture's long side). The strength is
// the blur-type mask placed by the mask offset, scale, angle and lens tilt
// (white blurs, black stays sharp), or, with depth data or mask type 8 and
// up, the distance of the depth from the focus depth. Edge blur adds
// strength towards the corners; the focus image, the face rectangle and the
// eye positions hold their areas sharp. A pixel of strength 0 is copied
// unchanged, so the focus stays exactly sharp.
//
// The blur gathers taps laid out over the aperture: a circle, or a regular
// polygon of `apertureSides` (3 to 16) sides, squeezed to the aperture
// aspect (width over height), with taps near the rim weighted up by the rim
// boost and per-channel rim weights from the colour shift. Bright taps
// weigh more (blurHighlights), so highlights open into discs. Taps from
// pixels much sharper than the distance to them are left out, so a sharp
// subject does not bleed into the blurred background.
//
// Speed: radii above 2R pixels (R = 4, or 2 in draft) are gathered on
// reduced copies of the picture where the radius is R to 2R of their
// pixels, and the result is composited by radius between the two nearest
// copies; only radii below 2R are gathered at full size. The tap count is
// set by the render quality (16, 32, 56, 96 taps; at most 24 in draft),
// and small radii use fewer (about one tap per two pixels of aperture area).
// A slit thinner than a quarter of its length raises R, so that it is never
// gathered thinner than a pixel of a reduced copy. The strength is worked
// out on a grid of every fourth pixel and interpolated between; each
// reduced copy keeps a pixel's colour and radius side by side for its
// gathers, and is blended to a full-size row once per row before its
// pixels are composited. The composite works a row at a time: a first pass
// finds each pixel's way (copied, gathered, or which two copies and how
// much of each), so the blend itself is a few vector operations a pixel.
// Gathers, at full size and on the reduced copies, take eight neighbouring
// pixels at a time: their radii differ little (the grid is smooth), so
// they share one set of tap offsets and each tap reads eight consecutive
// pixels of a planar copy of the rows. Eight radii within 8% (and 0.35 of
// a pixel) of each other are gathered once at their middle; a wider spread
// is gathered at its two ends and blended by each pixel's radius; a block
// whose radii cross from one tap set to the next is gathered once for
// each set; one that spreads more than a quarter is gathered
// pixel by pixel (LensParameters::pixelGathers does that everywhere: the
// form the block gathers are held to).
// The grid and the reduced copies are built once per pass by whichever
// band threads arrive first, all of them sharing the work; they belong to
// the pass (WorkspaceKernel::Pass), in memory the executor lends, so the
// prepared kernel holds no state of a render. Colour fringes (RGB
// split) take red and blue from the blurred neighbourhood instead of
// gathering twice more where they land, when they move a colour less than
// 2R. With AVX2, the reductions, the gathers and the fringes' samples run
// in vectors, with the plain loops' operations (the block gathers fuse
// their multiply-adds where the processor has FMA and skip the cover of
// taps that the least radius under the block shows to be 1; LensParameters::
// plainLoops runs the plain loops instead). The planar rows are made only
// over the columns a block may read.
//
// The reference form (processReferenceBand, used by renderReference)
// gathers every radius at full size with the full tap budget: the direct
// definition of the blur, which the tests hold the fast path to.
//
// Values: linear, premultiplied RGBA; guides are read as [0, 1]. The lens
// ID and face split are carried for the effect filters and not used here.
//
// The parts live beside this file: the aperture's taps (LensAperture), the
// strength (LensStrength), the reduced copies (LensLevels), the gathers of
// one pixel (LensPixelGathers) and of eight (LensBlockGathers), and the
// composite of a row (LensComposite, LensCompositeRows).
#pragma once

#include "render/kernels/PreparedKernel.h"
#include "render/kernels/WorkspaceKernel.h"
#include "render/kernels/lens/LensParameters.h"

#include <memory>
#include <vector>

struct KernelEntry;

namespace lensBlur {
KernelEntry kernelEntry();
struct CompositeSetup;
} // namespace lensBlur

class LensBlurKernel : public PreparedKernel, public WorkspaceKernel {
public:
    explicit LensBlurKernel(LensParameters parameters);
    ~LensBlurKernel() override;

    bool isIdentity() const override;
    int border() const override;
    // A band on its own: a pass of its own over `in`, whose reduced copies
    // serve this call only (the executor runs its bands through one pass).
    void processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                     std::vector<float>& scratch) const override;
    // The direct form: every radius gathered at full size with the full tap
    // budget, single-threaded. The fast path above approximates it.
    void processReferenceBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                              std::vector<float>& scratch) const override;
    const WorkspaceKernel* workspaceKernel() const override { return this; }

    // Without distortion, a band reads only `border()` rows around itself
    // (beyond the reduced copies, built before any band writes).
    bool readsOnlyBorderRows() const override;
    // Rows are made top to bottom; without distortion a row reads input rows
    // no further up than its border or its full-size gathers' planar rows.
    int rowsReadBehind() const override;
    // The reduced copies' floats; lent memory holds them instead of pooled
    // blocks.
    std::size_t workspaceFloats(int width, int height) const override;
    // A pass whose reduced copies of `in` are built in `data` when it holds
    // workspaceFloats(...) floats (otherwise in pooled blocks).
    std::unique_ptr<Pass> lendWorkspace(const FloatImage& in, float* data, std::size_t floats) const override;

    const LensParameters& parameters() const { return p_; }

private:
    class LensPass;
    lensBlur::CompositeSetup setup() const;

    LensParameters p_;
    // Rows of blurred picture above and below a row that its colour fringes
    // read (0: fringes gathered where they land).
    int fringeRows_ = 0;
    // Each tap set (the smaller ones, then the full one) as columns of
    // offsets and reach, for the block gathers.
    std::vector<std::vector<float>> tapColumns_;
};
