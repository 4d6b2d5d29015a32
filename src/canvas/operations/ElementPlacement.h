// Where and how large a new layer lands on the canvas: the size of a sky and
// the baseline its bottom edge sits on, the point a new element or lens flare
// is centred at, the factor that makes an aspect-fill element cover the
// canvas, the boxes imported pictures are fitted into, the layout of a
// rendered text, and which stored pictures are big enough to rebuild.
// Plain arithmetic on sizes in canvas points, so the editor's adding
// operations stay thin and every rule is checked on its own.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace element_placement {

// Element identities that have no catalogue record.
inline constexpr qint64 TEXT_ELEMENT_ID = 999997;   // a rendered text, imported as a picture
inline constexpr qint64 IMPORT_SKY_ID = 999998;     // an imported picture used as a sky
inline constexpr qint64 IMPORT_ELEMENT_ID = 999999; // an imported picture used as an element

bool isSpecialIdentity(qint64 elementID);

// The catalogue group of lens flares and overlays, and of water presets.
inline constexpr qint64 flareGroup = 2;
inline constexpr qint64 waterGroup = 3;

// A placed sky's frame origin x; a sky whose frame starts above `placedSkyTop`
// counts as an existing sky.
inline constexpr double skyOriginX = -20;
inline constexpr double placedSkyTop = -10;

// Catalogue elements, and the image view around an imported picture, start
// this many points wide and high.
inline constexpr double elementSide = 100;

// Imported pictures are fitted into these boxes (a picture is then redrawn
// into exactly the element box).
inline constexpr QSizeF importElementBox{1000, 1000};
inline constexpr QSizeF importSkyBox{2000, 1000};

// A sky layer whose frame lies where placed skies sit (its top above -10).
bool isExistingSky(bool skyLayer, const QRectF& frame);

// The line a new sky's bottom edge sits on: the bottom of the existing sky
// when there is one, it does not start at x 0 and its bottom is not exactly
// 0; else half the canvas height.
double skyBaseline(double canvasHeight, const std::optional<QRectF>& existingSkyFrame);

// The picture size of a sky: on a canvas frame taller than wide, 0.63 of the
// canvas bounds height high; otherwise 1.05 of the bounds width wide; the
// other side follows the picture's aspect ratio. Empty for an empty picture.
QSizeF skySize(const QSizeF& canvasFrame, const QSizeF& canvasBounds, const QSizeF& picture);

// The frame of a placed sky of `frameSize`: origin x -20, bottom edge on the baseline.
QRectF placedSkyFrame(const QSizeF& frameSize, double baseline);

// Where a new element is centred: (x, y), or the canvas centre when both are 0.
QPointF elementCentre(const QSizeF& canvasBounds, double x, double y);
// Where a new lens flare's light sits: (x, y), or a quarter of the canvas
// width and height when both are 0.
QPointF flareCentre(const QSizeF& canvasBounds, double x, double y);

// The scale that makes an aspect-fill element's picture span the canvas
// width with the sky's overhang beyond each edge, its insets kept.
double aspectFillFactor(double canvasWidth, double contentWidth, double inset);

// A stored picture of an imported element, text or sky is rebuilt only when
// it is wider and higher than 100 points.
bool isRebuildablePicture(const QSizeF& points);

// A text picture: a square canvas, the text set at 80 points and shrunk so
// that it fits 448 points either way, its lines centred in a 448-point column
// at x 26 whose top leaves the text 5 points above the picture's bottom.
struct TextLayout {
    double scale = 1;
    double fontSize = 80;
    QRectF rect;
};
inline constexpr double textCanvasSide = 512;
inline constexpr double textFontSize = 80;
inline constexpr double textColumn = 448;
TextLayout textLayout(const QSizeF& measuredAt80);

} // namespace element_placement
