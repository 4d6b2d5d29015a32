// The program's symbol icons ("checkmark.circle", "doc.on.doc", "xmark", ...),
// drawn in code as vector paths so they stay crisp at any size and take any
// colour. A name ending in ".circle" draws its base glyph inside a ring and
// ".circle.fill" cuts it out of a disc. An unknown name gives a plain
// fallback glyph (a dashed rounded square), never a crash or a null image.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace platform::ui {

// Stroke weight; `regular` strokes are 1/12 of the symbol's size.
enum class SymbolWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

// True when `name` draws its own glyph (not the fallback).
bool isKnownSystemSymbol(const QString& name);

// The names with a glyph of their own, sorted. Composed ".circle" and
// ".circle.fill" forms of glyphs are included only where the program uses them.
QStringList knownSystemSymbols();

// The symbol as a square ARGB32 (premultiplied) image of `pixelSize` pixels,
// transparent around the glyph. A size below 1 gives a null image.
QImage systemSymbolImage(const QString& name, int pixelSize, const QColor& color,
                         SymbolWeight weight = SymbolWeight::regular);

// As `systemSymbolImage`, as a pixmap of `pixelSize` device-independent pixels
// at the given device pixel ratio. Needs a GUI application.
QPixmap systemSymbolPixmap(const QString& name, int pixelSize, const QColor& color,
                           SymbolWeight weight = SymbolWeight::regular,
                           qreal devicePixelRatio = 1.0);

// An icon that draws the symbol afresh at whatever size it is asked for; the
// disabled mode uses the colour at 35 % opacity. Needs a GUI application.
QIcon systemSymbol(const QString& name, const QColor& color = QColor(Qt::white),
                   SymbolWeight weight = SymbolWeight::regular);

} // namespace platform::ui
