// Line glyphs of the editor's tool and adjustment icons, and the small fixed
// pictures of the panels (tile placeholders, the video badge, the tools
// icon). Every picture is a pure function of its name, so the same build
// always writes the same bytes.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace glyphs {

// Side of a tool icon in pixels: two pixels per point of the 28-point view.
constexpr int toolIconSize = 56;

// The icon names that have a glyph, in a fixed order.
QStringList glyphNames();
// The glyph of `name` (white on transparent, toolIconSize square), or a null
// image when the name has no glyph.
QImage toolIcon(const QString& name);

// The fixed pictures of the panels, by file name ("playIcon.png", ...).
QStringList fixedNames();
QImage fixedPicture(const QString& fileName);

} // namespace glyphs
