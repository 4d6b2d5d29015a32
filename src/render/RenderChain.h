// The render planner: the recipe of the editor's picture and of a preset
// thumbnail as a pure function of a snapshot of everything the render
// reads. The snapshot is taken on the main thread (KestruneCore::snapshot),
// so a render on another thread never reads the live image properties,
// preset or photo while they change.
#pragma once

#include "render/kernels/KernelImage.h"

#include "model/OEImageProperties.h"

#include <QImage>

#include <functional>
#include <memory>

class KernelRegistry;
class RenderContext;

struct RenderSnapshot {
    QImage photo;        // the base photograph
    QImage lutImage;     // the preset's table, or "original.png"
    QImage guideImage;   // depth image when the record says there is one, else the edge image
    QImage blurMaskImage; // the blur type's mask for the lens stage
    bool hasMaskImage = false;
    bool maskVisible = false;
    bool draft = false;
    bool topGradientPass = false;
    float rgbSplitType = 0.f;
    OEImageProperties ip;
    // The context that draws the picture (the planner does not read it).
    std::shared_ptr<RenderContext> context;
};

struct ThumbnailSnapshot {
    QImage thumbnail;  // the square copy of the photograph
    QImage lutImage;   // the preset's table, or "original.png"
    QImage guideImage; // depth or edge image of the full-size photograph
    QImage grainImage; // the preset's grain texture, or "filmGrain4.png"
    float rgbSplitType = 0.f;
    OEImageProperties ip;
    std::shared_ptr<RenderContext> context;
};

// Builds the lens-blur stage of the chain from the current picture. The
// lens filter plugs in here; without one the stage is left out.
using LensStageBuilder = std::function<KernelImage(const KernelImage& current, const RenderSnapshot&,
                                                   const KernelRegistry&)>;

// The chain's lens stage: a LensFilter on the blur-type mask with the
// render's draft flag, high quality, the core's mask visibility and the
// snapshot's image properties; every other field at its default.
KernelImage lensBlurStage(const KernelImage& current, const RenderSnapshot& snapshot, const KernelRegistry& library);

// The stages of the editor's render in their fixed order, each gated on
// the snapshot's image properties: a value that is not a number counts as
// differing from any constant but is not greater than 0. Every argument
// comes from the record with its non-finite numbers at their fields'
// defaults (finiteRenderProperties). A null image when the render yields none.
KernelImage renderChain(const RenderSnapshot& snapshot, const KernelRegistry& library,
                        const LensStageBuilder& lensStage = {});

// The short chain of a preset thumbnail: look-up table (always) and colour.
KernelImage thumbnailChain(const ThumbnailSnapshot& snapshot, const KernelRegistry& library);

// True when a stage gated on "differs from `constant`" runs for `value`.
inline bool differs(float value, float constant) { return !(value == constant); }
// True when a stage gated on "greater than 0" runs for `value` (NaN does not).
inline bool positive(float value) { return value > 0.f; }
