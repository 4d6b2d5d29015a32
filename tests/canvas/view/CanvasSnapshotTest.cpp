// Snapshots: drawn through the scene in the view's own coordinates, only the
// view's subtree, opaque and inset forms, and at full resolution from the
// full-size sources of a canvas that the screen shows reduced.
#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasImageView.h"
#include "canvas/view/CanvasView.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One-pixel stripes of two colours: averaged away by any reduction.
QImage stripes(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(250, 20, 20) : qRgb(20, 20, 250));
    }
    return image;
}

TEST(CanvasSnapshot, AFullResolutionSnapshotOfAReducedCanvasKeepsTheSourceDetail)
{
    const QImage source = stripes(400, 200);
    CanvasHost host;
    host.resize(100, 50);
    host.show();
    auto* photo = new CanvasImageView(source);
    EXPECT_EQ(photo->bounds(), QRectF(0, 0, 400, 200));
    photo->setFrame(QRectF(0, 0, 100, 50));  // the canvas shows it at a quarter
    host.rootView()->addSubview(photo);

    const QImage screen = host.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage full = photo->snapshotImage(4.0, photo->bounds()).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(full.size(), source.size());
    EXPECT_EQ(full.devicePixelRatio(), 4.0);
    // The screen shows the stripes blended; the snapshot has every stripe.
    const double ratio = screen.devicePixelRatio();
    const QRgb mid = screen.pixel(int(50 * ratio), int(25 * ratio));
    EXPECT_NEAR(qRed(mid), 135, 20);
    EXPECT_NEAR(qBlue(mid), 135, 20);
    int exact = 0;
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QRgb a = full.pixel(x, y);
            const QRgb b = source.pixel(x, y);
            exact += std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qBlue(a) - qBlue(b)) <= 2;
        }
    }
    EXPECT_EQ(exact, source.width() * source.height());
}

TEST(CanvasSnapshot, ASnapshotDrawsTheViewsSubtreeInItsOwnCoordinates)
{
    CanvasHost host;
    host.resize(200, 200);
    host.show();
    auto* canvas = new CanvasView(QRectF(0, 0, 200, 200));
    canvas->setBackgroundColor(Qt::darkGray);
    host.rootView()->addSubview(canvas);
    auto* element = new CanvasView(QRectF(50, 50, 80, 40));
    element->setBackgroundColor(Qt::red);
    element->setTransform(QTransform().rotate(90));
    canvas->addSubview(element);
    auto* mark = new CanvasView(QRectF(0, 0, 10, 10));  // top-left corner of the element
    mark->setBackgroundColor(Qt::green);
    element->addSubview(mark);
    auto* above = new CanvasView(QRectF(0, 0, 200, 200));  // a sibling in front of the element
    above->setBackgroundColor(QColor(0, 0, 255, 128));
    canvas->addSubview(above);

    const QImage image = element->snapshotImage(1.0, element->bounds()).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(80, 40));
    // Upright, without the canvas behind it or the sibling in front.
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(70, 30), qRgb(255, 0, 0));
    // A part of the bounds only.
    const QImage part = element->snapshotImage(2.0, QRectF(0, 0, 20, 10)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(part.size(), QSize(40, 20));
    EXPECT_EQ(part.pixel(5, 5), qRgb(0, 255, 0));
    EXPECT_EQ(part.pixel(35, 5), qRgb(255, 0, 0));

    // The live tree is as it was.
    EXPECT_EQ(element->transform(), QTransform().rotate(90));
    const QImage screen = host.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const double ratio = screen.devicePixelRatio();
    const QRgb covered = screen.pixel(int(90 * ratio), int(70 * ratio));  // the rotated element under the blue veil
    EXPECT_GT(qBlue(covered), 100);
    EXPECT_GT(qRed(covered), 100);
}

TEST(CanvasSnapshot, TransparentOpaqueAndInsetForms)
{
    CanvasView view(QRectF(0, 0, 40, 20));
    auto* inner = new CanvasView(QRectF(10, 5, 20, 10));
    inner->setBackgroundColor(Qt::white);
    view.addSubview(inner);

    // The view is in no scene: it draws through one of its own meanwhile.
    const QImage clear = view.snapshotImage(1.0, view.bounds());
    EXPECT_EQ(view.scene(), nullptr);
    EXPECT_TRUE(clear.hasAlphaChannel());
    EXPECT_EQ(qAlpha(clear.pixel(2, 2)), 0);
    EXPECT_EQ(clear.pixel(20, 10), qRgb(255, 255, 255));

    const QImage opaque = view.snapshotImageInset(2.0, false, view.bounds());
    EXPECT_FALSE(opaque.hasAlphaChannel());
    EXPECT_EQ(opaque.size(), QSize(80, 40));
    EXPECT_EQ(opaque.pixel(2, 2), qRgb(0, 0, 0));

    const QImage inset = view.snapshotImageInset(1.0, true, view.bounds());
    EXPECT_EQ(inset.size(), QSize(32, 12));
    EXPECT_EQ(inset.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(inset.pixel(6, 1), qRgb(255, 255, 255));  // (10, 5) of the view

    const QImage rendered = view.renderedImage(1.0, QRectF(10, 5, 20, 10));
    EXPECT_EQ(rendered.size(), QSize(20, 10));
    EXPECT_EQ(rendered.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(CanvasSnapshot, ImageContentModesAndTheLayerBorder)
{
    QImage wide(40, 20, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::red);
    CanvasImageView view(wide);
    view.setFrame(QRectF(0, 0, 40, 40));
    EXPECT_EQ(view.imageRect(), QRectF(0, 0, 40, 40));
    QImage image = view.snapshotImage(1.0, view.bounds()).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.pixel(20, 2), qRgb(255, 0, 0));

    view.setContentMode(CanvasImageView::ContentMode::scaleAspectFit);
    EXPECT_EQ(view.imageRect(), QRectF(0, 10, 40, 20));
    image = view.snapshotImage(1.0, view.bounds()).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(image.pixel(20, 2)), 0);
    EXPECT_EQ(image.pixel(20, 20), qRgb(255, 0, 0));

    // The border lies inside the bounds, over the content and subviews.
    auto* child = new CanvasView(view.bounds());
    child->setBackgroundColor(Qt::green);
    view.addSubview(child);
    view.setBorderColor(Qt::cyan);
    view.setBorderWidth(1);
    image = view.snapshotImage(1.0, view.bounds()).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.pixel(0, 20), qRgb(0, 255, 255));
    EXPECT_EQ(image.pixel(39, 39), qRgb(0, 255, 255));
    EXPECT_EQ(image.pixel(1, 20), qRgb(0, 255, 0));
    view.setBorderWidth(0);
    image = view.snapshotImage(1.0, view.bounds()).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.pixel(0, 20), qRgb(0, 255, 0));
}

// A photo that clips its layers on screen: a layer reaching past the photo
// shows only over it, rotated or not, while a snapshot of the layer and of
// the photo is what it was, and handle chrome inside the layer draws whole.
TEST(CanvasSnapshot, LayersShowOnlyOverThePhotoOnScreenAndWholeInSnapshots)
{
    CanvasHost host;
    host.resize(300, 200);
    host.show();
    auto* photo = new CanvasView(QRectF(100, 50, 100, 100));
    photo->setBackgroundColor(Qt::darkGray);
    photo->setClipsSubviewsOnScreen(true);
    host.rootView()->addSubview(photo);
    // Reaches 60 points past the photo's left edge and 60 past its top.
    auto* layer = new CanvasView(QRectF(-60, -60, 120, 120));
    layer->setBackgroundColor(Qt::red);
    photo->addSubview(layer);
    auto* inner = new CanvasView(QRectF(0, 0, 40, 40));  // the layer's top-left corner, off the photo
    inner->setBackgroundColor(Qt::blue);
    layer->addSubview(inner);
    auto* handle = new CanvasView(QRectF(0, 80, 20, 20));  // left of the photo, inside the layer
    handle->setBackgroundColor(Qt::green);
    handle->setDrawsPastScreenClip(true);
    layer->addSubview(handle);

    const auto screenAt = [&](int x, int y) {
        const QImage screen = host.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const double ratio = screen.devicePixelRatio();
        return screen.pixel(int(x * ratio), int(y * ratio));
    };
    const QRgb ground = screenAt(5, 5);
    EXPECT_EQ(screenAt(120, 70), qRgb(255, 0, 0)) << "the layer over the photo";
    EXPECT_EQ(screenAt(60, 70), ground) << "the layer beside the photo";
    EXPECT_EQ(screenAt(120, 20), ground) << "the layer above the photo";
    EXPECT_EQ(screenAt(60, 20), ground) << "a sublayer beside the photo";
    EXPECT_EQ(screenAt(50, 80), qRgb(0, 255, 0)) << "the handle beside the photo";
    EXPECT_EQ(screenAt(170, 120), QColor(Qt::darkGray).rgb()) << "the photo beside the layer";

    layer->setTransform(QTransform().rotate(45));
    // The rotated layer's corner lies over the photo's top left and past it.
    EXPECT_EQ(screenAt(102, 52), qRgb(255, 0, 0)) << "rotated, over the photo";
    EXPECT_EQ(screenAt(97, 52), ground) << "rotated, beside the photo";
    layer->setTransform(QTransform());

    const QImage whole = layer->snapshotImage(1.0, layer->bounds()).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(whole.size(), QSize(120, 120));
    EXPECT_EQ(whole.pixel(10, 10), qRgb(0, 0, 255)) << "the snapshot keeps the part off the photo";
    EXPECT_EQ(whole.pixel(100, 30), qRgb(255, 0, 0));
    const QImage composed = photo->snapshotImage(1.0, photo->bounds()).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(composed.pixel(20, 20), qRgb(255, 0, 0));
    EXPECT_EQ(composed.pixel(80, 80), QColor(Qt::darkGray).rgb());

    photo->setClipsSubviewsOnScreen(false);
    EXPECT_EQ(screenAt(60, 70), qRgb(255, 0, 0)) << "without the clip the layer shows beside the photo";
}

// Chrome inside a layer (a selected layer's handles) shows over the layers
// stacked above that layer and takes presses there before them; snapshots
// leave it where it is in the stack.
TEST(CanvasSnapshot, ChromeShowsAndIsHitOverTheLayersAboveIt)
{
    CanvasHost host;
    host.resize(300, 200);
    host.show();
    auto* photo = new CanvasView(QRectF(50, 50, 200, 100));
    photo->setBackgroundColor(Qt::darkGray);
    photo->setClipsSubviewsOnScreen(true);
    host.rootView()->addSubview(photo);
    auto* lower = new CanvasView(QRectF(10, 10, 80, 80));
    lower->setBackgroundColor(Qt::red);
    photo->addSubview(lower);
    auto* handle = new CanvasView(QRectF(60, 60, 20, 20));
    handle->setBackgroundColor(Qt::green);
    handle->setDrawsPastScreenClip(true);
    lower->addSubview(handle);
    auto* upper = new CanvasView(QRectF(50, 20, 120, 70));  // covers the handle
    upper->setBackgroundColor(Qt::blue);
    photo->addSubview(upper);

    const auto screenAt = [&](int x, int y) {
        const QImage screen = host.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const double ratio = screen.devicePixelRatio();
        return screen.pixel(int(x * ratio), int(y * ratio));
    };
    // The handle's middle: photo (50, 50) + layer (10, 10) + (70, 70).
    EXPECT_EQ(screenAt(130, 130), qRgb(0, 255, 0)) << "the handle under the upper layer";
    EXPECT_EQ(screenAt(140, 90), qRgb(0, 0, 255)) << "the upper layer beside the handle";
    EXPECT_EQ(host.hitTest(QPointF(130, 130)), handle);
    EXPECT_EQ(host.hitTest(QPointF(140, 90)), upper);

    handle->setHidden(true);
    EXPECT_EQ(screenAt(130, 130), qRgb(0, 0, 255)) << "a hidden handle";
    EXPECT_EQ(host.hitTest(QPointF(130, 130)), upper);
    handle->setHidden(false);

    const QImage composed = photo->snapshotImage(1.0, photo->bounds()).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(composed.pixel(80, 80), qRgb(0, 0, 255)) << "a snapshot keeps the stack's order";
}

} // namespace
