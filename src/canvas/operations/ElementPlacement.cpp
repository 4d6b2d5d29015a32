// See ElementPlacement.h.
#include "canvas/operations/ElementPlacement.h"

#include <algorithm>

namespace element_placement {

bool isSpecialIdentity(qint64 elementID)
{
    return elementID == TEXT_ELEMENT_ID || elementID == IMPORT_SKY_ID || elementID == IMPORT_ELEMENT_ID;
}

bool isExistingSky(bool skyLayer, const QRectF& frame)
{
    return skyLayer && frame.y() < placedSkyTop;
}

double skyBaseline(double canvasHeight, const std::optional<QRectF>& existingSkyFrame)
{
    // Half the canvas unless a sky gives a usable bottom edge: a sky at x −8, y 100 and height 250
    // gives 350.
    double baseline = canvasHeight / 2;
    if (existingSkyFrame && existingSkyFrame->x() != 0) {
        const double bottom = existingSkyFrame->y() + existingSkyFrame->height();
        if (bottom != 0)
            baseline = bottom;
    }
    return baseline;
}

QSizeF skySize(const QSizeF& canvasFrame, const QSizeF& canvasBounds, const QSizeF& picture)
{
    // Guards the divisions below; the result is QSizeF's invalid default, −1 × −1.
    if (picture.width() <= 0 || picture.height() <= 0)
        return {};
    const double aspect = picture.width() / picture.height();
    // The frame decides the orientation, the bounds the size. For a 2:1 picture, a portrait height
    // of 1000 gives 1260 × 630 and a landscape width of 1000 gives 1050 × 525.
    if (canvasFrame.height() > canvasFrame.width()) {
        const double height = 0.63 * canvasBounds.height();
        return {height * aspect, height};
    }
    const double width = 1.05 * canvasBounds.width();
    return {width, width / aspect};
}

QRectF placedSkyFrame(const QSizeF& frameSize, double baseline)
{
    // The baseline is the sky's bottom edge: 400 with a height of 300 puts the top at 100.
    return {QPointF(skyOriginX, baseline - frameSize.height()), frameSize};
}

QPointF elementCentre(const QSizeF& canvasBounds, double x, double y)
{
    // Only both zero means no position; (0, 5) is used as given.
    if (x == 0 && y == 0)
        return {canvasBounds.width() / 2, canvasBounds.height() / 2};
    return {x, y};
}

QPointF flareCentre(const QSizeF& canvasBounds, double x, double y)
{
    if (x == 0 && y == 0)
        return {canvasBounds.width() * 0.25, canvasBounds.height() * 0.25};
    return {x, y};
}

double aspectFillFactor(double canvasWidth, double contentWidth, double inset)
{
    // The view's frame (picture and both insets) becomes as wide as the
    // canvas plus the sky's overhang on each side, so the picture itself,
    // which keeps its insets as the view scales, reaches past both edges.
    const double frame = contentWidth + 2 * inset;
    return contentWidth > 0 ? (canvasWidth - 2 * skyOriginX) / frame : 1;
}

bool isRebuildablePicture(const QSizeF& points)
{
    // Both sides must be strictly larger; a side equal to elementSide fails.
    return points.width() > elementSide && points.height() > elementSide;
}

TextLayout textLayout(const QSizeF& measuredAt80)
{
    const double horizontal = measuredAt80.width() > textColumn ? textColumn / measuredAt80.width() : 1;
    const double vertical = measuredAt80.height() > textColumn ? textColumn / measuredAt80.height() : 1;
    TextLayout layout;
    // Text only shrinks, and the smaller factor makes both sides fit: twice the column's width at
    // a fitting height gives 0.5.
    layout.scale = std::min(horizontal, vertical);
    layout.fontSize = textFontSize * layout.scale;
    // The top is set so that the scaled text ends 5 above the canvas's bottom; the rectangle
    // itself stays a full column square.
    layout.rect = QRectF(26, textCanvasSide - layout.scale * measuredAt80.height() - 5, textColumn, textColumn);
    return layout;
}

} // namespace element_placement
