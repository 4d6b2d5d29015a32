// Decorations offscreen, checked in grabbed pixels: the check mark badge and
// its tint, the styling properties of any view (round trip by name and what
// they draw), the radial gradient layer and the shimmering border on the
// virtual clock.
#include "widgets/controls/BorderShimmerView.h"
#include "widgets/controls/CheckmarkView.h"
#include "widgets/controls/RadialGradientLayer.h"
#include "widgets/controls/ViewStyling.h"

#include "support/TestEnvironment.h"

#include <QLabel>
#include <QPainter>

namespace {

bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

std::string describe(const QColor& c) { return c.name(QColor::HexArgb).toStdString(); }

class DecorationsTest : public testing_support::ServicesTest {
protected:
    DecorationsTest()
    {
        window.resize(300, 200);
        window.setAutoFillBackground(true);
        setTint(&window, orange);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::white);
        window.setPalette(palette);
    }

    static void setTint(QWidget* view, const QColor& tint)
    {
        QPalette palette = view->palette();
        palette.setColor(QPalette::Link, tint);
        view->setPalette(palette);
    }

    QColor pixel(QWidget* view, int x, int y) { return view->grab().toImage().pixelColor(x, y); }

    const QColor orange{255, 149, 0};
    QWidget window;
};

// --- CheckmarkView ------------------------------------------------------------

TEST_F(DecorationsTest, CheckmarkBadgeIsATintedDiscWithTheWhiteMarkCentred)
{
    auto* badge = new CheckmarkView(&window);
    badge->setGeometry(100, 50, 24, 24);
    window.show();
    EXPECT_EQ(badge->sizeHint(), QSize(24, 24));
    ASSERT_FALSE(badge->checkmark()->pixmap().isNull()) << "the generated \"checkmark\" resource";
    const QSize mark = badge->checkmark()->size();
    EXPECT_EQ(mark, badge->checkmark()->pixmap().deviceIndependentSize().toSize());
    EXPECT_EQ(badge->checkmark()->geometry().center(), QRect(0, 0, 24, 24).center());

    const QImage image = badge->grab().toImage();
    EXPECT_TRUE(near(image.pixelColor(3, 12), orange)) << describe(image.pixelColor(3, 12));
    EXPECT_TRUE(near(image.pixelColor(12, 20), orange));
    // Outside the disc, in the corners, nothing of it.
    EXPECT_LT(image.pixelColor(0, 0).alpha(), 60);
    // The mark's stroke is white.
    int white = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            white += near(image.pixelColor(x, y), QColor(Qt::white), 10);
    EXPECT_GT(white, 6);

    // Resized, the mark keeps its own size and stays in the middle; a wide
    // badge is an ellipse.
    badge->resize(48, 24);
    EXPECT_EQ(badge->checkmark()->size(), mark);
    EXPECT_EQ(badge->checkmark()->geometry().center(), QRect(0, 0, 48, 24).center());
    const QImage wide = badge->grab().toImage();
    EXPECT_TRUE(near(wide.pixelColor(2, 12), orange));
    EXPECT_LT(wide.pixelColor(4, 2).alpha(), 60);
}

TEST_F(DecorationsTest, CheckmarkFollowsTheTintOfItsAncestors)
{
    auto* row = new QWidget(&window);
    row->setGeometry(0, 0, 300, 100);
    auto* badge = new CheckmarkView(QRect(100, 40, 24, 24), row);
    window.show();
    EXPECT_TRUE(near(pixel(badge, 3, 12), orange));

    // A new tint two levels up reaches the badge and repaints its disc.
    setTint(&window, QColor(Qt::blue));
    EXPECT_EQ(badge->fillColor(), QColor(Qt::blue));
    EXPECT_TRUE(near(pixel(badge, 3, 12), QColor(Qt::blue))) << describe(pixel(badge, 3, 12));
    // The badge's own tint wins over the inherited one.
    setTint(badge, QColor(Qt::green));
    EXPECT_TRUE(near(pixel(badge, 3, 12), QColor(Qt::green)));
}

TEST_F(DecorationsTest, CheckmarkCastsASoftShadowAllRound)
{
    new CheckmarkView(QRect(100, 50, 24, 24), &window);
    window.show();
    const QImage image = window.grab().toImage();
    // Just outside the disc, above and below: a little darker than the ground.
    for (const QPoint at : {QPoint(112, 49), QPoint(112, 74)}) {
        const QColor c = image.pixelColor(at);
        EXPECT_LT(c.red(), 253) << at.x() << "," << at.y();
        EXPECT_GT(c.red(), 150) << at.x() << "," << at.y(); // soft
    }
    EXPECT_EQ(image.pixelColor(112, 44), QColor(Qt::white));
}

// --- styling properties -------------------------------------------------------

TEST_F(DecorationsTest, StylingPropertiesRoundTripByName)
{
    QWidget view(&window);
    const struct {
        const char* name;
        QVariant value;
    } rows[] = {
        {"cornerRadius2", 12.0},
        {"borderWidth2", 2.5},
        {"borderColor2", QColor(Qt::red)},
        {"shadowRadius", 6.0},
        {"shadowOpacity", 0.5f},
        {"shadowOffset", QPointF(2, 4)},
        {"shadowColor", QColor(Qt::blue)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(ViewStyling::setValue(&view, row.name, row.value));
        EXPECT_EQ(ViewStyling::value(&view, row.name), row.value);
    }
    EXPECT_DOUBLE_EQ(ViewStyling::cornerRadius2(&view), 12.0);
    EXPECT_DOUBLE_EQ(ViewStyling::borderWidth2(&view), 2.5);
    EXPECT_EQ(ViewStyling::borderColor2(&view), std::optional<QColor>(Qt::red));
    EXPECT_FLOAT_EQ(ViewStyling::shadowOpacity(&view), 0.5f);
    EXPECT_EQ(ViewStyling::shadowOffset(&view), QPointF(2, 4));
    // A size is taken as an offset, as interface files write it.
    ASSERT_TRUE(ViewStyling::setValue(&view, "shadowOffset", QSizeF(0, -3)));
    EXPECT_EQ(ViewStyling::shadowOffset(&view), QPointF(0, -3));

    // None clears a colour; reading it back gives none.
    ASSERT_TRUE(ViewStyling::setValue(&view, "borderColor2", QVariant()));
    EXPECT_EQ(ViewStyling::borderColor2(&view), std::nullopt);
    EXPECT_FALSE(ViewStyling::value(&view, "borderColor2").isValid());
    ViewStyling::setShadowColor(&view, std::nullopt);
    EXPECT_EQ(ViewStyling::shadowColor(&view), std::nullopt);

    // Unknown names and wrong types change nothing.
    EXPECT_FALSE(ViewStyling::setValue(&view, "cornerRadius", 3.0));
    EXPECT_FALSE(ViewStyling::setValue(&view, "borderWidth2", QStringLiteral("wide")));
    EXPECT_FALSE(ViewStyling::setValue(&view, "shadowColor", 7));
    EXPECT_DOUBLE_EQ(ViewStyling::borderWidth2(&view), 2.5);
}

TEST_F(DecorationsTest, BorderAndCornerRadiusDraw)
{
    auto* view = new QWidget(&window);
    view->setGeometry(20, 20, 80, 60);
    window.show();
    ViewStyling::setBorderWidth2(view, 4);
    ViewStyling::setBorderColor2(view, QColor(Qt::red));
    QImage image = window.grab().toImage();
    EXPECT_EQ(image.pixelColor(21, 50), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(21, 21), QColor(Qt::red)); // square corner
    EXPECT_EQ(image.pixelColor(60, 50), QColor(Qt::white));

    ViewStyling::setCornerRadius2(view, 20);
    image = window.grab().toImage();
    EXPECT_EQ(image.pixelColor(21, 50), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(21, 21), QColor(Qt::white)); // rounded off

    // Without a colour there is no border at any width.
    ViewStyling::setBorderColor2(view, std::nullopt);
    image = window.grab().toImage();
    EXPECT_EQ(image.pixelColor(21, 50), QColor(Qt::white));
}

TEST_F(DecorationsTest, ShadowDrawsOutsideTheViewAtItsOffset)
{
    auto* view = new QWidget(&window);
    view->setGeometry(100, 60, 60, 40);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::black);
    view->setPalette(palette);
    window.show();
    const QImage before = window.grab().toImage();
    EXPECT_EQ(before.pixelColor(130, 106), QColor(Qt::white));

    // Opacity 0 (the default) casts nothing, whatever else is set.
    ViewStyling::setShadowColor(view, QColor(Qt::blue));
    ViewStyling::setShadowRadius(view, 4);
    ViewStyling::setShadowOffset(view, QPointF(0, 8));
    EXPECT_EQ(window.grab().toImage().pixelColor(130, 106), QColor(Qt::white));

    ViewStyling::setShadowOpacity(view, 1.0f);
    const QImage after = window.grab().toImage();
    const QColor below = after.pixelColor(130, 106);
    const QColor above = after.pixelColor(130, 56);
    EXPECT_GT(below.blue(), below.red() + 60) << describe(below); // blue shadow under the view
    EXPECT_GT(above.red(), below.red()) << "moved down by the offset";
    EXPECT_EQ(after.pixelColor(130, 80), QColor(Qt::black)); // the view itself unchanged
    EXPECT_EQ(after.pixelColor(130, 150), QColor(Qt::white));

    // A wide blur spreads further and fainter, and still ends.
    ViewStyling::setShadowRadius(view, 20);
    const QImage wide = window.grab().toImage();
    const QColor spread = wide.pixelColor(130, 120);
    EXPECT_GT(spread.blue(), spread.red() + 10) << describe(spread);
    EXPECT_GT(spread.red(), below.red()); // fainter than the narrow one
    EXPECT_EQ(wide.pixelColor(130, 190), QColor(Qt::white));
    EXPECT_EQ(wide.pixelColor(130, 80), QColor(Qt::black));
}

// --- RadialGradientLayer ------------------------------------------------------

TEST_F(DecorationsTest, RadialGradientFillsTheInscribedCircleOnly)
{
    const auto render = [](const QList<QColor>& colors) {
        QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        RadialGradientLayer::draw(painter, QSizeF(200, 100), colors);
        painter.end();
        return image;
    };
    RadialGradientLayer layer;
    EXPECT_EQ(layer.colors(), (QList<QColor>{Qt::red, Qt::blue}));

    const QImage two = render(layer.colors());
    const struct {
        QPoint at;
        QColor expected;
    } rows[] = {
        {{100, 50}, QColor(Qt::red)},       // the centre
        {{125, 50}, QColor(Qt::blue)},      // half the radius: the last colour
        {{100, 95}, QColor(Qt::blue)},      // near the edge, still blue
        {{100, 2}, QColor(Qt::blue)},
        {{0, 0}, QColor(Qt::transparent)},  // corners stay clear
        {{199, 99}, QColor(Qt::transparent)},
        {{40, 50}, QColor(Qt::transparent)}, // beyond radius 50
    };
    for (const auto& row : rows)
        EXPECT_TRUE(near(two.pixelColor(row.at), row.expected, 8))
            << row.at.x() << "," << row.at.y() << " " << describe(two.pixelColor(row.at));
    const QColor quarter = two.pixelColor(112, 50);
    EXPECT_GT(quarter.red(), 60);
    EXPECT_GT(quarter.blue(), 60);

    // Three colours: the second at a third of the radius.
    const QImage three = render({Qt::red, Qt::green, Qt::blue});
    EXPECT_TRUE(near(three.pixelColor(117, 50), QColor(Qt::green), 20)) << describe(three.pixelColor(117, 50));
    EXPECT_TRUE(near(three.pixelColor(140, 50), QColor(Qt::blue), 8));
    // No colours, nothing drawn.
    EXPECT_EQ(render({}).pixelColor(100, 50).alpha(), 0);

    // As a child of a view it paints the same.
    layer.setParent(&window);
    layer.setGeometry(0, 0, 200, 100);
    window.show();
    EXPECT_TRUE(near(pixel(&window, 100, 50), QColor(Qt::red), 8));
    EXPECT_EQ(pixel(&window, 2, 2), QColor(Qt::white));
}

// --- BorderShimmerView --------------------------------------------------------

TEST_F(DecorationsTest, ShimmerSweepsOnceEveryTwoSeconds)
{
    const struct {
        double elapsed;
        QPointF start;
        QPointF end;
    } rows[] = {
        {0.0, {2, -1}, {1, 0}},   {0.5, {1.5, -0.5}, {0.5, 0.5}}, {1.0, {1, 0}, {0, 1}},
        {1.5, {0.5, 0.5}, {-0.5, 1.5}}, {2.0, {2, -1}, {1, 0}}, // jumps back to the start
        {2.5, {1.5, -0.5}, {0.5, 0.5}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.elapsed);
        const auto [start, end] = BorderShimmerView::gradientPoints(row.elapsed);
        EXPECT_NEAR(start.x(), row.start.x(), 1e-9);
        EXPECT_NEAR(start.y(), row.start.y(), 1e-9);
        EXPECT_NEAR(end.x(), row.end.x(), 1e-9);
        EXPECT_NEAR(end.y(), row.end.y(), 1e-9);
    }
}

TEST_F(DecorationsTest, ShimmerRimMovesOnTheVirtualClock)
{
    const double madeAt = clock().now();
    auto* shimmer = new BorderShimmerView(&window);
    EXPECT_EQ(shimmer->geometry(), QRect(0, 0, 100, 100));
    EXPECT_EQ(shimmer->cover()->geometry(), QRect(3, 3, 94, 94));
    window.show();

    // The rim along the top edge, sampled every few points.
    const auto rim = [&] {
        const QImage image = shimmer->grab().toImage();
        QList<QRgb> samples;
        for (int x = 2; x < 100; x += 7)
            samples.append(image.pixel(x, 1));
        EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::white)); // the cover
        return samples;
    };
    const QList<QRgb> atStart = rim();
    clock().advance(0.5);
    const auto [start, end] = shimmer->currentGradientPoints();
    EXPECT_NEAR(start.x(), 1.5, 1e-6);
    EXPECT_NEAR(end.y(), 0.5, 1e-6);
    const QList<QRgb> atHalf = rim();
    EXPECT_NE(atHalf, atStart);
    // Purple passes through the top rim at some point of the sweep.
    bool purple = false;
    for (int step = 0; step < 8 && !purple; ++step) {
        clock().advance(0.2);
        const QImage image = shimmer->grab().toImage();
        for (int x = 2; x < 98 && !purple; ++x) {
            const QColor c = image.pixelColor(x, 1);
            purple = c.red() > 90 && c.red() < 170 && c.green() < 40 && c.blue() > 90;
        }
    }
    EXPECT_TRUE(purple);
    // Whole sweeps later it looks as it did at the start.
    clock().advance(madeAt + 6.0 + 1e-6 - clock().now());
    EXPECT_EQ(rim(), atStart);

    // Shown, it repaints every frame on the dispatch clock; hidden, it stops asking.
    EXPECT_GT(clock().pendingCount(), 0);
    shimmer->hide();
    clock().advance(0.1);
    EXPECT_EQ(clock().pendingCount(), 0);
}

} // namespace
