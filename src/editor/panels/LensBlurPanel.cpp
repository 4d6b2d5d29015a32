/*
 * Moves a lens-blur choice between the rows held by the PanelModel, the marked blur type and the
 * OEImageProperties of the shared render core. Choosing a type or resetting changes the properties
 * directly and tells the model, which leaves the render to its next flush. Reading back goes the
 * other way and fills the rows without queuing a write.
 */
#include "editor/panels/LensBlurPanel.h"

#include "catalogue/KestruneData.h"
#include "editor/panels/AdjustmentSliders.h"
#include "model/BlurTypeApplication.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"

namespace {

// Row indexes, which must follow the order of the types in rows().
constexpr int blurRow = 0;
constexpr int grainRow = 1;

OEImageProperties* liveProperties()
{
    RenderCoreInterface* core = RenderCoreInterface::shared();
    const std::shared_ptr<OEImage> image = core ? core->image() : nullptr;
    // The pointer is borrowed from the image, so callers use it at once and do not keep it.
    return image ? image->ip.get() : nullptr;
}

} // namespace

QList<EditParameter> LensBlurPanel::rows()
{
    return panelRows({AdjustmentType::blur, AdjustmentType::grain});
}

LensBlurPanel::LensBlurPanel(PanelModel::Effects effects) : model_(rows(), std::move(effects)) {}

void LensBlurPanel::setBlurTypeID(qint64 id)
{
    if (blurTypeID_ == id)
        return;
    blurTypeID_ = id;
    if (blurTypeChanged)
        blurTypeChanged();
}

void LensBlurPanel::selectBlurType(qsizetype position)
{
    const QList<BlurType>& types = KestruneData::shared().blurTypes;
    if (position < 0 || position >= types.size())
        return;
    // A row change still waiting is written first, so that the read-back
    // below cannot take it back.
    if (model_.flushQueued())
        model_.flush();
    // Marked before the core is asked for, so the choice shows even with no core.
    setBlurTypeID(types.at(position).blurTypeID);
    if (RenderCoreInterface* core = RenderCoreInterface::shared())
        applyBlurType(*core, types, position);
    model_.propertiesChanged();
    model_.requestSessionSave();
    syncValuesFromProperties();
}

void LensBlurPanel::syncValuesFromProperties()
{
    const OEImageProperties* ip = liveProperties();
    if (!ip)
        return;
    setBlurTypeID(ip->blurTypeID);
    model_.loadValue(blurRow, double(adjustmentSlider(AdjustmentType::blur)->panelValue(*ip)));
    model_.loadValue(grainRow, double(adjustmentSlider(AdjustmentType::grain)->panelValue(*ip)));
}

void LensBlurPanel::resetValues()
{
    for (const EditParameter& row : model_.parameters())
        model_.setValue(row.i, row.defaultValue);
    if (OEImageProperties* ip = liveProperties()) {
        ip->resetLensBlur();
        model_.propertiesChanged();
    }
}

void LensBlurPanel::resetAll()
{
    resetValues();
    // With no photo and both rows already at their defaults, this alone queues a flush.
    model_.requestRender();
}

void LensBlurPanel::handleResetNotification() { syncValuesFromProperties(); }
