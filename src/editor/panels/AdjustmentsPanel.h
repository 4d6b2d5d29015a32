// What the adjustments sidebar does, without its widgets: its fifteen rows,
// how each row reads back from the base photo's image properties, and the
// panel's loads and buttons over its PanelModel (which writes the rows and
// the tone curve into the properties, renders and keeps the session).
//
// The properties are those of the shared render core's base photo; with no
// base photo installed the operations change only the rows.
#pragma once

#include "editor/panels/PanelModel.h"

#include <optional>

class AutoEnhancementProvider;
struct OEImageProperties;

class AdjustmentsPanel {
public:
    // The kinds of its rows, in order: Exposure, Contrast, Clarity,
    // Highlights, Shadows, Gamma, Saturation, Vibrance, Temperature, Tint,
    // Grain, Vignette, RGB Split, Filter, Edge Glare.
    static const QList<AdjustmentType>& kinds();
    // Those rows, made from their slider rows (AdjustmentSliders).
    static QList<EditParameter> rows();
    // Row `kind`'s value as stored in `ip`, through its slider row's mapping
    // (gamma as 1 − gamma, saturation as saturation − 1), computed in single
    // precision and then widened; none for a kind that has no row here.
    static std::optional<double> readBack(AdjustmentType kind, const OEImageProperties& ip);

    explicit AdjustmentsPanel(PanelModel::Effects effects = PanelModel::editorEffects());

    PanelModel& model() { return model_; }
    const PanelModel& model() const { return model_; }

    // Every row to its default (each changed row is written at the flush),
    // the properties' colour adjustments and tone curve reset (lens blur,
    // grain and filter strength kept), the curve shown straight.
    void resetValues();
    // Every row and the curve show the properties; nothing is written back.
    void syncValuesFromProperties();
    // "Reset All": resetValues, then one render.
    void resetAll();
    // "Enhance": resetValues, the provider's automatic adjustments of the
    // unedited photo (none without a provider), the rows and curve read
    // back, one render.
    void enhance(AutoEnhancementProvider* provider);
    // A new base photo was installed ("reset_image_properties"): its
    // properties (a project's or the session's grading, or the defaults of a
    // new photo) are shown, not reset.
    void handleResetNotification();

private:
    PanelModel model_;
};
