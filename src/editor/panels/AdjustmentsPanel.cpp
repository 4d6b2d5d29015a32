#include "editor/panels/AdjustmentsPanel.h"

#include "editor/panels/AdjustmentSliders.h"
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

// The panel's rows in the order it shows them; each row's caption, range,
// neutral value and field are those of its slider row.
const QList<AdjustmentType>& AdjustmentsPanel::kinds()
{
    using T = AdjustmentType;
    static const QList<AdjustmentType> shown = {
        T::exposure, T::contrast,   T::clarity,   T::highlights,       T::shadows,
        T::gamma,    T::saturation, T::vibrance,  T::temperature,      T::tint,
        T::grain,    T::vignette,   T::rgb_split, T::filter_intensity, T::edgeGlare,
    };
    return shown;
}

QList<EditParameter> AdjustmentsPanel::rows()
{
    return panelRows(kinds());
}

std::optional<double> AdjustmentsPanel::readBack(AdjustmentType kind, const OEImageProperties& ip)
{
    if (!kinds().contains(kind))
        return std::nullopt;
    return double(adjustmentSlider(kind)->panelValue(ip));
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
