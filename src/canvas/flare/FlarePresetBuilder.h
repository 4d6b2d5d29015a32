// Builds a lens flare from its preset name: the base image at the light
// source, then the pieces from back to front. Only the default preset,
// "ORVINE1", is built here; any other name builds nothing. The builder only
// creates pieces; the caller lays them out (FlareImageView::layoutPiece).
#pragma once

#include <QString>

class FlareImageView;

// What the builder needs of the lens-flare element it fills: the element's
// four flare adders and a way to stack a piece the builder made itself.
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
};

// Fills `element`, a fresh lens-flare element with its parent size and
// centre already set, from the preset `name` (exact, case-sensitive).
void buildFlarePreset(FlarePresetTarget& element, const QString& name);
