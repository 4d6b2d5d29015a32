// The lens-flare presets as data: for each preset name its base picture,
// its pieces added one by one (each in one of six build forms) and its runs
// of random copies with their places among those pieces. The table is the
// resource "FlarePresets.json"; the loader checks every name, kind, form and
// number and refuses a bad table with a message naming the place.
#pragma once

#include "canvas/flare/FlareImageView.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// How a one-by-one piece is made.
enum class FlarePieceForm {
    centre,              // from its image, sized by two factors, centred on the base picture
    placed,              // from its image, sized by two factors, left at the origin
    fixedSize,           // a frame in points, then its image
    addFlarePiece,       // the element's edge adder (factor = scale)
    addFlarePieceAlt,    // the element's brightness adder (factor = scale)
    addFlareCenterPiece, // the element's centre adder (a frame in points)
};

struct FlarePieceSpec {
    FlarePieceForm form = FlarePieceForm::placed;
    QString image;
    FlareElementTypes kind = FlareElementTypes::element;
    double width = 1;  // factor, or points for the two point-sized forms
    double height = 1; // likewise
    double opacity = 1;
    double depth = 1;
    double offsetY = 0;
    bool fill = false; // stretched to its frame instead of fitted
};

// A run of `count` copies of one image whose sizes and depths are drawn:
// size factor k·u with u in [uMin, uMax); depths from d0 stepping by about c.
struct FlareLoopSpec {
    int after = 0; // follows the preset's after-th one-by-one piece (0: before all)
    int count = 0;
    QString image;
    FlareElementTypes kind = FlareElementTypes::element;
    double k = 1;
    double uMin = 1, uMax = 1;
    double opacity = 1;
    double d0 = 1;
    double c = 0;
    double offsetY = 0;
    bool fill = false;
};

struct FlarePreset {
    QString name;
    QString baseImage;
    double baseWidth = 0, baseHeight = 0;
    QList<FlarePieceSpec> pieces;
    QList<FlareLoopSpec> loops; // in build order (ascending `after`)
};

struct FlarePresetTable {
    QList<FlarePreset> presets; // in dispatch order

    // The preset of exactly this name (case-sensitive, whole text), or none.
    const FlarePreset* find(const QString& name) const;

    // Parses a table; on a fault returns nothing and says where in `error`.
    static std::optional<FlarePresetTable> parse(const QByteArray& json, QString* error);
    // The program's table ("FlarePresets.json" among the resources), read
    // once per resource folder; null when it is missing or refused (the
    // reason goes to the warning log once).
    static std::shared_ptr<const FlarePresetTable> shared();
};
