// The names of the layer compositing filters a canvas view can carry, and the
// blend-mode numbers that elements store (in their properties, in the element
// catalogue and in the layers panel's menu). A layer blends onto what lies
// below it in 8-bit premultiplied sRGB with one of QPainter's composition
// modes, on screen and in every export alike.
#pragma once

#include <QList>
#include <QPainter>
#include <QString>

#include <optional>

// Declaration order is part of the contract (menus and tables list them so);
// each case's raw value is its own name.
enum class CompositingFilterStrings {
    normalBlendMode,
    darkenBlendMode,
    multiplyBlendMode,
    colorBurnBlendMode,
    lightenBlendMode,
    screenBlendMode,
    colorDodgeBlendMode,
    overlayBlendMode,
    softLightBlendMode,
    hardLightBlendMode,
    differenceBlendMode,
    exclusionBlendMode,
    hueBlendMode,
    saturationBlendMode,
    colorBlendMode,
    luminosityBlendMode,
};

namespace compositing {

// Every case, in declaration order.
const QList<CompositingFilterStrings>& allFilters();
QString rawValue(CompositingFilterStrings filter);
// The case whose name equals `raw` exactly; nothing for any other text.
std::optional<CompositingFilterStrings> fromRawValue(const QString& raw);

// The filter a stored blend-mode number selects: 0 normal, 1 screen,
// 3 multiply, 4 colour burn, 6 colour dodge, 7 overlay, 10 difference; every
// other number (2, 5, 8, 9, negative, above 10) draws normally.
CompositingFilterStrings filterForBlendMode(int blendMode);
QString filterNameForBlendMode(int blendMode);

// How a layer with this filter is drawn onto what lies below. The four
// non-separable filters (hue, saturation, colour, luminosity) have no
// composition mode of their own and no blend number; they draw normally.
QPainter::CompositionMode compositionMode(CompositingFilterStrings filter);
// The same for a filter name; unknown names draw normally.
QPainter::CompositionMode compositionMode(const QString& filterName);

} // namespace compositing
