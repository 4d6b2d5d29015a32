#include "canvas/flare/FlarePresetBuilder.h"

#include "canvas/flare/FlareImageView.h"

namespace {

using Kind = FlareElementTypes;

// A piece the builder makes itself: sized from its image by two factors,
// or given a frame in points; its alpha starts at its opacity.
struct InlinePiece {
    const char* asset;
    Kind kind;
    double width, height; // factors, or points when `points`
    bool points;
    double opacity, depth, offsetY;
    bool fill; // stretched to its frame rather than fitted
};

void addInline(FlarePresetTarget& element, const InlinePiece& p)
{
    const QString name = QString::fromLatin1(p.asset);
    FlareImageView* piece;
    if (p.points) {
        piece = new FlareImageView(QRectF(0, 0, p.width, p.height));
        piece->setImage(FlareImageView::assetImage(name));
    } else {
        piece = new FlareImageView(FlareImageView::assetImage(name));
        piece->scaleFrame(p.width, p.height);
    }
    piece->setAlpha(p.opacity);
    piece->opacity = p.opacity;
    piece->depth = p.depth;
    piece->flareElementType = p.kind;
    piece->offsetX = 0;
    piece->offsetY = p.offsetY;
    if (p.fill)
        piece->setContentMode(CanvasImageView::ContentMode::scaleToFill);
    element.appendFlarePiece(piece);
}

// The default flare: a blue spark, a wide blue wash, a purple glow that
// follows the brightness setting, cyan streaks and dashes level with the
// light, blue ghosts beyond the centre, two glares near the canvas edges
// and a caustic arc.
void buildOrvine1(FlarePresetTarget& element)
{
    element.addFlareBaseImage(QStringLiteral("spark04"), 60, 60);
    element.addFlareCenterPiece(QStringLiteral("fringeGlowBlue"), 2000, 1000);
    element.addFlarePieceAlt(QStringLiteral("glowPurple.png"), 1, 2);
    static const InlinePiece middle[] = {
        {"cyanStreak.png", Kind::dash, 1.75, 0.5, false, 0.1, 1, 3, true},
        {"cyanStreak.png", Kind::dash, 1.75, 0.5, false, 0.1, 1, -3, true},
        {"energyDashCyan3blur.png", Kind::dash, 0.44, 0.11, false, 0.5, 1.6, 3, true},
        {"energyDashCyan3blur.png", Kind::dash, 0.44, 0.11, false, 0.5, 1.6, -3, true},
        {"blueBlob", Kind::element, 12, 12, true, 0.5, 0.77, 0, false},
        {"blueBlob", Kind::element, 14, 14, true, 0.5, 0.72, 0, false},
        {"xblue_bblob", Kind::dash, 0.033, 0.03, false, 0.7, 0.8, 3, true},
        {"xblue_bblob", Kind::dash, 0.033, 0.03, false, 0.7, 0.8, -3, true},
        {"blueNonagon", Kind::element, 0.2, 0.2, false, 0.3, -0.6, 0, false},
        {"blueNonagon", Kind::element, 0.44, 0.44, false, 0.36, -0.8, 0, false},
        {"blueNonagon", Kind::element, 0.25, 0.25, false, 0.28, -1.23, 0, false},
        {"blueNonagon", Kind::element, 0.22, 0.22, false, 0.3, -1.5, 0, false},
        {"orvine03", Kind::dash, 50, 50, true, 0.2, 0.6, -11, false},
        {"orvine03", Kind::dash, 56, 56, true, 0.2, 0.3, -10, false},
        {"orvine03", Kind::dash, 55, 55, true, 0.2, -0.1, -12, false},
        {"xstreak_aa", Kind::dash, 0.19, 0.19, false, 0.1, 0.1, 21, true},
        {"xstreak_aa", Kind::dash, 0.29, 0.29, false, 0.1, -0.3, 20, true},
        {"xstreak_aa", Kind::dash, 0.31, 0.31, false, 0.1, -0.6, 22, true},
        {"metalFlareBlueSpot", Kind::dash, 0.3, 0.3, false, 0.4, 0.85, 11, true},
        {"metalFlareBlueSpot", Kind::dash, 0.2, 0.2, false, 0.4, 0.77, 11, true},
        {"metalFlareBlueSpot", Kind::dash, 0.33, 0.33, false, 1, 0.6, 11, true},
        {"orvine06", Kind::dash, 0.288, 0.08, false, 0.4, -1, 3, true},
        {"orvine06", Kind::dash, 0.288, 0.08, false, 0.4, -1, -3, true},
        {"orvine06", Kind::dash, 0.108, 0.09, false, 0.4, 0.5, 3, true},
        {"orvine06", Kind::dash, 0.108, 0.09, false, 0.4, 0.5, -3, true},
        {"orvine05", Kind::dash, 0.231, 0.11, false, 0.3, -0.4, 3, true},
        {"orvine05", Kind::dash, 0.231, 0.11, false, 0.3, -0.4, -3, true},
        {"metalFlareBlob.png", Kind::dash, 0.2, 0.2, false, 0.2, 1.4, 0, true},
        {"metalFlareBlob.png", Kind::dash, 0.32, 0.32, false, 0.1, 0.5, 0, true},
        {"metalFlareBlob.png", Kind::dash, 0.3, 0.3, false, 0.1, 0.23, 0, true},
        {"metalFlareBlob.png", Kind::dash, 0.02, 0.02, false, 0.1, 0.19, 0, true},
        {"metalFlareBlob.png", Kind::dash, 0.02, 0.02, false, 0.1, 0.08, 0, true},
        {"metalFlareBlob.png", Kind::dash, 0.08, 0.08, false, 0.2, 0, 0, true},
        {"metalFlareBlob.png", Kind::dash, 0.26, 0.26, false, 0.1, -0.6, 0, true},
        {"metalFlareBlob.png", Kind::dash, 0.2, 0.2, false, 0.1, -1.2, 0, true},
    };
    for (const InlinePiece& p : middle)
        addInline(element, p);
    element.addFlarePiece(QStringLiteral("softBlueGhostGlare.png"), 1, 0.75, 0.7);
    element.addFlarePiece(QStringLiteral("GlowBallRed2.png"), -1, 0.2, 1);
    addInline(element, {"orvine08_caustic.png", Kind::caustic, 0.1, 0.1, false, 0.4, -0.85, 0, true});
}

} // namespace

void buildFlarePreset(FlarePresetTarget& element, const QString& name)
{
    if (name == QLatin1String("ORVINE1"))
        buildOrvine1(element);
}
