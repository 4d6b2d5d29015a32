// The editor's tools: every tool that can stand in one of the editor's tool
// strips, with its stable raw text, its on-screen title and its icon asset,
// and `FilterToolItem`, which pairs a tool with the range of the strip's
// shared slider while that tool is active.
#pragma once

#include "catalogue/SliderValueRange.h"

#include <QList>
#include <QString>

#include <optional>

class FilterToolType {
public:
    // Declaration order is the case index (0 to 45).
    enum Case : int {
        opacity,
        blur,
        brightness,
        contrast,
        saturation,
        color,
        temperature,
        tint,
        clarity,
        exposure,
        gamma,
        skyColorIntensity,
        horizonFade,
        maskEdgeShift,
        videoSlider,
        topGradient,
        reflectionHorizon,
        reflectionDisplacement,
        reflectionBlendMode,
        reflectionOverlayOpacity,
        reflectionStretch,
        reflectionShiftY,
        reflectionTemperature,
        reflectionTint,
        reflectionExposure,
        reflectionGamma,
        reflectionSaturation,
        shadow,
        shadowBlur,
        reflection,
        reflectionBlur,
        reflectionFade,
        bottomFade,
        filterIntensity,
        filmGrain,
        edgeBlur,
        edgeGlare,
        rgbSplit,
        vignette,
        vibrance,
        negative,
        zoomBlur,
        scaleXY,
        flipX,
        starFade,
        reset,
    };
    static constexpr int caseCount = 46;

    constexpr FilterToolType(Case value) : value_(value) {}

    // The tool whose raw value is exactly `rawValue` (case-sensitive), or none.
    static std::optional<FilterToolType> fromRawValue(const QString& rawValue);
    // The 46 tools in declaration order.
    static QList<FilterToolType> allCases();

    constexpr Case value() const { return value_; }
    constexpr operator Case() const { return value_; }

    // The case name.
    QString rawValue() const;
    // The title passed through the localization table, looked up on every
    // call; the title itself where the table has no entry.
    QString title() const;
    // Name of the icon image asset.
    QString iconName() const;

    // Raw values are distinct, so comparing cases compares raw values.
    friend constexpr bool operator==(FilterToolType a, FilterToolType b) { return a.value_ == b.value_; }
    friend constexpr bool operator==(FilterToolType a, Case b) { return a.value_ == b; }

private:
    Case value_;
};

// Hashes the raw value.
size_t qHash(FilterToolType type, size_t seed = 0);

// A tool and the range of the shared slider while it is active.
struct FilterToolItem {
    FilterToolType type;
    SliderValueRange slider;
};
