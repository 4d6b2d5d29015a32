// The default flare preset built into a lens-flare element: the base
// image, the adders called in order with their arguments, the pieces it
// makes itself value for value, names that build nothing, and the whole
// flare laid out on a canvas drawing light only where its pieces are.
#include "canvas/flare/FlareImageView.h"
#include "canvas/flare/FlarePresetBuilder.h"

#include "canvas/view/CanvasImageView.h"
#include "canvas/view/CanvasView.h"

#include "support/TestEnvironment.h"

#include <QGraphicsScene>

namespace {

// A lens-flare element as the canvas has it: a 122-point view whose adders
// make their pieces the way the element's own adders do, and which records
// each call.
class TestFlareElement : public CanvasView, public FlarePresetTarget {
public:
    // parentSize and parentCenter start at zero and must be set before a preset is built, because
    // the adders copy them into the pieces they make.
    TestFlareElement() : CanvasView(QRectF(0, 0, 122, 122)) {}

    // This has to run before addFlareCenterPiece, which reads the centre of the content view
    // created here.
    void addFlareBaseImage(const QString& name, double width, double height) override
    {
        calls << QStringLiteral("base %1 %2x%3").arg(name).arg(width).arg(height);
        contentView = new CanvasImageView(FlareImageView::assetImage(name));
        contentView->setFrame(QRectF(0, 0, width, height));
        contentView->setContentMode(CanvasImageView::ContentMode::scaleAspectFit);
        // Centring comes after setFrame, which would otherwise put the view back at the origin.
        contentView->setCenter(bounds().center());
        addSubview(contentView);
    }
    void addFlareCenterPiece(const QString& name, double width, double height) override
    {
        calls << QStringLiteral("center %1 %2x%3").arg(name).arg(width).arg(height);
        // Dereferences contentView, so a preset that asked for a centre piece without a base image
        // first would crash here.
        appendFlarePiece(flarePieces::centerPiece(name, width, height, contentView->center()));
    }
    // Despite the general name it makes edge pieces; addFlarePieceAlt makes the brightness ones.
    void addFlarePiece(const QString& name, double depth, double opacity, double factor) override
    {
        calls << QStringLiteral("edge %1 %2 %3 %4").arg(name).arg(depth).arg(opacity).arg(factor);
        appendFlarePiece(flarePieces::edgePiece(name, depth, opacity, factor, parentSize, parentCenter));
    }
    void addFlarePieceAlt(const QString& name, double depth, double factor) override
    {
        calls << QStringLiteral("brightness %1 %2 %3").arg(name).arg(depth).arg(factor);
        appendFlarePiece(flarePieces::brightnessPiece(name, depth, factor, parentSize, parentCenter));
    }
    // Both the adders and the preset's own pieces come through here. It records no call, so the
    // calls list shows only the adders. List and sub-views grow together, which keeps their orders
    // equal.
    void appendFlarePiece(FlareImageView* piece) override
    {
        flareElementViews.append(piece);
        addSubview(piece);
    }
    void layoutPieces()
    {
        // parentCenter belongs to the doubled parent size, so half of it is the canvas centre.
        // With the element at (200, 150) and parentCenter (800, 600), the light's offset is (200 -
        // 400, 150 - 300) = (-200, -150).
        const QPointF d = center() - parentCenter * 0.5;
        for (FlareImageView* piece : flareElementViews) {
            // Pieces made by the preset itself start with an empty parentSize, so it is filled in
            // here before the layout uses it.
            piece->parentSize = parentSize;
            piece->layoutPiece(d.x(), d.y(), bounds().width() * 0.5);
        }
    }

    QStringList calls;
    CanvasImageView* contentView = nullptr;
    QList<FlareImageView*> flareElementViews;
    // Twice the size of the canvas: 1600 by 1200 for a canvas of 800 by 600.
    QSizeF parentSize;
    QPointF parentCenter;
};

class FlarePresetTest : public testing_support::ServicesTest {};

TEST_F(FlarePresetTest, TheDefaultPresetBuildsItsBaseAndFortyPiecesInOrder)
{
    TestFlareElement element;
    element.parentSize = QSizeF(2000, 1600);
    element.parentCenter = QPointF(1000, 800);
    buildFlarePreset(element, QStringLiteral("ORVINE1"));

    // One base call and four piece calls are recorded. The base is not in flareElementViews, so
    // the other 36 of the 40 pieces were made by the preset and appended directly.
    EXPECT_EQ(element.calls, QStringList({"base spark04 60x60", "center fringeGlowBlue 2000x1000",
                                          "brightness glowPurple.png 1 2", "edge softBlueGhostGlare.png 1 0.75 0.7",
                                          "edge GlowBallRed2.png -1 0.2 1"}));
    ASSERT_NE(element.contentView, nullptr);
    EXPECT_FALSE(element.contentView->image().isNull()) << "the base picture loads";
    ASSERT_EQ(element.flareElementViews.size(), 40);
    // The order is rebuilt from the sub-views. The cast skips the base picture, which is a
    // CanvasImageView but not a FlareImageView.
    QList<FlareImageView*> order;
    for (CanvasView* v : element.subviews())
        if (auto* piece = qobject_cast<FlareImageView*>(v))
            order << piece;
    EXPECT_EQ(order, element.flareElementViews) << "the array order is the drawing order";

    // Indexed by the numeric value of the kind, so the array must grow if the enum gains a value
    // beyond 8.
    int counts[9] = {};
    for (const FlareImageView* p : element.flareElementViews) {
        ++counts[int(p->flareElementType)];
        EXPECT_FALSE(p->image().isNull()) << "every asset of the preset exists";
    }
    // The five counts add up to 7 + 29 + 1 + 2 + 1 = 40, which rules out pieces of any other kind.
    EXPECT_EQ(counts[int(FlareElementTypes::element)], 7);
    EXPECT_EQ(counts[int(FlareElementTypes::dash)], 29);
    EXPECT_EQ(counts[int(FlareElementTypes::brightness)], 1);
    EXPECT_EQ(counts[int(FlareElementTypes::edge)], 2);
    EXPECT_EQ(counts[int(FlareElementTypes::caustic)], 1);
}

TEST_F(FlarePresetTest, InlinePiecesCarryTheirRowsValues)
{
    TestFlareElement element;
    element.parentSize = QSizeF(2000, 1600);
    element.parentCenter = QPointF(1000, 800);
    buildFlarePreset(element, QStringLiteral("ORVINE1"));
    // The rows index up to piece 40, so the test stops here if the list is shorter.
    ASSERT_EQ(element.flareElementViews.size(), 40);

    struct Row {
        int number; // 1-based, as the preset lists them
        const char* asset;
        FlareElementTypes kind;
        QSizeF size; // expected frame size
        // alpha is what the piece starts with and opacity what rendering later works from. They
        // differ for the edge pieces, which start invisible at alpha 0 until a layout gives them a
        // value.
        double opacity, alpha, depth, offsetY;
        CanvasImageView::ContentMode mode;
    };
    const auto fill = CanvasImageView::ContentMode::scaleToFill, fit = CanvasImageView::ContentMode::scaleAspectFit;
    // Expected sizes come from the picture itself, so replacing an asset by one of another size
    // does not break the rows. A picture of 200 by 40 with factors 1.75 and 0.5 would give 350 by
    // 20.
    auto natural = [](const char* asset, double wf, double hf) {
        const QImage image = FlareImageView::assetImage(QString::fromLatin1(asset));
        return QSizeF(image.width() * wf, image.height() * hf);
    };
    // A sample of 13 of the 40 pieces, covering every kind the preset uses and both content modes.
    const std::vector<Row> rows = {
        {1, "fringeGlowBlue", FlareElementTypes::element, {2000, 1000}, 1, 1, 1, 0, fit},
        {2, "glowPurple.png", FlareElementTypes::brightness, natural("glowPurple.png", 2, 2), 0, 0, 1, 0, fill},
        {3, "cyanStreak.png", FlareElementTypes::dash, natural("cyanStreak.png", 1.75, 0.5), 0.1, 0.1, 1, 3, fill},
        {4, "cyanStreak.png", FlareElementTypes::dash, natural("cyanStreak.png", 1.75, 0.5), 0.1, 0.1, 1, -3, fill},
        {7, "blueBlob", FlareElementTypes::element, {12, 12}, 0.5, 0.5, 0.77, 0, fit},
        {10, "xblue_bblob", FlareElementTypes::dash, natural("xblue_bblob", 0.033, 0.03), 0.7, 0.7, 0.8, -3, fill},
        {14, "blueNonagon", FlareElementTypes::element, natural("blueNonagon", 0.22, 0.22), 0.3, 0.3, -1.5, 0, fit},
        {17, "orvine03", FlareElementTypes::dash, {55, 55}, 0.2, 0.2, -0.1, -12, fit},
        {23, "metalFlareBlueSpot", FlareElementTypes::dash, natural("metalFlareBlueSpot", 0.33, 0.33), 1, 1, 0.6, 11,
         fill},
        {35, "metalFlareBlob.png", FlareElementTypes::dash, natural("metalFlareBlob.png", 0.08, 0.08), 0.2, 0.2, 0, 0,
         fill},
        {38, "softBlueGhostGlare.png", FlareElementTypes::edge, natural("softBlueGhostGlare.png", 0.7, 0.7), 0.75, 0,
         1, 0, fill},
        {39, "GlowBallRed2.png", FlareElementTypes::edge, natural("GlowBallRed2.png", 1, 1), 0.2, 0, -1, 0, fill},
        {40, "orvine08_caustic.png", FlareElementTypes::caustic, natural("orvine08_caustic.png", 0.1, 0.1), 0.4, 0.4,
         -0.85, 0, fill},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.number);
        const FlareImageView* p = element.flareElementViews[r.number - 1];
        // Two QImages have the same cache key only while they share their data, so this also
        // requires assetImage to return the same cached picture on each call; a second load from
        // disk would fail.
        EXPECT_EQ(p->image().cacheKey(), FlareImageView::assetImage(QString::fromLatin1(r.asset)).cacheKey());
        EXPECT_EQ(p->flareElementType, r.kind);
        EXPECT_NEAR(p->frame().width(), r.size.width(), 1e-9);
        EXPECT_NEAR(p->frame().height(), r.size.height(), 1e-9);
        EXPECT_DOUBLE_EQ(p->opacity, r.opacity);
        EXPECT_DOUBLE_EQ(p->alpha(), r.alpha);
        EXPECT_DOUBLE_EQ(p->depth, r.depth);
        EXPECT_DOUBLE_EQ(p->offsetX, 0);
        EXPECT_DOUBLE_EQ(p->offsetY, r.offsetY);
        EXPECT_EQ(p->contentMode(), r.mode);
    }
    // Only the adders' pieces know the element's frame of reference.
    EXPECT_EQ(element.flareElementViews[37]->parentSize, QSizeF(2000, 1600));
    // Indices here are zero-based: 37 is edge piece 38, 1 is the brightness piece and 2 is the
    // first dash, which the preset made itself.
    EXPECT_EQ(element.flareElementViews[1]->parentCenter, QPointF(1000, 800));
    EXPECT_EQ(element.flareElementViews[2]->parentSize, QSizeF(0, 0));
    // The centre piece sits on the base picture.
    EXPECT_EQ(element.flareElementViews[0]->center(), element.contentView->center());
}

TEST_F(FlarePresetTest, OtherNamesBuildNothing)
{
    // The name must match exactly: another case or a trailing space is enough to miss the preset.
    for (const char* name : {"orvine1", "ORVINE1 ", "", "NO_SUCH_FLARE"}) {
        SCOPED_TRACE(name);
        TestFlareElement element;
        buildFlarePreset(element, QString::fromLatin1(name));
        EXPECT_TRUE(element.calls.isEmpty());
        EXPECT_TRUE(element.flareElementViews.isEmpty());
        // No sub-views means that not even the base picture was made.
        EXPECT_TRUE(element.subviews().isEmpty());
    }
}

TEST_F(FlarePresetTest, AMissingAssetStillGivesAPieceThatShowsNothing)
{
    FlareImageView* piece = flarePieces::edgePiece("no_such_picture.png", 1, 0.5, 2, QSizeF(10, 10), QPointF(5, 5));
    std::unique_ptr<FlareImageView> owned(piece);
    EXPECT_TRUE(piece->image().isNull());
    EXPECT_EQ(piece->flareElementType, FlareElementTypes::edge);
    // A null image has size 0 by 0, and the factor of 2 leaves it at 0, so the frame is empty.
    EXPECT_TRUE(piece->frame().isEmpty());
}

TEST_F(FlarePresetTest, ALaidOutFlareOnACanvasOnlyAddsLight)
{
    // A dark canvas with a white square; the flare's light sits in the upper
    // left quarter, as a new flare is placed.
    QGraphicsScene scene;
    CanvasView canvas(QRectF(0, 0, 800, 600));
    canvas.setBackgroundColor(QColor(20, 20, 30));
    scene.addItem(&canvas);
    auto* square = new CanvasView(QRectF(600, 400, 60, 60));
    square->setBackgroundColor(Qt::white);
    canvas.addSubview(square);
    // Taken with the white square in place but before the flare is added, so any later difference
    // comes from the flare.
    const QImage before = canvas.snapshotImage(1.0, canvas.bounds());

    auto* element = new TestFlareElement;
    canvas.addSubview(element);
    // The flare is built at the canvas centre and moved afterwards, as the pieces get their
    // positions only from layoutPieces.
    element->setCenter(QPointF(400, 300));
    element->parentSize = QSizeF(1600, 1200);
    element->parentCenter = QPointF(800, 600);
    buildFlarePreset(*element, QStringLiteral("ORVINE1"));
    element->setCenter(QPointF(200, 150));
    // Must follow the move, since it works out the light's offset from the element's current
    // centre.
    element->layoutPieces();
    // Runs after the layout and before the snapshot: it turns opacities into the alphas that are
    // drawn, and the brightness piece would otherwise stay at its starting alpha of 0.
    for (FlareImageView* p : element->flareElementViews)
        p->applyElementRender(1.0, 0.5);
    const QImage after = canvas.snapshotImage(1.0, canvas.bounds());

    // The light source is bright; the ghost mirrored through the centre
    // (depth -1, at (600, 450)) lights the canvas there too.
    EXPECT_GT(qBlue(after.pixel(200, 150)), 200);
    EXPECT_GT(qBlue(after.pixel(600, 450)), qBlue(before.pixel(600, 450)) - 1);
    // This point is about 41 points from the ghost's centre and has to be brighter by more than 10
    // levels, a stricter demand than the check at the centre itself.
    EXPECT_GT(qBlue(after.pixel(560, 440)), qBlue(before.pixel(560, 440)) + 10);
    // Screen blending never darkens anything.
    for (int y = 0; y < 600; y += 7)
        for (int x = 0; x < 800; x += 7)
            for (int shift : {16, 8, 0})
                ASSERT_GE((after.pixel(x, y) >> shift) & 0xff, ((before.pixel(x, y) >> shift) & 0xff) - 1)
                    << x << "," << y;
    // Far from every piece the canvas is untouched.
    EXPECT_LE(std::abs(qBlue(after.pixel(790, 20)) - qBlue(before.pixel(790, 20))), 3);
}

} // namespace
