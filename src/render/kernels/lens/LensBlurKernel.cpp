// The lens blur kernel: its prepare step (the filter's arguments to
// LensParameters), its border and the passes it runs (see LensBlurKernel.h).
#include "render/kernels/lens/LensBlurKernel.h"

#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/LensFilter.h"
#include "render/kernels/lens/LensBlockGathers.h"
#include "render/kernels/lens/LensComposite.h"
#include "render/kernels/lens/LensLevels.h"

#include <algorithm>
#include <cmath>

LensBlurKernel::LensBlurKernel(LensParameters parameters) : p_(std::move(parameters))
{
    for (const std::vector<LensTap>& set : p_.smallerTaps)
        tapColumns_.push_back(lensBlur::tapColumns(set));
    tapColumns_.push_back(lensBlur::tapColumns(p_.taps));
    // Fringes move a colour by at most rgbSplit / 2 of the largest radius;
    // sampled from blurred rows up to 2R away (wider ones are gathered
    // where they land, as the reference does).
    const bool distorts = p_.distortionType != 0 && p_.distortion != 0.f;
    const float reach = 0.5f * std::abs(p_.rgbSplit) * p_.maximumRadius;
    if (p_.rgbSplit != 0.f && !distorts && reach < 2.f * p_.baseRadius)
        fringeRows_ = int(std::ceil(reach)) + 1;
}

LensBlurKernel::~LensBlurKernel() = default;

bool LensBlurKernel::isIdentity() const
{
    return p_.maximumRadius < 0.5f && (p_.distortionType == 0 || p_.distortion == 0.f) && !p_.maskVisible;
}

// Full-size gathers reach 2R, and the colour fringes move them by up to
// rgbSplit / 2 of the radius more.
int LensBlurKernel::border() const
{
    // With fringes sampled from blurred rows: those rows, and the reach of
    // their gathers (2R and the bilinear footprint).
    if (fringeRows_ > 0)
        return int(std::ceil(2.f * p_.baseRadius)) + 2 + fringeRows_;
    return int(std::ceil(2.f * p_.baseRadius * (1.f + 0.5f * std::abs(p_.rgbSplit)))) + 1;
}

// One pass over one input: the reduced copies of the input (Levels), built
// by the first bands that arrive, and the composite of each band.
class LensBlurKernel::LensPass final : public WorkspaceKernel::Pass {
public:
    LensPass(const LensBlurKernel& kernel, const FloatImage& in, float* lent, size_t lentFloats)
        : setup_(kernel.setup()), in_(in)
    {
        if (kernel.p_.maximumRadius >= 0.5f)
            levels_ = std::make_unique<lensBlur::Levels>(in, kernel.p_, kernel.tapColumns_, lent, lentFloats);
    }

    void processBand(float* out, qsizetype outStride, int y0, int y1, std::vector<float>& scratch) const override
    {
        if (levels_)
            levels_->takePart();
        lensBlur::composite<false>(setup_, levels_.get(), in_, out, outStride, y0, y1, scratch, nullptr);
    }
    void processBandRows(BandRows& rows, int y0, int y1, std::vector<float>& scratch) const override
    {
        if (levels_)
            levels_->takePart();
        lensBlur::composite<false>(setup_, levels_.get(), in_, nullptr, 0, y0, y1, scratch, &rows);
    }

private:
    const lensBlur::CompositeSetup setup_;
    const FloatImage& in_;
    // Made by whichever band threads arrive first; complete once takePart
    // returns.
    std::unique_ptr<lensBlur::Levels> levels_;
};

lensBlur::CompositeSetup LensBlurKernel::setup() const
{
    return {p_, tapColumns_, fringeRows_, border()};
}

void LensBlurKernel::processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                                 std::vector<float>& scratch) const
{
    LensPass(*this, in, nullptr, 0).processBand(out, outStride, y0, y1, scratch);
}

void LensBlurKernel::processReferenceBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                                          std::vector<float>& scratch) const
{
    lensBlur::composite<true>(setup(), nullptr, in, out, outStride, y0, y1, scratch, nullptr);
}

std::size_t LensBlurKernel::workspaceFloats(int width, int height) const
{
    if (p_.maximumRadius < 0.5f)
        return 0;
    return lensBlur::Levels::floatsFor(width, height, p_);
}

std::unique_ptr<WorkspaceKernel::Pass> LensBlurKernel::lendWorkspace(const FloatImage& in, float* data,
                                                                     std::size_t floats) const
{
    return std::make_unique<LensPass>(*this, in, data, data ? floats : 0);
}

bool LensBlurKernel::readsOnlyBorderRows() const
{
    return p_.distortionType == 0 || p_.distortion == 0.f;
}

int LensBlurKernel::rowsReadBehind() const
{
    if (!readsOnlyBorderRows())
        return -1;
    // The planar rows of the full-size gathers reach 2R + 2 rows and are
    // made when first read, which may be a row that far above.
    return std::max(border(), int(std::ceil(2.f * p_.baseRadius)) + 2);
}

KernelEntry lensBlur::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(LensFilter::functionName);
    e.kind = KernelKind::neighbourhood;
    e.maximumBorder = 20;
    e.prepare = [](const KernelArguments& arguments, const QRect& extent) -> std::unique_ptr<PreparedKernel> {
        if (arguments.size() != LensFilter::argumentCount || extent.isEmpty())
            return nullptr;
        const ArgumentsByName a(arguments);
        LensParameters p;
        p.width = extent.width();
        p.height = extent.height();
        if (!p.depth.prepare(a.image("depthImage").bitmap()) || !p.focus.prepare(a.image("focusImage").bitmap()))
            return nullptr;
        const auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
        p.quality = std::clamp(int(finite(a.number("renderQuality"), 1.f)), 0, 3);
        p.hasFocus = a.number("hasFocusImage") != 0.f;
        const float blur = finite(a.number("ip.blur"), 0.f);
        p.edgeBlur = lensBlur::clampf(a.number("edgeBlur"), 0.f, 4.f);
        p.rgbSplit = lensBlur::clampf(a.number("ip.rgbSplit"), -2.f, 2.f);
        const float angle = finite(a.number("ip.blurMaskAngle"), 0.f);
        p.maskCos = std::cos(angle);
        p.maskSin = std::sin(angle);
        const KernelVector offset = a.vector("ip.blurMaskOffset"), tilt = a.vector("ip.lensTilt");
        p.maskShift[0] = lensBlur::clampf(offset.v[0], -4.f, 4.f) + lensBlur::clampf(tilt.v[0] - 0.5f, -4.f, 4.f);
        p.maskShift[1] = lensBlur::clampf(offset.v[1], -4.f, 4.f) + lensBlur::clampf(tilt.v[1] - 0.5f, -4.f, 4.f);
        p.maskScale = lensBlur::clampf(a.number("ip.blurMaskScale"), 0.05f, 20.f);
        p.highlights = lensBlur::clampf(a.number("ip.blurHighlights"), 0.f, 4.f);
        p.distortion = lensBlur::clampf(a.number("ip.distortion"), -2.f, 2.f);
        const float type = finite(a.number("ip.distortionType"), 0.f);
        p.distortionType = type < 0.5f ? 0 : (type < 1.5f ? 1 : (type < 2.5f ? 2 : (type < 3.5f ? 3 : 1)));
        const float rim = a.number("rimBoost");
        const KernelVector shift = a.vector("ip.colorShift");
        const float aspect = finite(a.number("blurAspect"), 1.f);
        const float maskType = finite(a.number("ip.blurMaskTypeID"), 1.f);
        const float sides = lensBlur::clampf(a.number("ip.apertureSides"), 0.f, 64.f);
        const KernelVector focusPoint = a.vector("ip.focusPoint");
        const float focusDepth = a.number("ip.focusDepth");
        const float depthMin = finite(a.number("ip.depthMin"), 0.f), depthMax = finite(a.number("ip.depthMax"), 1.f);
        const bool hasDepthData = a.number("ip.hasDepthData") != 0.f;
        p.invertDepth = a.number("ip.invertDepthData") != 0.f;
        p.draft = a.number("draftMode") != 0.f;
        p.maskVisible = a.number("maskVisible") != 0.f;
        const KernelVector left = a.vector("ip.leftEyePosition"), right = a.vector("ip.rightEyePosition");
        const KernelVector face = a.vector("ip.faceRect");
        // The lens number and the face split belong to the list; the
        // aperture and the mask arrive through the other arguments.
        a.find("ip.lensID");
        a.find("faceSplit");
        if (!a.complete())
            return nullptr;

        p.depthMode = hasDepthData || maskType >= 7.5f;
        p.depthMin = depthMin;
        p.depthRange = std::abs(depthMax - depthMin) > 1e-4f ? depthMax - depthMin : 1.f;
        if (p.depthMode) {
            // Focus on the given depth, or on what lies under the focus point.
            float fd = finite(focusDepth, 0.f);
            if (!(fd > 0.f)) {
                fd = lensBlur::clampf((p.depth.sample(lensBlur::clampf(focusPoint.v[0], 0.f, 1.f), lensBlur::clampf(focusPoint.v[1], 0.f, 1.f))
                             - p.depthMin) / p.depthRange, 0.f, 1.f);
                if (p.invertDepth)
                    fd = 1.f - fd;
            }
            p.focusDepth = lensBlur::clampf(fd, 0.f, 1.f);
        }
        if (face.v[2] > 0.f && face.v[3] > 0.f && std::isfinite(face.v[0] + face.v[1] + face.v[2] + face.v[3])) {
            p.hasFace = true;
            std::copy(face.v.begin(), face.v.end(), p.faceRect);
        }
        const KernelVector* eyes[2] = {&left, &right};
        for (int e = 0; e < 2; ++e) {
            const float ex = eyes[e]->v[0], ey = eyes[e]->v[1];
            p.hasEye[e] = (ex != 0.f || ey != 0.f) && std::isfinite(ex + ey);
            p.eyes[e][0] = ex;
            p.eyes[e][1] = ey;
        }

        p.maximumRadius = lensBlur::maximumRadius(blur, p.width, p.height);
        // A slit narrower than a quarter of its length would be thinner than
        // a pixel on the reduced copies: gather it at larger radii instead.
        const float thin = std::min(std::min(1.f, lensBlur::clampf(aspect, 0.02f, 50.f)), std::min(1.f, 1.f / lensBlur::clampf(aspect, 0.02f, 50.f)));
        p.slitScale = std::max(1.f, 0.25f / thin);
        p.setBaseRadius(p.draft ? LensParameters::draftBaseRadius : LensParameters::finalBaseRadius);
        const float shiftValues[3] = {finite(shift.v[0], 0.f), finite(shift.v[1], 0.f), finite(shift.v[2], 0.f)};
        const int budget = lensBlur::tapBudget(p.quality, p.draft);
        p.taps = lensApertureTaps(budget, int(sides), aspect, finite(rim, 1.f), shiftValues);
        for (const int smaller : {16, 32, 56})
            if (smaller < budget)
                p.smallerTaps.push_back(lensApertureTaps(smaller, int(sides), aspect, finite(rim, 1.f), shiftValues));
        return std::make_unique<LensBlurKernel>(std::move(p));
    };
    return e;
}
