// The fields of the base photo's record, one row each: the key it is stored
// under, its member, and the rules the record's operations follow for it
// (what a missing key gives, which resets put its default back, whether the
// render repairs a non-finite value, the names the panels' slider setter
// writes it under and how a slider value maps onto it). The coding, the
// resets, the render's finite repair, the setter and the panels' read-back
// all walk this one table. The defaults themselves are the member
// initializers of OEImageProperties.
//
// Adding a field: its member with its default in OEImageProperties.h, then
// one row here (in declaration order: that is the order of the stored keys).
#pragma once

#include "model/OEImageProperties.h"
#include "model/RecordFields.h"

#include <QList>
#include <QString>

// How a slider value becomes a field value and back: field = offset + sign ×
// value, value = sign × (field − offset). Offsets and signs are small whole
// numbers, so both directions compute exactly what the plain expressions
// (`1 − v`, `v + 1`, `v`) compute.
struct SliderMapping {
    float offset = 0.f;
    float sign = 1.f;

    float toField(float value) const;
    float fromField(float field) const;
    // The same mapping for a slider whose value reads `shift` more for the
    // same field (a 0…2 slider standing in for a −1…1 one has shift 1).
    SliderMapping shifted(float shift) const;

    bool operator==(const SliderMapping&) const = default;
};

// The rules of a field, combined with `|`.
enum ImagePropertyRule : unsigned {
    // Put back to its default by every resetAdjustments.
    resetWithGrading = 1u << 0,
    // Put back by resetAdjustments(false) only: the lens group and flare.
    resetWithLensSettings = 1u << 1,
    // Put back by resetLensBlur.
    resetWithLensBlur = 1u << 2,
    // The render chain reads it: a NaN or infinity (of any component) takes
    // the default before a kernel sees it.
    repairedForRender = 1u << 3,
    // A stored record without its key gives zero rather than the default.
    missingTakesZero = 1u << 4,
};

struct ImagePropertyField {
    QString key;
    FieldMember<OEImageProperties> member;
    unsigned rules = 0;
    // The names setImagePropertyValue writes this field under (none for most).
    QList<QString> setterKeys = {};
    // How the panel's slider (or, for a field no panel shows, the tool's
    // slider) maps onto the field.
    SliderMapping slider = {};

    bool has(ImagePropertyRule rule) const { return (rules & rule) != 0; }
    MissingKey missingKey() const { return has(missingTakesZero) ? MissingKey::takesZero : MissingKey::takesDefault; }
    // The float member the row names, or null when the field is not a float.
    float* floatIn(OEImageProperties& ip) const;
    const float* floatIn(const OEImageProperties& ip) const;
};

// Every field of OEImageProperties, in declaration order.
const QList<ImagePropertyField>& imagePropertyFields();
// The row stored under `key`, or null.
const ImagePropertyField* imagePropertyField(const QString& key);
// The row that setImagePropertyValue writes under `setterKey` (exact,
// case-sensitive), or null.
const ImagePropertyField* imagePropertySetterField(const QString& setterKey);
