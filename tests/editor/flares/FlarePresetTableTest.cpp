// The program's lens-flare table against the catalogue it must follow, row
// by row: base picture and size, the number of pieces added one by one,
// every run of random copies with its place and values, the kinds used and
// the assets in order of first use; each preset then built into a real
// lens-flare element, piece by piece in that order. Then the loader's
// refusals of broken tables.
#include "canvas/element/ElementView.h"
#include "canvas/flare/FlareImageView.h"
#include "canvas/flare/FlarePresetTable.h"
#include "platform/Services.h"
#include "platform/resources/Resources.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using K = FlareElementTypes;

// One expected run of random copies. The table test compares every field with the loaded loop
// exactly, and the random-copy test uses the same numbers as limits for what an element really
// builds.
struct LoopRow {
    // `after` counts single pieces already built, not an index and not earlier copies. With after
    // 12 and count 9, nine copies follow the twelfth piece.
    int after, count;
    const char* image;
    K kind;
    // A copy's scale is k·u, with u from uMin up to but not including uMax. For ORVINE7, k 2.5 and
    // u in [0.8, 1.2) give 2.0 to just under 3.0 times the picture's own size. d0 is the depth of
    // the first copy, and c is the middle of the step by which each later copy goes down.
    double k, uMin, uMax, opacity, d0, c, offsetY;
    bool fill;
};

// One preset as it must come out of the table. The row does not list every piece: it holds the
// totals, the runs in full, and the order in which kinds and assets first appear.
struct CatalogueRow {
    const char* name;
    const char* base;
    double baseWidth, baseHeight;
    // Counts only the pieces added one by one. Copies from the runs come on top, so SOL_INVICTUS
    // with 5 pieces and runs of 11 and 13 builds 29 views.
    int pieces;
    std::vector<LoopRow> loops;
    std::vector<K> kinds;             // in order of first use
    std::vector<const char*> assets;  // in order of first use, spelled as named
};

// The catalogue, in dispatch order.
const std::vector<CatalogueRow>& catalogue()
{
    // Built once, on the first call, so the returned reference stays valid and both tests read the
    // same rows. Steps that have no short decimal form are written as divisions, such as 2.0/15,
    // because they are later compared bit for bit. The order of the rows matters too: row r is
    // checked against preset r.
    static const std::vector<CatalogueRow> rows = {
    {"ORVINE1", "spark04", 60, 60, 40, {},
     {K::element, K::brightness, K::dash, K::edge, K::caustic},
     {"fringeGlowBlue", "glowPurple.png", "cyanStreak.png", "energyDashCyan3blur.png", "blueBlob", "xblue_bblob", "blueNonagon", "orvine03", "xstreak_aa", "metalFlareBlueSpot", "orvine06", "orvine05", "metalFlareBlob.png", "softBlueGhostGlare.png", "GlowBallRed2.png", "orvine08_caustic.png"}},
    {"ORVINE4", "Spark01_blank", 70, 70, 22, {},
     {K::element, K::dash, K::brightness, K::edge, K::caustic},
     {"s1Center.png", "glowPurple2.png", "metalFlareBlueSpot", "glowPurple.png", "blueGhostGlare.png", "epochStreaks.png", "energyDashCyan3blur.png", "neonArc.png", "epochDash.png", "blueNonagon"}},
    {"ORVINE5", "Spark01_blank", 70, 70, 13, {},
     {K::edge, K::brightness, K::element, K::caustic, K::dash},
     {"glowBlueBig.png", "glowPurple.png", "spark04.png", "blueStarSpikes.png", "blueHoopBig.png", "blueHoop.png", "expectoBlueGlow.png", "GlowBallSoft.png", "ChromaSegment2.png", "orvine03.png", "xcaustic_sstripe.png"}},
    {"ORVINE7", "Spark01_blank", 70, 70, 12, {{12, 9, "Iris9blur.png", K::element, 2.5, 0.8, 1.2, 0.07, 0.1, 0.1, 0, false}},
     {K::element, K::brightness, K::edge, K::caustic, K::dash},
     {"smoothGlow.png", "glowPurple.png", "Spark02.png", "softBlueGhostGlare.png", "GlowBallRed2.png", "xblob_sstretched.png", "xrandom_ffans.png", "epochStreaks.png", "energyDashCyan3blur.png", "xblue_bblob.png", "Iris9blur.png"}},
    {"SOL_INVICTUS", "Spark01_blank", 70, 70, 5, {{5, 11, "Iris9Small.png", K::element, 0.2, 0.6, 1.4, 0.5, 0.6, 0.15, 0, false}, {5, 13, "Iris9blur.png", K::element, 0.8, 0.6, 1.4, 0.5, 0.6, 2.0/15, 0, false}},
     {K::element, K::brightness, K::edge},
     {"goldenSunCenter.png", "GlowBallSoft.png", "goldenSunPoint.png", "bigRedSpriteGlare.png", "GlowBallRed2.png", "Iris9Small.png", "Iris9blur.png"}},
    {"VELDRAN_SUN", "Spark01_blank", 70, 70, 25, {},
     {K::element, K::brightness, K::dash, K::edge},
     {"warmWideGlow.png", "glowPurple.png", "metalFlareBlueSpot", "rainbowGlint.png", "purpleGhostGlare.png", "GlowBallRed2.png", "sunSprites.png", "sunCurve.png", "blueBlob.png", "sunStreak.png", "sunDash1.png", "sunDoubleDash.png", "purpleHaze.png", "octagonIrisBlur.png"}},
    {"CHROMA_RING", "Spark01_blank", 70, 70, 4, {},
     {K::element, K::brightness, K::caustic, K::chromaring},
     {"ChromaRingCenter.png", "GlowBallSoft.png", "ChromaSegment2.png", "megaChromaRing.png"}},
    {"ORVINE8", "Spark01_blank", 70, 70, 13, {},
     {K::element, K::brightness, K::dash, K::edge},
     {"big_red.png", "GlowBallSoft.png", "redLaserStreak.png", "hugeDiscIris.png", "metalFlareBlueSpot.png", "redEdgeGlare.png", "GlowBallRed2.png"}},
    {"ELECTRON_STREAKS", "Spark01_blank", 70, 70, 2, {},
     {K::element},
     {"alienStreaks.png", "alienGlow.png"}},
    {"PROTON_STREAKS", "Spark01_blank", 70, 70, 2, {},
     {K::element},
     {"alienStreaksGold.png", "alienGlowGold.png"}},
    {"realFlare01", "Spark01_blank", 70, 70, 4, {},
     {K::element, K::brightness, K::edge},
     {"sunFlare09.jpg", "glowPurple.png", "GlowBallRed2.png"}},
    {"sunFlare03", "Spark01_blank", 70, 70, 4, {},
     {K::element, K::brightness, K::edge},
     {"sunFlare03.jpg", "glowPurple.png", "GlowBallRed2.png"}},
    {"sunFlare10", "Spark01_blank", 70, 70, 4, {},
     {K::element, K::brightness, K::edge},
     {"sunFlare10.jpg", "glowPurple.png", "GlowBallRed2.png"}},
    {"NEUTRON_STAR", "Spark01_blank", 70, 70, 1, {},
     {K::element},
     {"starCenterWhite.png"}},
    {"POLARIS", "Spark01_blank", 70, 70, 1, {},
     {K::element},
     {"polarisCenterWhite.png"}},
    {"ORVINE_BLUR1", "Spark01_blank", 70, 70, 27, {},
     {K::element, K::brightness, K::edge, K::caustic, K::dash},
     {"blur_glow.png", "glowPurple.png", "Spark02.png", "GlowBallRed2.png", "blur_caustic.png", "blur_dots2.png", "blur_sprites1.png", "blur_streaks1.png", "blur_streaks2.png", "blur_streak1.png", "blur_ghosts3.png", "metalFlareBlueSpot.png", "blur_nonagon.png", "xstreak_aa2.png"}},
    {"ORVINE_BLUR2", "Spark01_blank", 70, 70, 27, {},
     {K::element, K::brightness, K::edge, K::caustic, K::dash},
     {"blur_glow2.png", "glowPurple.png", "Spark02.png", "GlowBallRed2.png", "blur_caustic2.png", "blur_dots22.png", "blur_sprites12.png", "blur_streaks12.png", "blur_streaks22.png", "blur_streak12.png", "blur_ghosts32.png", "metalFlareBlueSpot.png", "blur_nonagon2.png", "xstreak_aa22.png"}},
    {"ORVINE9", "Spark01_blank", 70, 70, 27, {{21, 6, "floating_iris.png", K::element, 0.03, 0.8, 1.2, 0.1, 0.9, 0.08, 0, false}, {23, 9, "blur_nonagon2.png", K::element, 1.5, 0.8, 1.2, 0.1, 0.5, 0.125, 0, false}, {23, 9, "blur_nonagon2.png", K::element, 1.1, 0.8, 1.2, 0.1, 0.7, 0.125, 0, false}},
     {K::element, K::brightness, K::edge, K::dash},
     {"fringeGlowBlue.png", "glowPurple.png", "spark04.png", "GlowBallRed2.png", "sankorSprites.png", "metalFlareBlueSpot.png", "metalFlareBlob.png", "floating_iris.png", "xblue_bblob.png", "blur_nonagon2.png", "blueNonagon.png"}},
    {"ORVINE11", "Spark01_blank", 70, 70, 23, {{21, 6, "floating_iris.png", K::element, 0.03, 0.8, 1.2, 0.1, 0.4, 0.12, 0, false}, {23, 9, "blur_nonagon2.png", K::element, 1.5, 0.8, 1.2, 0.06, 0.5, 0.125, 0, false}, {23, 9, "blur_nonagon2.png", K::element, 1.1, 0.8, 1.2, 0.06, 0.7, 0.125, 0, false}},
     {K::element, K::brightness, K::edge, K::dash},
     {"fringeGlowSoft.png", "glowPurple.png", "Spark02.png", "GlowBallRed2.png", "sankorSprites.png", "metalFlareBlueSpot.png", "metalFlareBlob.png", "floating_iris.png", "xstreak_aa22.png", "blur_nonagon2.png"}},
    {"ORVINE12", "Spark01_blank", 70, 70, 23, {{21, 6, "floating_iris.png", K::element, 0.03, 0.8, 1.2, 0.04, 0.4, 0.12, 0, false}, {23, 9, "blur_nonagon.png", K::element, 1.5, 0.8, 1.2, 0.06, 0.5, 0.125, 0, false}, {23, 9, "blur_nonagon.png", K::element, 1.1, 0.8, 1.2, 0.06, 0.7, 0.125, 0, false}},
     {K::element, K::brightness, K::edge, K::dash},
     {"glowPurple2.png", "glowPurple.png", "Spark02.png", "GlowBallRed2.png", "sankorSprites.png", "metalFlareBlueSpot.png", "metalFlareBlob.png", "floating_iris.png", "xstreak_aa2.png", "blur_nonagon.png"}},
    {"TELEPHOTO", "Spark01_blank", 70, 70, 8, {{7, 3, "telephoto_disc_3.png", K::element, 0.18, 0.8, 1.2, 0.7, 0.4, 0.5, 0, false}, {7, 4, "telephoto_disc_4.png", K::element, 0.045, 0.8, 1.2, 0.08, 0.62, 1.0/3, 0, false}, {7, 3, "telephoto_disc_5.png", K::element, 0.174, 0.8, 1.2, 0.7, 0.7, 0.5, 0, false}, {7, 3, "telephoto_disc_6.png", K::element, 0.055, 0.8, 1.2, 0.7, 0.55, 0.5, 0, false}, {7, 3, "telephoto_disc_3.png", K::element, 0.1, 0.8, 1.2, 0.7, 0.5, 0.5, 0, false}, {7, 3, "telephoto_disc_5.png", K::element, 0.08, 0.8, 1.2, 0.5, 0.57, 0.5, 0, false}},
     {K::element, K::brightness, K::edge, K::caustic},
     {"Spark02.png", "digitalGlow.png", "glowPurple.png", "pulseStreak.png", "telephoto_disc_0.png", "GlowBallRed2.png", "telephoto_disc_3.png", "telephoto_disc_4.png", "telephoto_disc_5.png", "telephoto_disc_6.png", "orvine08_caustic.png"}},
    {"TELEPHOTO2", "Spark01_blank", 70, 70, 8, {{7, 5, "pentagonOrange.png", K::element, 0.21, 0.6, 1.4, 0.3, 0.5, 0.3, 0, false}, {7, 5, "pentagonOrange.png", K::element, 0.11, 0.6, 1.4, 0.33, 0.5, 0.275, 0, false}, {7, 10, "Iris9blur.png", K::element, 0.4, 0.8, 1.2, 0.15, 0.44, 1.0/9, 0, false}, {7, 3, "telephoto_disc_6.png", K::element, 0.055, 0.8, 1.2, 0.23, 0.55, 0.5, 0, false}, {7, 7, "telephoto_disc_5.png", K::element, 0.02, 0.8, 1.2, 0.2, 0.57, 1.0/6, 0, false}, {7, 8, "telephoto_disc_6.png", K::element, 0.01, 0.8, 1.2, 0.2, 0.4, 1.0/7, 0, false}, {7, 13, "blueSquare.png", K::dash, 0.2, 0.8, 1.2, 0.1, 0.6, 13.0/120, 111, true}},
     {K::element, K::brightness, K::edge, K::dash, K::caustic},
     {"protonSpikes.png", "megaGlowPurple.png", "glowPurple.png", "telephoto_disc_0.png", "edgeBlue.png", "edgeMagenta.png", "GlowBallRed2.png", "pentagonOrange.png", "Iris9blur.png", "telephoto_disc_6.png", "telephoto_disc_5.png", "blueSquare.png", "alienGlowGold.png"}},
    {"QUASAR01", "Spark01_blank", 70, 70, 2, {},
     {K::element, K::brightness},
     {"quasar01", "glowPurple.png"}},
    {"QUASAR02", "Spark01_blank", 70, 70, 2, {},
     {K::element, K::brightness},
     {"quasar02", "glowPurple.png"}},
    {"QUASAR03", "Spark01_blank", 70, 70, 2, {},
     {K::element, K::brightness},
     {"quasar03", "glowPurple.png"}},
    {"QUASAR04", "Spark01_blank", 70, 70, 2, {},
     {K::element, K::brightness},
     {"quasar04", "glowPurple.png"}},
    {"ORVINE_LIGHTLEAK1", "Spark01_blank", 70, 70, 2, {},
     {K::element, K::brightness},
     {"orvine_lightleak1.jpg", "glowPurple.png"}},
    {"DRAGON_EYE1", "Spark01_blank", 70, 70, 17, {},
     {K::element, K::brightness, K::edge, K::caustic, K::dash},
     {"pinkFlareGlow.png", "glowPurple.png", "Spark02.png", "GlowBallRed2.png", "blur_caustic.png", "blur_streak3.png", "blur_streak1.png", "blur_ghosts3.png", "metalFlareBlueSpot.png", "xstreak_aa2.png"}},
    };
    return rows;
}

// One entry of a preset's build order: the asset as named and the kind.
struct Step {
    QString image;
    // The kind the built view must have, which for the centre forms is not taken from the table
    // entry.
    K kind;
};

// Flattens a preset into one step per view by weaving the runs in between the single pieces. The
// result has as many steps as there are pieces plus all copies: ORVINE9 gives 27 + 6 + 9 + 9 = 51.
std::vector<Step> buildOrder(const FlarePreset& p)
{
    std::vector<Step> steps;
    // Only ever moves forward, through both loops below, so the runs must be sorted by `after`. A
    // run whose `after` lies below that of the run before it would never match again, and it would
    // block every run behind it.
    qsizetype next = 0;
    // Emits each run due once `done` pieces stand. Runs with the same `after` follow one another
    // in table order, as the two runs of nine after piece 23 in ORVINE9 do.
    const auto loopsAfter = [&](int done) {
        for (; next < p.loops.size() && p.loops[next].after == done; ++next)
            for (int i = 0; i < p.loops[next].count; ++i)
                steps.push_back({p.loops[next].image, p.loops[next].kind});
    };
    // Runs with `after` 0 come before the first piece, which the call inside the loop cannot cover
    // because it starts at 1.
    loopsAfter(0);
    for (qsizetype i = 0; i < p.pieces.size(); ++i) {
        const FlarePieceSpec& s = p.pieces[i];
        K kind = s.kind;
        // Both centre forms are built as plain elements whatever `kind` holds. Without this the
        // expected kind could differ from the view's.
        if (s.form == FlarePieceForm::centre || s.form == FlarePieceForm::addFlareCenterPiece)
            kind = K::element;
        steps.push_back({s.image, kind});
        // i + 1 is the number of pieces finished, which is what `after` counts. For after 12 the
        // run is emitted when i is 11.
        loopsAfter(int(i + 1));
    }
    return steps;
}

// Reduces the steps to their distinct keys in the order they first occur. T has to be named by the
// caller, since it appears only in the return type; Key is deduced from the lambda.
template <typename T, typename Key>
std::vector<T> firstUse(const std::vector<Step>& steps, Key key)
{
    std::vector<T> out;
    // A linear search keeps the order of first use, which a set would lose. The kinds element,
    // dash, element, edge become element, dash, edge.
    for (const Step& s : steps)
        if (std::find(out.begin(), out.end(), key(s)) == out.end())
            out.push_back(key(s));
    return out;
}

// Shared by the two tests that load pictures through platform::Services::current(). The parse test
// at the end works on byte arrays alone and does without it.
class FlareCatalogueTest : public testing_support::ServicesTest {};

TEST_F(FlareCatalogueTest, EveryPresetFollowsItsCatalogueRowAndBuildsInThatOrder)
{
    const auto table = FlarePresetTable::shared();
    ASSERT_TRUE(table);
    // Fatal, because r indexes both lists below. It also catches a preset added to the table
    // without a row here.
    ASSERT_EQ(table->presets.size(), qsizetype(catalogue().size()));
    for (std::size_t r = 0; r < catalogue().size(); ++r) {
        const CatalogueRow& row = catalogue()[r];
        SCOPED_TRACE(row.name);
        const FlarePreset& p = table->presets[qsizetype(r)];
        // Position and name are checked together, so two swapped presets fail even if both are
        // correct. Fatal, since the remaining checks would otherwise compare unrelated presets.
        ASSERT_EQ(p.name, QString::fromLatin1(row.name)) << "dispatch order";
        EXPECT_EQ(p.baseImage, QString::fromLatin1(row.base));
        EXPECT_EQ(p.baseWidth, row.baseWidth);
        EXPECT_EQ(p.baseHeight, row.baseHeight);
        EXPECT_EQ(p.pieces.size(), row.pieces);
        // Fatal for the same reason as the table size: the loop below indexes p.loops by the row's
        // count.
        ASSERT_EQ(p.loops.size(), qsizetype(row.loops.size()));
        // Sums the copies of all runs for the view count checked further down.
        int copies = 0;
        for (std::size_t i = 0; i < row.loops.size(); ++i) {
            const LoopRow& e = row.loops[i];
            const FlareLoopSpec& l = p.loops[qsizetype(i)];
            SCOPED_TRACE(i);
            EXPECT_EQ(l.after, e.after);
            EXPECT_EQ(l.count, e.count);
            EXPECT_EQ(l.image, QString::fromLatin1(e.image));
            EXPECT_EQ(l.kind, e.kind);
            // The numbers are compared exactly, with no tolerance: the same decimal read by the
            // compiler and by the loader must give the same double.
            EXPECT_EQ(l.k, e.k);
            EXPECT_EQ(l.uMin, e.uMin);
            EXPECT_EQ(l.uMax, e.uMax);
            EXPECT_EQ(l.opacity, e.opacity);
            EXPECT_EQ(l.d0, e.d0);
            // A table value cut short fails here. For 1.0/3 an entry of 0.3333 is not enough; it
            // needs enough digits to round to the same double.
            EXPECT_EQ(l.c, e.c) << "the double nearest the fraction";
            EXPECT_EQ(l.offsetY, e.offsetY);
            EXPECT_EQ(l.fill, e.fill);
            copies += e.count;
        }

        // The steps come from the loaded table, not from the row. The row therefore confirms the
        // first uses only, while the built element is held against every single step.
        const std::vector<Step> steps = buildOrder(p);
        std::vector<QString> assets;
        for (const char* a : row.assets)
            assets.push_back(QString::fromLatin1(a));
        // Names are compared as spelled, so "metalFlareBlueSpot" and "metalFlareBlueSpot.png"
        // would count as two assets even where they lead to the same picture.
        EXPECT_EQ(firstUse<QString>(steps, [](const Step& s) { return s.image; }), assets);
        EXPECT_EQ(firstUse<K>(steps, [](const Step& s) { return s.kind; }), row.kinds);

        // Built into a real element: the same pieces in the same order.
        auto element = std::make_unique<ElementView>(300);
        // Parent size and centre are set before the build so that they are in place when the
        // pieces are laid out. The centre is half the size.
        element->parentSize = QSizeF(1600, 1200);
        element->parentCenter = QPointF(800, 600);
        ASSERT_TRUE(element->buildFlarePreset(p.name));
        ASSERT_NE(element->contentView, nullptr);
        EXPECT_EQ(element->contentView->frame().size(), QSizeF(row.baseWidth, row.baseHeight));
        // Equal cache keys mean that both QImage objects share the same pixel data, so no pixels
        // need comparing. This relies on the resources handing out the same image for a repeated
        // name, and on the element keeping it unmodified.
        EXPECT_EQ(element->originalImage.cacheKey(),
                  platform::Services::current().resources().image(QString::fromLatin1(row.base)).cacheKey());
        // Single pieces plus copies, for example 8 + 19 = 27 for TELEPHOTO. Fatal, because the
        // views are indexed by step below.
        ASSERT_EQ(element->flareElementViews.size(), qsizetype(row.pieces + copies));
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const FlareImageView* piece = element->flareElementViews[qsizetype(i)];
            SCOPED_TRACE(i);
            EXPECT_EQ(piece->flareElementType, steps[i].kind);
            const QImage expected = platform::Services::current().resources().image(steps[i].image);
            // A null QImage has cache key 0, so a missing picture on both sides would pass the
            // comparison below. This check rules that out first.
            ASSERT_FALSE(expected.isNull()) << qPrintable(steps[i].image);
            EXPECT_EQ(piece->image().cacheKey(), expected.cacheKey()) << qPrintable(steps[i].image);
        }
    }
}

// Loops over many elements: sizes k·u with u in [a, b), the first copy at
// d0 exactly, each later step down by (c − 0.1, c + 0.1].
TEST_F(FlareCatalogueTest, RandomCopiesStayWithinTheirRanges)
{
    const auto table = FlarePresetTable::shared();
    ASSERT_TRUE(table);
    for (const CatalogueRow& row : catalogue()) {
        if (row.loops.empty())
            continue;
        SCOPED_TRACE(row.name);
        for (int seed = 0; seed < 60; ++seed) {
            auto element = std::make_unique<ElementView>(300);
            // The ID is the only input that changes between rounds, and it must be set before the
            // build to have any effect on it.
            element->ID = QStringLiteral("SEED-%1").arg(seed);
            element->parentSize = QSizeF(1600, 1200);
            element->parentCenter = QPointF(800, 600);
            ASSERT_TRUE(element->buildFlarePreset(QString::fromLatin1(row.name)));
            // Where each loop's copies sit: after its piece, past earlier copies.
            int before = 0;
            for (const LoopRow& l : row.loops) {
                // `after` ignores earlier copies, so those are added to get the real index. In
                // TELEPHOTO2 every run has after 7, and with counts 5, 5, 10, 3, 7, 8 and 13 they
                // start at 7, 12, 17, 27, 30, 37 and 45; the eighth piece ends up last, at 58.
                const int start = l.after + before;
                const QImage natural = platform::Services::current().resources().image(QString::fromLatin1(l.image));
                // The starting value is never read: the first copy takes the other branch and then
                // sets it.
                double previous = 0;
                for (int i = 0; i < l.count; ++i) {
                    const FlareImageView* piece = element->flareElementViews[start + i];
                    // Dividing the frame by the picture's own size recovers the factor k·u that
                    // was drawn at random for this copy.
                    const double sx = piece->frame().width() / natural.width();
                    const double sy = piece->frame().height() / natural.height();
                    EXPECT_NEAR(sx, sy, 1e-9) << "one factor for width and height";
                    // The slack is relative and covers only rounding in the multiplication and
                    // division. The upper bound is exclusive, but a u just under uMax may round
                    // onto it, hence the slack there as well.
                    EXPECT_GE(sx, l.k * l.uMin * (1 - 1e-12));
                    EXPECT_LT(sx, l.k * l.uMax * (1 + 1e-12));
                    EXPECT_DOUBLE_EQ(piece->opacity, l.opacity);
                    EXPECT_DOUBLE_EQ(piece->alpha(), l.opacity);
                    EXPECT_DOUBLE_EQ(piece->offsetY, l.offsetY);
                    if (i == 0) {
                        // The first copy has no random part in its depth, so it must equal d0
                        // exactly.
                        EXPECT_EQ(piece->depth, l.d0);
                    } else {
                        // Positive means deeper down the scale, towards smaller and even negative
                        // depths. TELEPHOTO's first run starts at 0.4 with steps in (0.4, 0.6], so
                        // its second copy lies in [-0.2, 0) and its third in [-0.8, -0.4).
                        const double step = previous - piece->depth;
                        // Where c is below 0.1 the lower limit is negative, so a copy may also
                        // move up a little. With c 0.08 in ORVINE9 the step lies in (-0.02, 0.18].
                        EXPECT_GT(step, l.c - 0.1 - 1e-12);
                        EXPECT_LE(step, l.c + 0.1 + 1e-12);
                    }
                    // The next step is measured from the depth this copy really got, not from d0 −
                    // i·c, since the random parts add up along the run.
                    previous = piece->depth;
                }
                // Added only after the whole run is checked, so that `start` stays fixed while its
                // copies are read.
                before += l.count;
            }
        }
    }
}

// Broken tables, each refused with a message that names the place.
TEST(FlarePresetTableParse, BrokenTablesAreRefusedWithTheirPlace)
{
    const QByteArray base = R"("base": {"image": "Spark01_blank", "width": 70, "height": 70})";
    // Wraps the given pieces into a table with one preset called "A" and a valid base. `extra`
    // lands right after the closing bracket of the pieces, inside the preset, so it has to begin
    // with a comma.
    const auto preset = [&](const QByteArray& pieces, const QByteArray& extra = {}) {
        return QByteArray(R"({"presets": [{"name": "A", )") + base + R"(, "pieces": [)" + pieces + "]" + extra + "}]}";
    };
    // A complete placed piece. The loop cases use it as their single piece, which leaves the loop
    // as the only thing that can be refused.
    const QByteArray good = R"({"form": "placed", "image": "x.png", "kind": "dash", "width": 1, "height": 1, "opacity": 0.5, "depth": 1})";
    QString error;
    // The wrapper and this piece must parse first. Otherwise every case below could be refused for
    // a mistake in the shared text and prove nothing.
    ASSERT_TRUE(FlarePresetTable::parse(preset(good), &error)) << qPrintable(error);

    // `mentions` is a part of the message that must appear, usually the offending key or value;
    // `what` only labels the trace.
    struct Case {
        const char* what;
        QByteArray json;
        const char* mentions;
    };
    // Each table departs from valid text in one place. Several sit right at a limit: with one
    // piece, after 1 is still allowed and after 2 is not, and a base width of 0 is refused just as
    // a negative piece size is. "\"u\"" is searched with its quotes, since a bare u would match
    // almost any message.
    const std::vector<Case> cases = {
        {"not JSON", "{", "not JSON"},
        {"no list", R"({"flares": []})", "presets"},
        {"unknown kind", preset(R"({"form": "placed", "image": "x.png", "kind": "sparkle", "width": 1, "height": 1, "opacity": 1, "depth": 1})"), "sparkle"},
        {"unknown form", preset(R"({"form": "inline", "image": "x.png"})"), "inline"},
        {"number as text", preset(R"({"form": "placed", "image": "x.png", "kind": "dash", "width": "1", "height": 1, "opacity": 1, "depth": 1})"), "width"},
        {"missing depth", preset(R"({"form": "placed", "image": "x.png", "kind": "dash", "width": 1, "height": 1, "opacity": 1})"), "depth"},
        {"unknown key", preset(R"({"form": "centre", "image": "x.png", "width": 1, "height": 1, "depht": 1})"), "depht"},
        {"path as image", preset(R"({"form": "centre", "image": "../x.png", "width": 1, "height": 1})"), "plain file name"},
        {"negative size", preset(R"({"form": "centre", "image": "x.png", "width": -1, "height": 1})"), "negative"},
        {"loop after the end", preset(good, R"(, "loops": [{"after": 2, "count": 3, "image": "x.png", "kind": "element", "k": 1, "u": [0.8, 1.2], "opacity": 1, "d0": 0, "c": 0.1}])"), "after"},
        {"loop count zero", preset(good, R"(, "loops": [{"after": 1, "count": 0, "image": "x.png", "kind": "element", "k": 1, "u": [0.8, 1.2], "opacity": 1, "d0": 0, "c": 0.1}])"), "count"},
        {"empty range", preset(good, R"(, "loops": [{"after": 1, "count": 2, "image": "x.png", "kind": "element", "k": 1, "u": [1.2, 0.8], "opacity": 1, "d0": 0, "c": 0.1}])"), "\"u\""},
        {"loops out of order", preset(good, R"(, "loops": [{"after": 1, "count": 2, "image": "x.png", "kind": "element", "k": 1, "u": [0.8, 1.2], "opacity": 1, "d0": 0, "c": 0.1}, {"after": 0, "count": 2, "image": "x.png", "kind": "element", "k": 1, "u": [0.8, 1.2], "opacity": 1, "d0": 0, "c": 0.1}])"), "build order"},
        {"same name twice", R"({"presets": [{"name": "A", )" + base + R"(, "pieces": []}, {"name": "A", )" + base + R"(, "pieces": []}]})", "twice"},
        {"no base size", R"({"presets": [{"name": "A", "base": {"image": "s", "width": 0, "height": 70}, "pieces": []}]})", "base"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each case, so a message left from the one before cannot satisfy the check.
        QString why;
        EXPECT_FALSE(FlarePresetTable::parse(c.json, &why));
        // Only the fragment is required, with matching case, so the rest of the wording can change
        // freely. Both checks are non-fatal, and one wrong case does not hide the others.
        EXPECT_TRUE(why.contains(QLatin1String(c.mentions))) << qPrintable(why);
    }
}

} // namespace
