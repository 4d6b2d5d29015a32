// The lens-flare builder piece by piece: the default preset "ORVINE1", and
// "ORVINE7" and "TELEPHOTO2", each value for value with the sizes taken from
// the real textures, alpha right after the build, centred pieces and the
// element adders called with their arguments; then the random copies seeded
// by the element's identity, names that build nothing, a missing asset and a
// missing base picture.
#include "canvas/element/ElementView.h"
#include "canvas/flare/FlareImageView.h"
#include "canvas/flare/FlarePresetBuilder.h"
#include "canvas/flare/FlarePresetTable.h"
#include "canvas/flare/FlarePresetTarget.h"
#include "canvas/flare/FlareRandom.h"
#include "canvas/view/CanvasImageView.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using K = FlareElementTypes;
using Mode = CanvasImageView::ContentMode;

// A lens-flare element that records each adder call and makes its pieces
// the way the element's own adders do.
class RecordingFlare : public CanvasView, public FlarePresetTarget {
public:
    // The 122 x 122 frame puts the middle of the bounds at (61, 61), from which the base picture
    // is then shifted.
    RecordingFlare() : CanvasView(QRectF(0, 0, 122, 122)) {}

    // Has to run before any centre piece is added or flareBaseCenter() is asked, because both read
    // contentView, which is null until now.
    void addFlareBaseImage(const QString& name, double width, double height) override
    {
        // Doubles are written in their shortest form, so a width of 60.0 is recorded as "60" and
        // the expected strings carry no decimals.
        calls << QStringLiteral("base %1 %2x%3").arg(name).arg(width).arg(height);
        contentView = new CanvasImageView(FlareImageView::assetImage(name));
        contentView->setFrame(QRectF(0, 0, width, height));
        // Puts the centre at (64, 59). A piece centred on the element's bounds instead of on the
        // base picture would land at (61, 61) and fail.
        contentView->setCenter(bounds().center() + QPointF(3, -2)); // off the middle, so centring shows
        addSubview(contentView);
    }
    void addFlareCenterPiece(const QString& name, double width, double height) override
    {
        calls << QStringLiteral("center %1 %2x%3").arg(name).arg(width).arg(height);
        // The piece is placed at once, on the base picture's centre, and is not left at the origin
        // for a later layout.
        appendFlarePiece(flarePieces::centerPiece(name, width, height, contentView->center()));
    }
    void addFlarePiece(const QString& name, double depth, double opacity, double factor) override
    {
        calls << QStringLiteral("edge %1 %2 %3 %4").arg(name).arg(depth).arg(opacity).arg(factor);
        // Edge pieces are given the parent's size and centre when they are made. expectPieces()
        // checks that this size arrives.
        appendFlarePiece(flarePieces::edgePiece(name, depth, opacity, factor, parentSize, parentCenter));
    }
    void addFlarePieceAlt(const QString& name, double depth, double factor) override
    {
        // Recorded under the word "brightness", the kind of piece this adder makes, so the two
        // similar adders can be told apart in the call list.
        calls << QStringLiteral("brightness %1 %2 %3").arg(name).arg(depth).arg(factor);
        appendFlarePiece(flarePieces::brightnessPiece(name, depth, factor, parentSize, parentCenter));
    }
    // Every piece enters here, whether from an adder above or straight from the builder. "ORVINE1"
    // shows both: 4 of its 40 pieces come with a recorded adder call and the other 36 arrive
    // directly, so these leave no entry in calls.
    void appendFlarePiece(FlareImageView* piece) override
    {
        // List and subviews grow in step, which keeps the array order equal to the drawing order.
        pieces.append(piece);
        addSubview(piece);
    }
    // Lets the builder centre pieces it makes itself. In "ORVINE7" the centred pieces arrive
    // without a "center" call, yet must sit on the base picture.
    QPointF flareBaseCenter() const override { return contentView->center(); }

    QStringList calls;
    // Null until the base picture is added.
    CanvasImageView* contentView = nullptr;
    QList<FlareImageView*> pieces;
    // The size and centre handed to edge and brightness pieces; expectPieces() repeats the 1600 x
    // 1200 as a literal, so the two must change together.
    QSizeF parentSize{1600, 1200};
    QPointF parentCenter{800, 600};
};

// One piece as its preset gives it.
struct Row {
    const char* asset;
    K kind;
    double width, height; // factors, or points
    // Chooses how width and height are read: as the final size when true, as multiples of the
    // texture's size when false.
    bool points;
    // Opacity is the value the piece stores and alpha what the view shows right after the build.
    // They agree in these tables except for edge pieces, which start at alpha 0 and keep their
    // opacity for later.
    double opacity, alpha, depth, offsetY;
    bool fill, centred;
};

QSizeF expectedSize(const Row& r)
{
    if (r.points)
        return {r.width, r.height};
    const QImage image = FlareImageView::assetImage(QString::fromLatin1(r.asset));
    // Factors scale each side on its own, so the proportions may change: a 200 x 100 texture with
    // factors 1.75 and 0.5 is expected at 350 x 50.
    return {image.width() * r.width, image.height() * r.height};
}

// Compares rows with the pieces from index first onward. There is no bounds check, so callers
// assert the number of pieces beforehand.
void expectPieces(const RecordingFlare& flare, int first, const std::vector<Row>& rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const FlareImageView* p = flare.pieces[first + int(i)];
        // The trace counts from 1 while the list counts from 0, so index 0 is reported as piece 1.
        SCOPED_TRACE(testing::Message() << "piece " << first + int(i) + 1 << " " << r.asset);
        // Must come with the key comparison below: two null images have equal cache keys, so a
        // missing texture would otherwise pass as a match.
        EXPECT_FALSE(p->image().isNull());
        // Equal keys mean that both images share the same data, which shows the right texture was
        // used without comparing pixels.
        EXPECT_EQ(p->image().cacheKey(), FlareImageView::assetImage(QString::fromLatin1(r.asset)).cacheKey());
        EXPECT_EQ(p->flareElementType, r.kind);
        EXPECT_EQ(p->frame().size(), expectedSize(r));
        EXPECT_DOUBLE_EQ(p->opacity, r.opacity);
        EXPECT_DOUBLE_EQ(p->alpha(), r.alpha);
        EXPECT_DOUBLE_EQ(p->depth, r.depth);
        EXPECT_DOUBLE_EQ(p->offsetX, 0);
        EXPECT_DOUBLE_EQ(p->offsetY, r.offsetY);
        EXPECT_EQ(p->contentMode(), r.fill ? Mode::scaleToFill : Mode::scaleAspectFit);
        // A centred piece must already be at the base picture's centre. The others still have
        // their origin at (0, 0), since nothing has laid them out yet.
        if (r.centred)
            EXPECT_EQ(p->center(), flare.contentView->center());
        else
            EXPECT_EQ(p->frame().topLeft(), QPointF(0, 0)) << "left for the layout to place";
        // Only the adders' pieces know the element's frame of reference.
        const bool adder = r.kind == K::edge || r.kind == K::brightness;
        EXPECT_EQ(p->parentSize, adder ? QSizeF(1600, 1200) : QSizeF(0, 0));
    }
}

class FlareBuilderTest : public testing_support::ServicesTest {
protected:
    // Loads the table on first use and holds on to it, so the returned reference stays valid for
    // the whole test. EXPECT stands here because the ASSERT macros return without a value and do
    // not compile in a function that returns one.
    const FlarePresetTable& table()
    {
        if (!table_)
            table_ = FlarePresetTable::shared();
        EXPECT_TRUE(table_);
        return *table_;
    }
    std::shared_ptr<const FlarePresetTable> table_;
};

TEST_F(FlareBuilderTest, TheDefaultPresetPieceByPieceWithoutDrawingANumber)
{
    RecordingFlare flare;
    // The seed has no effect on this preset, as the check for zero draws confirms.
    FlareRandom random(42);
    ASSERT_TRUE(flares::buildFlarePreset(flare, QStringLiteral("ORVINE1"), random, table()));
    EXPECT_EQ(random.draws(), 0);
    // The order matters. After the base, these calls stand for pieces 1, 2, 38 and 39 of the table
    // below; piece 40 comes without an adder.
    EXPECT_EQ(flare.calls, QStringList({"base spark04 60x60", "center fringeGlowBlue 2000x1000",
                                        "brightness glowPurple.png 1 2", "edge softBlueGhostGlare.png 1 0.75 0.7",
                                        "edge GlowBallRed2.png -1 0.2 1"}));
    EXPECT_EQ(flare.contentView->frame().size(), QSizeF(60, 60));
    // An assertion, not an expectation, because expectPieces() would index past the end of a
    // shorter list.
    ASSERT_EQ(flare.pieces.size(), 40);
    expectPieces(flare, 0, {
        {"fringeGlowBlue", K::element, 2000, 1000, true, 1, 1, 1, 0, false, true},
        {"glowPurple.png", K::brightness, 2, 2, false, 0, 0, 1, 0, true, false},
        {"cyanStreak.png", K::dash, 1.75, 0.5, false, 0.1, 0.1, 1, 3, true, false},
        {"cyanStreak.png", K::dash, 1.75, 0.5, false, 0.1, 0.1, 1, -3, true, false},
        {"energyDashCyan3blur.png", K::dash, 0.44, 0.11, false, 0.5, 0.5, 1.6, 3, true, false},
        {"energyDashCyan3blur.png", K::dash, 0.44, 0.11, false, 0.5, 0.5, 1.6, -3, true, false},
        {"blueBlob", K::element, 12, 12, true, 0.5, 0.5, 0.77, 0, false, false},
        {"blueBlob", K::element, 14, 14, true, 0.5, 0.5, 0.72, 0, false, false},
        {"xblue_bblob", K::dash, 0.033, 0.03, false, 0.7, 0.7, 0.8, 3, true, false},
        {"xblue_bblob", K::dash, 0.033, 0.03, false, 0.7, 0.7, 0.8, -3, true, false},
        {"blueNonagon", K::element, 0.2, 0.2, false, 0.3, 0.3, -0.6, 0, false, false},
        {"blueNonagon", K::element, 0.44, 0.44, false, 0.36, 0.36, -0.8, 0, false, false},
        {"blueNonagon", K::element, 0.25, 0.25, false, 0.28, 0.28, -1.23, 0, false, false},
        {"blueNonagon", K::element, 0.22, 0.22, false, 0.3, 0.3, -1.5, 0, false, false},
        {"orvine03", K::dash, 50, 50, true, 0.2, 0.2, 0.6, -11, false, false},
        {"orvine03", K::dash, 56, 56, true, 0.2, 0.2, 0.3, -10, false, false},
        {"orvine03", K::dash, 55, 55, true, 0.2, 0.2, -0.1, -12, false, false},
        {"xstreak_aa", K::dash, 0.19, 0.19, false, 0.1, 0.1, 0.1, 21, true, false},
        {"xstreak_aa", K::dash, 0.29, 0.29, false, 0.1, 0.1, -0.3, 20, true, false},
        {"xstreak_aa", K::dash, 0.31, 0.31, false, 0.1, 0.1, -0.6, 22, true, false},
        {"metalFlareBlueSpot", K::dash, 0.3, 0.3, false, 0.4, 0.4, 0.85, 11, true, false},
        {"metalFlareBlueSpot", K::dash, 0.2, 0.2, false, 0.4, 0.4, 0.77, 11, true, false},
        {"metalFlareBlueSpot", K::dash, 0.33, 0.33, false, 1, 1, 0.6, 11, true, false},
        {"orvine06", K::dash, 0.288, 0.08, false, 0.4, 0.4, -1, 3, true, false},
        {"orvine06", K::dash, 0.288, 0.08, false, 0.4, 0.4, -1, -3, true, false},
        {"orvine06", K::dash, 0.108, 0.09, false, 0.4, 0.4, 0.5, 3, true, false},
        {"orvine06", K::dash, 0.108, 0.09, false, 0.4, 0.4, 0.5, -3, true, false},
        {"orvine05", K::dash, 0.231, 0.11, false, 0.3, 0.3, -0.4, 3, true, false},
        {"orvine05", K::dash, 0.231, 0.11, false, 0.3, 0.3, -0.4, -3, true, false},
        {"metalFlareBlob.png", K::dash, 0.2, 0.2, false, 0.2, 0.2, 1.4, 0, true, false},
        {"metalFlareBlob.png", K::dash, 0.32, 0.32, false, 0.1, 0.1, 0.5, 0, true, false},
        {"metalFlareBlob.png", K::dash, 0.3, 0.3, false, 0.1, 0.1, 0.23, 0, true, false},
        {"metalFlareBlob.png", K::dash, 0.02, 0.02, false, 0.1, 0.1, 0.19, 0, true, false},
        {"metalFlareBlob.png", K::dash, 0.02, 0.02, false, 0.1, 0.1, 0.08, 0, true, false},
        {"metalFlareBlob.png", K::dash, 0.08, 0.08, false, 0.2, 0.2, 0, 0, true, false},
        {"metalFlareBlob.png", K::dash, 0.26, 0.26, false, 0.1, 0.1, -0.6, 0, true, false},
        {"metalFlareBlob.png", K::dash, 0.2, 0.2, false, 0.1, 0.1, -1.2, 0, true, false},
        {"softBlueGhostGlare.png", K::edge, 0.7, 0.7, false, 0.75, 0, 1, 0, true, false},
        {"GlowBallRed2.png", K::edge, 1, 1, false, 0.2, 0, -1, 0, true, false},
        {"orvine08_caustic.png", K::caustic, 0.1, 0.1, false, 0.4, 0.4, -0.85, 0, true, false},
    });
    // The array order is the drawing order, above the base picture.
    QList<FlareImageView*> stacked;
    // The base picture is a subview too, but not a FlareImageView, so the cast leaves it out and
    // just the pieces are compared.
    for (CanvasView* v : flare.subviews())
        if (auto* piece = qobject_cast<FlareImageView*>(v))
            stacked << piece;
    EXPECT_EQ(stacked, flare.pieces);
    // First among the subviews means drawn beneath all the pieces.
    EXPECT_EQ(flare.subviews().first(), flare.contentView);
}

TEST_F(FlareBuilderTest, Orvine7PieceByPieceThenItsNineIrises)
{
    RecordingFlare flare;
    FlareRandom random(7);
    ASSERT_TRUE(flares::buildFlarePreset(flare, QStringLiteral("ORVINE7"), random, table()));
    // No "center" entry appears although two pieces are centred: the builder made those itself and
    // handed them over finished.
    EXPECT_EQ(flare.calls, QStringList({"base Spark01_blank 70x70", "brightness glowPurple.png 1 2",
                                        "edge softBlueGhostGlare.png 1 0.75 0.7", "edge GlowBallRed2.png -1 0.2 1"}));
    // Twelve fixed pieces followed by nine irises.
    ASSERT_EQ(flare.pieces.size(), 21);
    expectPieces(flare, 0, {
        {"smoothGlow.png", K::element, 0.3, 0.3, false, 1, 1, 1, 0, false, true},
        {"glowPurple.png", K::brightness, 2, 2, false, 0, 0, 1, 0, true, false},
        {"Spark02.png", K::element, 0.05, 0.05, false, 1, 1, 1, 0, false, true},
        {"softBlueGhostGlare.png", K::edge, 0.7, 0.7, false, 0.75, 0, 1, 0, true, false},
        {"GlowBallRed2.png", K::edge, 1, 1, false, 0.2, 0, -1, 0, true, false},
        {"xblob_sstretched.png", K::caustic, 0.3, 0.3, false, 0.2, 0.2, 0.6, 0, true, false},
        {"xrandom_ffans.png", K::caustic, 0.16, 0.16, false, 0.3, 0.3, -0.95, 0, true, false},
        {"epochStreaks.png", K::dash, 0.45, 0.15, false, 0.3, 0.3, -0.75, -10, true, false},
        {"energyDashCyan3blur.png", K::dash, 1.5, 0.25, false, 0.4, 0.4, -0.6, -16, true, false},
        {"xblue_bblob.png", K::dash, 0.592, 0.16, false, 0.3, 0.3, -0.8, 10, true, false},
        {"xblue_bblob.png", K::dash, 0.858, 0.22, false, 0.32, 0.32, -0.6, 10, true, false},
        {"xblue_bblob.png", K::dash, 0.37, 0.1, false, 0.3, 0.3, -0.3, 9, true, false},
    });
    const QImage iris = FlareImageView::assetImage(QStringLiteral("Iris9blur.png"));
    // The irises take indexes 12 to 20. Their sizes are drawn at random, so the loop checks a
    // range where the fixed pieces have exact values.
    for (int i = 12; i < 21; ++i) {
        const FlareImageView* p = flare.pieces[i];
        EXPECT_EQ(p->image().cacheKey(), iris.cacheKey());
        EXPECT_EQ(p->flareElementType, K::element);
        EXPECT_DOUBLE_EQ(p->alpha(), 0.07);
        EXPECT_EQ(p->contentMode(), Mode::scaleAspectFit);
        // Recovers the drawn factor from the finished frame: an iris 100 wide in a frame 250 wide
        // gives 2.5, inside the allowed range from 2 up to but not including 3.
        const double factor = p->frame().width() / iris.width();
        EXPECT_GE(factor, 2.0);
        EXPECT_LT(factor, 3.0);
    }
    // The first iris has a fixed depth; the eight after it each take a random step.
    EXPECT_EQ(flare.pieces[12]->depth, 0.1);
    // Starting at 0.1, the eight steps together must stay under 1.6, that is under 0.2 each on
    // average. The check after this one keeps the last iris from ending up above the start.
    EXPECT_GT(flare.pieces[20]->depth, -1.5);
    EXPECT_LE(flare.pieces[20]->depth, 0.1);
    // Nine sizes and eight steps: seventeen numbers.
    EXPECT_EQ(random.draws(), 17);
}

TEST_F(FlareBuilderTest, Telephoto2PieceByPieceAroundItsSevenChains)
{
    RecordingFlare flare;
    FlareRandom random(2);
    ASSERT_TRUE(flares::buildFlarePreset(flare, QStringLiteral("TELEPHOTO2"), random, table()));
    EXPECT_EQ(flare.calls, QStringList({"base Spark01_blank 70x70", "brightness glowPurple.png 1 2",
                                        "edge edgeBlue.png 1 0.2 0.69", "edge edgeMagenta.png 1 0.8 0.7",
                                        "edge GlowBallRed2.png -1 0.2 1"}));
    // Seven single pieces, 51 chain copies and one closing piece make 59.
    ASSERT_EQ(flare.pieces.size(), 59);
    // The eighth row is not piece 8: it is the caustic that follows the chains, which is why the
    // rows are checked in two parts.
    const std::vector<Row> rows = {
        {"protonSpikes.png", K::element, 0.25, 0.25, false, 1, 1, 1, 0, false, true},
        {"megaGlowPurple.png", K::element, 0.7, 0.7, false, 1, 1, 1, 0, false, true},
        {"glowPurple.png", K::brightness, 2, 2, false, 0, 0, 1, 0, true, false},
        {"telephoto_disc_0.png", K::element, 0.06, 0.06, false, 0.3, 0.3, 1.2, 0, false, false},
        {"edgeBlue.png", K::edge, 0.69, 0.69, false, 0.2, 0, 1, 0, true, false},
        {"edgeMagenta.png", K::edge, 0.7, 0.7, false, 0.8, 0, 1, 0, true, false},
        {"GlowBallRed2.png", K::edge, 1, 1, false, 0.2, 0, -1, 0, true, false},
        {"alienGlowGold.png", K::caustic, 0.25, 0.25, false, 1, 1, -0.99, 0, true, false},
    };
    expectPieces(flare, 0, std::vector<Row>(rows.begin(), rows.begin() + 7));
    // Index 58 is the last piece, so it is drawn on top of the chains.
    expectPieces(flare, 58, {rows[7]});
    // The chains in order: 5, 5, 10, 3, 7, 8 and 13 copies.
    struct Chain {
        const char* asset;
        int count;
        K kind;
        double offsetY;
        Mode mode;
    };
    // The last chain alone differs in form: its copies are dashes, shifted by 111 and stretched to
    // fill. The same texture may serve two chains, so the order and counts are what tell them
    // apart.
    const Chain chains[] = {{"pentagonOrange.png", 5, K::element, 0, Mode::scaleAspectFit},
                            {"pentagonOrange.png", 5, K::element, 0, Mode::scaleAspectFit},
                            {"Iris9blur.png", 10, K::element, 0, Mode::scaleAspectFit},
                            {"telephoto_disc_6.png", 3, K::element, 0, Mode::scaleAspectFit},
                            {"telephoto_disc_5.png", 7, K::element, 0, Mode::scaleAspectFit},
                            {"telephoto_disc_6.png", 8, K::element, 0, Mode::scaleAspectFit},
                            {"blueSquare.png", 13, K::dash, 111, Mode::scaleToFill}};
    // Starts behind the seven single pieces and is advanced by the inner loop, so it runs on from
    // chain to chain.
    int at = 7;
    for (const Chain& c : chains)
        for (int i = 0; i < c.count; ++i, ++at) {
            SCOPED_TRACE(at);
            // Just the properties shared by a whole chain are compared; the random copies have
            // their own test.
            const FlareImageView* p = flare.pieces[at];
            EXPECT_EQ(p->image().cacheKey(), FlareImageView::assetImage(QString::fromLatin1(c.asset)).cacheKey());
            EXPECT_EQ(p->flareElementType, c.kind);
            EXPECT_EQ(p->offsetY, c.offsetY);
            EXPECT_EQ(p->contentMode(), c.mode);
        }
    // 7 + 5 + 5 + 10 + 3 + 7 + 8 + 13 = 58, the index of the closing caustic. A count changed in
    // the table without its neighbours shows up here.
    EXPECT_EQ(at, 58);
}

TEST_F(FlareBuilderTest, TheSameElementRebuildsItsCopiesAndAnotherDrawsNewOnes)
{
    // The element is destroyed when the lambda returns, so sizes and depths are copied out as
    // plain values and no piece pointers leave it.
    const auto build = [](const QString& id) {
        auto element = std::make_unique<ElementView>(303);
        // Has to be set before the build, because the random copies are seeded from this text.
        element->ID = id;
        element->parentSize = QSizeF(1600, 1200);
        element->parentCenter = QPointF(800, 600);
        EXPECT_TRUE(element->buildFlarePreset(QStringLiteral("TELEPHOTO2")));
        std::vector<std::pair<QSizeF, double>> copies;
        for (const FlareImageView* p : element->flareElementViews)
            copies.emplace_back(p->frame().size(), p->depth);
        return copies;
    };
    const QString id = QStringLiteral("0B7E2C1A-5D7F-4E2B-9A61-3C0D8E4F1A22");
    // Two separate elements with the same ID stand for one element built again, for example after
    // loading; the third has an ID of its own.
    const auto first = build(id), again = build(id), other = build(QStringLiteral("D2A4F1E0-0000-4000-8000-000000000001"));
    // The loops below index both lists up to 58, so their sizes are asserted first.
    ASSERT_EQ(first.size(), 59u);
    EXPECT_EQ(first, again);
    ASSERT_EQ(other.size(), 59u);
    int differing = 0;
    // Indexes 7 to 57 are the 51 chain copies. A pair counts as different when either its size or
    // its depth differs.
    for (std::size_t i = 7; i < 58; ++i)
        differing += first[i] != other[i];
    // The limit lies below 51, so a few copies may happen to agree without failing the test.
    EXPECT_GT(differing, 40) << "another element draws other copies";
    // The one-by-one pieces and each chain's first depth stay.
    for (std::size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 58u})
        EXPECT_EQ(first[i].second, other[i].second);
    // The seed is a fixed function of the identity text.
    EXPECT_EQ(FlareRandom::seedOf(QStringLiteral("a")), 0xaf63dc4c8601ec8cULL);
    FlareRandom r(0);
    EXPECT_EQ(r.next(), 0xe220a8397b1dcdafULL);
}

TEST_F(FlareBuilderTest, NamesThatAreNoPresetBuildNothing)
{
    // Names must match exactly: another letter case, a space before or after, an empty name and an
    // unknown one all fail, so nothing is trimmed or folded.
    for (const char* name : {"orvine1", "ORVINE1 ", " ORVINE1", "", "NO_SUCH_FLARE", "Telephoto2"}) {
        SCOPED_TRACE(name);
        RecordingFlare flare;
        FlareRandom random(1);
        EXPECT_FALSE(flares::buildFlarePreset(flare, QString::fromLatin1(name), random, table()));
        // Failure must leave no trace. The name is settled before the base picture is added, a
        // piece is made or a number is drawn.
        EXPECT_TRUE(flare.calls.isEmpty());
        EXPECT_TRUE(flare.subviews().isEmpty());
        EXPECT_EQ(random.draws(), 0);
        // The same through the element's own method, which has to report false and stay without a
        // base view or pieces.
        auto element = std::make_unique<ElementView>(300);
        EXPECT_FALSE(element->buildFlarePreset(QString::fromLatin1(name)));
        EXPECT_EQ(element->contentView, nullptr);
        EXPECT_TRUE(element->flareElementViews.isEmpty());
    }
}

TEST_F(FlareBuilderTest, MissingPicturesStillGiveTheirPiecesAndTheBaseItsView)
{
    QString error;
    // A small table written for this test, with one piece of each form and one loop, all naming
    // pictures that do not exist. The shared table is not touched.
    const auto parsed = FlarePresetTable::parse(R"({"presets": [{"name": "GONE",
        "base": {"image": "no_such_spark", "width": 70, "height": 70},
        "pieces": [
          {"form": "centre", "image": "no_such_glow.png", "width": 0.5, "height": 0.5},
          {"form": "fixedSize", "image": "no_such_blob", "kind": "element", "width": 12, "height": 14, "opacity": 0.5, "depth": 0.7},
          {"form": "addFlarePiece", "image": "no_such_glare.png", "depth": 1, "opacity": 0.6, "scale": 0.7}],
        "loops": [{"after": 3, "count": 2, "image": "no_such_iris.png", "kind": "element", "k": 1, "u": [0.8, 1.2], "opacity": 0.1, "d0": 0.5, "c": 0.2}]}]})",
                                                &error);
    // A failed parse gives a null pointer and its reason in error, which is printed here.
    ASSERT_TRUE(parsed) << qPrintable(error);
    auto element = std::make_unique<ElementView>(300);
    element->parentSize = QSizeF(1600, 1200);
    element->parentCenter = QPointF(800, 600);
    FlareRandom random(3);
    // The real element is the target this time, so its own adders run and not the recorder's.
    ASSERT_TRUE(flares::buildFlarePreset(*element, QStringLiteral("GONE"), random, *parsed));
    ASSERT_NE(element->contentView, nullptr) << "the base keeps its view, empty";
    // The size comes from the preset, so a missing picture does not shrink the base.
    EXPECT_EQ(element->contentView->frame().size(), QSizeF(70, 70));
    // The middle without a shift. RecordingFlare has the same middle but moves its base by (3, -2)
    // on purpose.
    EXPECT_EQ(element->contentView->center(), QPointF(61, 61));
    // Three listed pieces and two loop copies: a missing picture must not drop a piece, or the
    // indexes of those behind it would move.
    ASSERT_EQ(element->flareElementViews.size(), 5);
    for (const FlareImageView* p : element->flareElementViews)
        EXPECT_TRUE(p->image().isNull());
    // This piece is sized by factors of its picture, and 0.5 times nothing is nothing, so its
    // frame is empty.
    EXPECT_TRUE(element->flareElementViews[0]->frame().isEmpty());
    EXPECT_EQ(element->flareElementViews[1]->frame().size(), QSizeF(12, 14)) << "a point-sized piece keeps its size";
    // The addFlarePiece form goes through the edge adder, which sets this kind even without a
    // picture.
    EXPECT_EQ(element->flareElementViews[2]->flareElementType, K::edge);
    // The second of the two loop copies; it may not lie above the 0.5 at which the loop starts.
    EXPECT_EQ(element->flareElementViews[4]->depth <= 0.5, true);
    // Laying out and rendering a flare of empty pieces is harmless.
    element->setCenter(QPointF(200, 150));
    // No check follows these two calls: the test passes if they cope with null images and empty
    // frames and return.
    element->layoutFlarePieces();
    element->applyFlareOpacity();
}

} // namespace
