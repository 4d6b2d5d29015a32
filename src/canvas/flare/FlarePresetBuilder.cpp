/*
 * Turns a flare preset into pieces on a target element. The base image comes first, then the
 * listed pieces in order, with loops of jittered copies run at the points in the list that they
 * name. Some pieces are made and configured here and then appended; others are left to the
 * target's own adders. Random numbers are drawn in an order fixed by the preset, so a generator
 * giving the same numbers builds the same flare.
 */
#include "canvas/flare/FlarePresetBuilder.h"

#include "canvas/flare/FlarePresetTable.h"
#include "canvas/flare/FlarePresetTarget.h"
#include "canvas/flare/FlareRandom.h"

namespace flares {

namespace {

// A piece the builder makes itself: from its image sized by two factors
// (width first, then height), or with a frame in points and then its image.
FlareImageView* makePiece(const QString& image, double width, double height, bool points)
{
    FlareImageView* piece;
    if (points) {
        piece = new FlareImageView(QRectF(0, 0, width, height));
        piece->setImage(FlareImageView::assetImage(image));
    } else {
        piece = new FlareImageView(FlareImageView::assetImage(image));
        piece->scaleFrame(width, height);
    }
    return piece;
}

// Alpha and opacity from the row, depth, kind, offsets and content mode.
void configure(FlareImageView* piece, double opacity, double depth, FlareElementTypes kind, double offsetY,
               bool fill)
{
    // Alpha is what shows until the next layout or render; `opacity` is the lasting strength that
    // a render multiplies by the element's opacity.
    piece->setAlpha(opacity);
    piece->opacity = opacity;
    piece->depth = depth;
    piece->flareElementType = kind;
    piece->offsetX = 0;
    piece->offsetY = offsetY;
    if (fill)
        piece->setContentMode(CanvasImageView::ContentMode::scaleToFill);
}

void addPiece(FlarePresetTarget& element, const FlarePieceSpec& p)
{
    switch (p.form) {
    case FlarePieceForm::centre: {
        // Only kind and centre are set: the row's opacity and depth are not read, and the piece
        // keeps its defaults of 1.
        FlareImageView* piece = makePiece(p.image, p.width, p.height, false);
        piece->flareElementType = FlareElementTypes::element;
        piece->setCenter(element.flareBaseCenter());
        element.appendFlarePiece(piece);
        break;
    }
    case FlarePieceForm::placed:
    case FlarePieceForm::fixedSize: {
        FlareImageView* piece = makePiece(p.image, p.width, p.height, p.form == FlarePieceForm::fixedSize);
        configure(piece, p.opacity, p.depth, p.kind, p.offsetY, p.fill);
        element.appendFlarePiece(piece);
        break;
    }
    case FlarePieceForm::addFlarePiece:
        // The row's width is the single size argument here and in the next form; its height is not
        // used.
        element.addFlarePiece(p.image, p.depth, p.opacity, p.width);
        break;
    case FlarePieceForm::addFlarePieceAlt:
        element.addFlarePieceAlt(p.image, p.depth, p.width);
        break;
    case FlarePieceForm::addFlareCenterPiece:
        element.addFlareCenterPiece(p.image, p.width, p.height);
        break;
    }
}

// Copies step away from the light by c on average, each step jittered
// uniformly by up to 0.1 either way; every run starts again at its own d0.
void addLoop(FlarePresetTarget& element, const FlareLoopSpec& l, FlareRandom& random)
{
    double depth = l.d0;
    for (int i = 0; i < l.count; ++i) {
        // One draw serves both sides, so the image keeps its proportions. With `k` 0.5 and a range
        // of 1 to 2 the factor lies between 0.5 and 1.
        const double s = l.k * random.uniform(l.uMin, l.uMax);
        FlareImageView* piece = makePiece(l.image, s, s, false);
        configure(piece, l.opacity, depth, l.kind, l.offsetY, l.fill);
        element.appendFlarePiece(piece);
        // The last copy draws no step: three copies call `uniform` five times. Another count would
        // shift the numbers that later loops get.
        if (i + 1 < l.count) {
            const double r = random.uniform(0, 1);
            // With `c` 0.3 the step runs from 0.2 to 0.4.
            depth -= (0.2 * r + l.c) - 0.1;
        }
    }
}

} // namespace

void buildFlare(FlarePresetTarget& element, const FlarePreset& preset, FlareRandom& random)
{
    element.addFlareBaseImage(preset.baseImage, preset.baseWidth, preset.baseHeight);
    qsizetype nextLoop = 0;
    // Loops must be sorted by `after`, since the scan stops at the first that does not match. With
    // `after` values 0, 2, 2, one loop runs before the first piece and two, in list order, after
    // the second.
    const auto loopsAfter = [&](int piecesDone) {
        while (nextLoop < preset.loops.size() && preset.loops[nextLoop].after == piecesDone)
            addLoop(element, preset.loops[nextLoop++], random);
    };
    loopsAfter(0);
    for (qsizetype i = 0; i < preset.pieces.size(); ++i) {
        addPiece(element, preset.pieces[i]);
        loopsAfter(int(i + 1));
    }
}

bool buildFlarePreset(FlarePresetTarget& element, const QString& name, FlareRandom& random,
                      const FlarePresetTable& table)
{
    // The name is looked up before anything is added, so an unknown one leaves the element
    // unchanged.
    const FlarePreset* preset = table.find(name);
    if (!preset)
        return false;
    buildFlare(element, *preset, random);
    return true;
}

bool buildFlarePreset(FlarePresetTarget& element, const QString& name, FlareRandom& random)
{
    // Holding the pointer keeps the table, and the preset found in it, alive during the build.
    const std::shared_ptr<const FlarePresetTable> table = FlarePresetTable::shared();
    return table && buildFlarePreset(element, name, random, *table);
}

} // namespace flares
