// What the lens-flare preset builder (src/editor/flares) needs of the
// element it fills: the element's four flare adders, a way to stack a piece
// the builder made itself, and where the base picture's middle is.
#pragma once

#include <QPointF>
#include <QString>

class FlareImageView;

class FlarePresetTarget {
public:
    virtual ~FlarePresetTarget() = default;
    virtual void addFlareBaseImage(const QString& name, double width, double height) = 0;
    virtual void addFlareCenterPiece(const QString& name, double width, double height) = 0;
    virtual void addFlarePiece(const QString& name, double depth, double opacity, double factor) = 0;
    virtual void addFlarePieceAlt(const QString& name, double depth, double factor) = 0;
    // Appends `piece` to the element's pieces and adds it as its topmost
    // subview; the element takes ownership.
    virtual void appendFlarePiece(FlareImageView* piece) = 0;
    // The centre of the base picture (the light source) in the element's
    // own coordinates; centred pieces are placed there.
    virtual QPointF flareBaseCenter() const = 0;
};
