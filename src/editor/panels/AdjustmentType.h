// The kinds of value the grading panels adjust. A kind's raw value is its
// case name, character for character, and is the key the panels hand to the
// image-property setter ("rgb_split", "filter_intensity" and "edge_blur" with
// underscores, "edgeGlare" in camel case).
#pragma once

#include <QList>
#include <QString>

#include <optional>

enum class AdjustmentType {
    exposure,
    contrast,
    clarity,
    highlights,
    shadows,
    gamma,
    saturation,
    vibrance,
    temperature,
    tint,
    grain,
    vignette,
    rgb_split,
    filter_intensity,
    edge_blur,
    blur,
    distortion,
    edgeGlare,
};

// The raw value of a kind.
QString rawValue(AdjustmentType type);
// The kind whose raw value is `raw` (exact, case-sensitive); none otherwise.
std::optional<AdjustmentType> adjustmentTypeFromRawValue(const QString& raw);
// Every kind, in declaration order.
const QList<AdjustmentType>& allAdjustmentTypes();

// Kinds hash by their raw value.
size_t qHash(AdjustmentType type, size_t seed = 0) noexcept;
