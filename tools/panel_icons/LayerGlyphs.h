// The pictures of the layers panel: white glyphs on a clear ground for the
// rows' buttons (padlock, eye, ellipsis, two overlapping discs) and the
// header's buttons (a cross, a tray with an arrow into it). Each is a pure
// function of its name.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace glyphs {

// Side of a layers picture in pixels: two pixels per point of a 40-point button.
constexpr int layerGlyphSize = 80;

// The file names, in a fixed order.
QStringList layerGlyphNames();
// The picture of `fileName`, or a null image when the name has none.
QImage layerGlyph(const QString& fileName);

} // namespace glyphs
