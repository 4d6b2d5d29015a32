// The view model's geometry: centre, bounds, transform and frame together,
// setting the frame, and autoresizing (the pure rule and as element views
// use it, handles staying on the corners of a growing picture).
#include "canvas/view/Autoresizing.h"
#include "canvas/view/CanvasView.h"

#include <QGraphicsScene>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expectRectNear(const QRectF& actual, const QRectF& expected, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

void expectPointNear(const QPointF& actual, const QPointF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

struct GeometryRow {
    const char* name;
    QRectF bounds;
    QPointF center;
    QTransform transform;
    QRectF frame;
    QPointF local;   // a point in the view's bounds coordinates ...
    QPointF parent;  // ... and where it lies in the superview
};

TEST(CanvasViewGeometry, CenterBoundsAndTransformGiveFrameAndMapping)
{
    const GeometryRow rows[] = {
        {"identity", {0, 0, 100, 50}, {60, 35}, QTransform(), {10, 10, 100, 50}, {0, 0}, {10, 10}},
        {"bounds origin moves the children, not the view", {20, 10, 100, 50}, {60, 35}, QTransform(),
         {10, 10, 100, 50}, {20, 10}, {10, 10}},
        {"scale about the centre", {0, 0, 100, 50}, {100, 100}, QTransform::fromScale(2, 2), {0, 50, 200, 100},
         {0, 0}, {0, 50}},
        {"quarter turn", {0, 0, 100, 50}, {100, 100}, QTransform().rotate(90), {75, 50, 50, 100}, {0, 0},
         {125, 50}},
        {"translation in the transform", {0, 0, 100, 50}, {60, 35}, QTransform::fromTranslate(10, 5),
         {20, 15, 100, 50}, {0, 0}, {20, 15}},
        {"horizontal mirror", {0, 0, 100, 50}, {60, 35}, QTransform::fromScale(-1, 1), {10, 10, 100, 50}, {0, 0},
         {110, 10}},
    };
    for (const GeometryRow& row : rows) {
        SCOPED_TRACE(row.name);
        QGraphicsScene scene;
        auto* parent = new CanvasView(QRectF(0, 0, 300, 300));
        scene.addItem(parent);
        auto* view = new CanvasView;
        parent->addSubview(view);
        view->setBounds(row.bounds);
        view->setCenter(row.center);
        view->setTransform(row.transform);

        expectRectNear(view->frame(), row.frame, "frame");
        expectPointNear(view->convertPointTo(row.local, parent), row.parent);
        expectPointNear(view->convertPointFrom(row.parent, parent), row.local);
        // The scene agrees with the view model: the parent sits at the
        // scene's origin.
        expectPointNear(view->convertPointTo(row.local, nullptr), row.parent);
        expectRectNear(view->convertRectTo(row.bounds, parent), row.frame, "bounds in the parent");
        expectRectNear(view->boundingRect(), row.bounds, "item rectangle");
        EXPECT_EQ(view->center(), row.center);
        EXPECT_EQ(view->bounds(), row.bounds);
        EXPECT_EQ(view->transform(), row.transform);
    }
}

TEST(CanvasViewGeometry, SettingTheFrameMovesTheCentreAndSizesTheBounds)
{
    CanvasView view(QRectF(10, 20, 30, 40));
    EXPECT_EQ(view.center(), QPointF(25, 40));
    EXPECT_EQ(view.bounds(), QRectF(0, 0, 30, 40));
    view.setBounds(QRectF(5, 5, 30, 40));
    view.setFrame(QRectF(0, 0, 60, 10));
    EXPECT_EQ(view.center(), QPointF(30, 5));
    EXPECT_EQ(view.bounds(), QRectF(5, 5, 60, 10));
    EXPECT_EQ(view.frame(), QRectF(0, 0, 60, 10));
}

TEST(CanvasViewGeometry, ConversionBetweenNestedViews)
{
    QGraphicsScene scene;
    auto* root = new CanvasView(QRectF(0, 0, 400, 400));
    scene.addItem(root);
    auto* a = new CanvasView(QRectF(100, 100, 100, 100));
    root->addSubview(a);
    a->setTransform(QTransform::fromScale(2, 2));  // frame (50, 50, 200, 200)
    auto* b = new CanvasView(QRectF(10, 20, 30, 30));
    a->addSubview(b);
    auto* c = new CanvasView(QRectF(300, 300, 50, 50));
    root->addSubview(c);

    // b's origin: a's (10, 20) → root (50 + 20, 50 + 40).
    expectPointNear(b->convertPointTo(QPointF(0, 0), root), QPointF(70, 90));
    expectPointNear(b->convertPointTo(QPointF(0, 0), c), QPointF(-230, -210));
    expectPointNear(c->convertPointFrom(QPointF(0, 0), b), QPointF(-230, -210));
    expectRectNear(b->convertRectTo(QRectF(0, 0, 30, 30), root), QRectF(70, 90, 60, 60), "b in root");
    expectRectNear(root->convertRectTo(QRectF(70, 90, 60, 60), b), QRectF(0, 0, 30, 30), "root in b");
}

TEST(CanvasViewGeometry, AViewDrawnAsAPointMapsWithoutFailing)
{
    QGraphicsScene scene;
    auto* root = new CanvasView(QRectF(0, 0, 200, 200));
    scene.addItem(root);
    auto* flat = new CanvasView(QRectF(50, 50, 40, 40));
    root->addSubview(flat);
    flat->setTransform(QTransform::fromScale(0, 0));

    EXPECT_EQ(flat->frame(), QRectF(70, 70, 0, 0));
    // Into the collapsed view: its centre; out of it: the one point it covers.
    EXPECT_EQ(flat->convertPointFrom(QPointF(10, 10), root), QPointF(20, 20));
    EXPECT_EQ(root->convertPointTo(QPointF(10, 10), flat), QPointF(20, 20));
    EXPECT_EQ(flat->convertPointFrom(QPointF(10, 10), nullptr), QPointF(20, 20));
    EXPECT_EQ(flat->convertRectFrom(QRectF(0, 0, 5, 5), root), QRectF(20, 20, 0, 0));
    expectPointNear(flat->convertPointTo(QPointF(0, 0), root), QPointF(70, 70));
    EXPECT_EQ(root->hitTest(QPointF(70, 70)), root);
}

struct AutoresizeRow {
    const char* name;
    AutoresizingMask mask;
    QRectF child;
    QRectF expected;
};

TEST(CanvasViewGeometry, AutoresizingSharesTheSizeChangeAmongFlexibleParts)
{
    using F = AutoresizingFlag;
    const QSizeF oldSize(100, 100);
    const QSizeF newSize(200, 150);
    const AutoresizeRow rows[] = {
        {"no flags", {}, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"flexible width", F::flexibleWidth, {10, 20, 30, 40}, {10, 20, 130, 40}},
        {"flexible left margin", F::flexibleLeftMargin, {10, 20, 30, 40}, {110, 20, 30, 40}},
        {"flexible right margin", F::flexibleRightMargin, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"both margins, by their lengths", F::flexibleLeftMargin | F::flexibleRightMargin, {10, 20, 30, 40},
         {10 + 100.0 * 10 / 70, 20, 30, 40}},
        {"height and bottom margin", F::flexibleHeight | F::flexibleBottomMargin, {10, 20, 30, 40},
         {10, 20, 30, 65}},
        {"top margin", F::flexibleTopMargin, {10, 20, 30, 40}, {10, 70, 30, 40}},
        {"all six", autoresizing::allFlags(), {10, 20, 30, 40}, {20, 30, 60, 60}},
        {"nothing to weigh: equal shares", F::flexibleLeftMargin | F::flexibleWidth, {0, 0, 0, 0},
         {50, 0, 50, 0}},
    };
    for (const AutoresizeRow& row : rows)
        expectRectNear(autoresizing::resizedFrame(row.child, oldSize, newSize, row.mask), row.expected, row.name);
}

TEST(CanvasViewGeometry, HandlesStayOnTheCornersOfAGrowingPicture)
{
    using F = AutoresizingFlag;
    // An element's layout: a 100 × 50 picture with an 11-point margin, a
    // handle centred on each corner.
    CanvasView element(QRectF(0, 0, 122, 72));
    auto* content = new CanvasView(QRectF(11, 11, 100, 50));
    content->setAutoresizingMask(F::flexibleWidth | F::flexibleHeight);
    element.addSubview(content);
    struct Handle {
        QPointF center;
        AutoresizingMask mask;
        CanvasView* view = nullptr;
    } handles[] = {
        {{111, 11}, F::flexibleLeftMargin | F::flexibleBottomMargin},
        {{111, 61}, F::flexibleLeftMargin | F::flexibleTopMargin},
        {{11, 11}, F::flexibleRightMargin | F::flexibleBottomMargin},
        {{11, 61}, F::flexibleRightMargin | F::flexibleTopMargin},
    };
    for (Handle& h : handles) {
        h.view = new CanvasView(QRectF(h.center - QPointF(11, 11), QSizeF(22, 22)));
        h.view->setAutoresizingMask(h.mask);
        element.addSubview(h.view);
    }
    element.setTransform(QTransform().rotate(30));  // the rotation lives in the transform

    for (double scale : {2.0, 0.5, 1.37}) {
        SCOPED_TRACE(scale);
        element.setBounds(QRectF(0, 0, 100 * scale + 22, 50 * scale + 22));
        const QRectF picture = content->frame();
        expectRectNear(picture, QRectF(11, 11, 100 * scale, 50 * scale), "picture");
        expectPointNear(handles[0].view->center(), picture.topRight());
        expectPointNear(handles[1].view->center(), picture.bottomRight());
        expectPointNear(handles[2].view->center(), picture.topLeft());
        expectPointNear(handles[3].view->center(), picture.bottomLeft());
        for (const Handle& h : handles)
            EXPECT_EQ(h.view->bounds().size(), QSizeF(22, 22));
    }

    // Without autoresizing of subviews nothing follows.
    element.setAutoresizesSubviews(false);
    const QRectF before = content->frame();
    element.setBounds(QRectF(0, 0, 500, 500));
    EXPECT_EQ(content->frame(), before);
}

} // namespace
