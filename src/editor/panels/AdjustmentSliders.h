// The sliders that grade the base photo, one row each: the kind of its row
// in a grading panel, its tool in the adjustment strip, the panel row's
// caption, range and neutral value, the range of the strip's slider, and the
// image-property field it moves. The panels build their rows and read their
// values back from this table, the adjustment strip takes its tools' ranges
// and fields from it, and both map a slider value onto the field through the
// field's own row (ImagePropertyFields), so the panel's mapping and the
// tool's cannot drift apart.
//
// Adding a slider: its field row, then one row here; a panel shows it once
// its kind is in that panel's list, the strip once its tool is in the strip.
#pragma once

#include "editor/panels/AdjustmentType.h"
#include "editor/panels/EditParameter.h"
#include "editor/panels/FilterToolType.h"

#include <QList>
#include <QString>

#include <optional>

struct ImagePropertyField;
struct OEImageProperties;
struct SliderMapping;

struct AdjustmentSlider {
    // Its row's kind in a grading panel (the name the panel writes it under).
    std::optional<AdjustmentType> type;
    // Its tool in the adjustment strip.
    std::optional<FilterToolType> tool;
    // The panel row: caption, range, and the value a reset puts back.
    QString title;
    ClosedRange range;
    double neutral = 0;
    // The range kind of the strip's slider while its tool is active.
    SliderValueRange toolRange = SliderValueRange::none;
    // The key of the image-property field it moves.
    QString field;

    // The field's row (never null for a row of the table).
    const ImagePropertyField& fieldRow() const;
    // The panel row's value for the field as it stands in `ip`.
    float panelValue(const OEImageProperties& ip) const;
    // How the strip's slider maps onto the field: the field's mapping, moved
    // by the difference between the strip's range and the panel's (a 0…2
    // tool slider standing in for a −1…1 panel row reads 1 more).
    SliderMapping toolMapping() const;
};

// Every slider of the base photo.
const QList<AdjustmentSlider>& adjustmentSliders();
// The row of a panel kind or of a strip tool, or null.
const AdjustmentSlider* adjustmentSlider(AdjustmentType type);
const AdjustmentSlider* adjustmentSliderForTool(FilterToolType tool);

// The panel rows of `kinds`, in that order (each kind must have a row).
QList<EditParameter> panelRows(const QList<AdjustmentType>& kinds);
