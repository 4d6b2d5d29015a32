#include "editor/panels/AdjustmentsPanel.h"

#include "model/ImagePropertyOperations.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"

namespace {

OEImageProperties* liveProperties()
{
    RenderCoreInterface* core = RenderCoreInterface::shared();
    const std::shared_ptr<OEImage> image = core ? core->image() : nullptr;
    return image ? image->ip.get() : nullptr;
}

} // namespace

QList<EditParameter> AdjustmentsPanel::rows()
{
    using T = AdjustmentType;
    return makeEditParameters({
        {T::exposure, QStringLiteral("Exposure"), {-1, 1}, 0},
        {T::contrast, QStringLiteral("Contrast"), {0, 2}, 1},
        {T::clarity, QStringLiteral("Clarity"), {0, 1}, 0},
        {T::highlights, QStringLiteral("Highlights"), {0, 1}, 1},
        {T::shadows, QStringLiteral("Shadows"), {-1, 1}, 0},
        {T::gamma, QStringLiteral("Gamma"), {-1, 1}, 0},
        {T::saturation, QStringLiteral("Saturation"), {-1, 1}, 0},
        {T::vibrance, QStringLiteral("Vibrance"), {-1, 1}, 0},
        {T::temperature, QStringLiteral("Temperature"), {-1, 1}, 0},
        {T::tint, QStringLiteral("Tint"), {-1, 1}, 0},
        {T::grain, QStringLiteral("Grain"), {0, 1}, 0},
        {T::vignette, QStringLiteral("Vignette"), {0, 1}, 0},
        {T::rgb_split, QStringLiteral("RGB Split"), {0, 1}, 0},
        {T::filter_intensity, QStringLiteral("Filter"), {0, 1}, 1},
        {T::edgeGlare, QStringLiteral("Edge Glare"), {0, 1}, 0},
    });
}

std::optional<double> AdjustmentsPanel::readBack(AdjustmentType kind, const OEImageProperties& ip)
{
    float stored = 0;
    switch (kind) {
    case AdjustmentType::exposure: stored = ip.exposure; break;
    case AdjustmentType::contrast: stored = ip.contrast; break;
    case AdjustmentType::clarity: stored = ip.clarity; break;
    case AdjustmentType::highlights: stored = ip.highlights; break;
    case AdjustmentType::shadows: stored = ip.shadows; break;
    case AdjustmentType::gamma: stored = 1.f - ip.gamma; break;
    case AdjustmentType::saturation: stored = ip.saturation - 1.f; break;
    case AdjustmentType::vibrance: stored = ip.vibrance; break;
    case AdjustmentType::temperature: stored = ip.temperature; break;
    case AdjustmentType::tint: stored = ip.tint; break;
    case AdjustmentType::grain: stored = ip.filmGrain; break;
    case AdjustmentType::vignette: stored = ip.vignette; break;
    case AdjustmentType::rgb_split: stored = ip.rgbSplit; break;
    case AdjustmentType::filter_intensity: stored = ip.filterIntensity; break;
    case AdjustmentType::edgeGlare: stored = ip.edgeGlare; break;
    case AdjustmentType::edge_blur:
    case AdjustmentType::blur:
    case AdjustmentType::distortion: return std::nullopt;
    }
    return double(stored);
}

AdjustmentsPanel::AdjustmentsPanel(PanelModel::Effects effects) : model_(rows(), std::move(effects)) {}

void AdjustmentsPanel::resetValues()
{
    for (const EditParameter& row : model_.parameters())
        model_.setValue(row.i, row.defaultValue);
    if (OEImageProperties* ip = liveProperties()) {
        ip->resetAdjustments(true);
        model_.propertiesChanged();
    }
    model_.loadTonePoints(PanelModel::identityCurve());
}

void AdjustmentsPanel::syncValuesFromProperties()
{
    const OEImageProperties* ip = liveProperties();
    if (!ip)
        return;
    for (const EditParameter& row : model_.parameters())
        if (const std::optional<double> value = readBack(row.name, *ip))
            model_.loadValue(row.i, *value);
    model_.loadTonePoints({ip->tonecurve_inputPoint0, ip->tonecurve_inputPoint1, ip->tonecurve_inputPoint2,
                           ip->tonecurve_inputPoint3, ip->tonecurve_inputPoint4});
}

void AdjustmentsPanel::resetAll()
{
    resetValues();
    model_.requestRender();
}

void AdjustmentsPanel::enhance(AutoEnhancementProvider* provider)
{
    resetValues();
    // The colour reset leaves grain and filter in the properties; the rows'
    // defaults go there before the read-back below, or it would bring the
    // old amounts back.
    model_.writePending();
    RenderCoreInterface* core = RenderCoreInterface::shared();
    if (provider && core)
        autoAdjustImageProperties(*core, *provider);
    syncValuesFromProperties();
    model_.propertiesChanged();
}

void AdjustmentsPanel::handleResetNotification() { syncValuesFromProperties(); }
