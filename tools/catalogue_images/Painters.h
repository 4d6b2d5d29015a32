// Procedural pictures for the generated resources. Everything is a pure
// function of its arguments (a fixed hash replaces random numbers), so the
// same build always writes the same bytes.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace painters {

// A stable 32-bit hash of a text, used as a seed.
quint32 seedOf(const QString& text);

// A colour grade applied to an sRGB colour (components 0..1).
struct Grade {
    double temperature = 0;  // + warm, - cool
    double tint = 0;         // + magenta, - green
    double contrast = 0;     // S-curve strength, -1..1
    double saturation = 1;   // 0 = grey
    double fade = 0;         // lifts the blacks, 0..0.3
    double exposure = 0;     // stops
    QColor shadowTone;       // split toning (invalid = none)
    QColor highlightTone;
    double toneAmount = 0;
    bool mono = false;
    QColor monoTint;         // paper tone of a mono print (invalid = neutral)
};

// A 512 x 512 look-up table: 64 levels per channel in an 8 x 8 grid of
// 64 x 64 tiles. Blue picks the tile (row-major from the top left), red runs
// left to right and green top to bottom inside a tile.
QImage lookUpTable(const Grade& grade);
QColor applyGrade(const Grade& grade, const QColor& c);

enum class TimeOfDay { day, golden, sunset, dusk, night };
// A landscape photograph: sky, sun, clouds, layered hills and a lake.
QImage landscape(int width, int height, quint32 seed, TimeOfDay time);
// A sky alone (for sky replacement): gradient, sun or moon and clouds.
QImage sky(int width, int height, quint32 seed, const QString& mood);

// A cut-out on a transparent canvas, chosen by keywords of its name.
QImage element(int size, const QString& name, quint32 seed);
// Water textures: a tangent-space normal map and a surface colour texture.
QImage normalMap(int size, const QString& name, quint32 seed);
QImage waterSurface(int size, const QString& name, quint32 seed);
// A text-style preview on transparency.
QImage textSample(int size, const QString& name, quint32 seed);

// Grey masks (white = full effect).
QImage radialMask(int width, int height, double inner, double outer, double cx, double cy, double aspect);
QImage linearMask(int width, int height, double bandCentre, double bandHalf, double softness);

// A monochrome film-grain tile.
QImage filmGrain(int size, quint32 seed);
// A rounded icon with a simple glyph, coloured from the name.
QImage icon(int size, const QString& name);
// A page with a folded corner (placeholder of a project without thumbnail).
QImage documentIcon(int size);

} // namespace painters
