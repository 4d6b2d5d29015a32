// The crop screen: where its handles take hold, how a drag moves the crop
// rectangle inside the photo, and what Done hands its delegate.
#include "editor/crop/CropGeometry.h"
#include "editor/crop/CropViewController.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using crop_geometry::Handle;

// Checks the crop arithmetic on plain rectangles first, then the same behaviour through a real
// crop screen driven by mouse events. The geometry tests feed tables of points and drags to free
// functions and compare the rectangles that come back. The screen test works in two coordinate
// systems: the crop rectangle is kept in photo points, while the mouse and the shown rectangle use
// widget points, so distances are multiplied by the fitted photo's scale. A recording delegate
// keeps what Done and Cancel report, and its counters show which of the two was called.
TEST(CropGeometryTest, aPressTakesTheNearestCornerOrEdgeElseTheInside)
{
    const QRectF shown(100, 100, 200, 100);
    struct Case {
        QPointF point;
        Handle handle;
    };
    // With a reach of 10, (95, 108) lies outside the rectangle but only 5 and 8 from the corner,
    // so it still takes the top-left handle. (50, 150) is 50 away from the left edge and takes
    // nothing.
    const Case cases[] = {
        {{100, 100}, Handle::topLeft},     {{95, 108}, Handle::topLeft},     {{300, 100}, Handle::topRight},
        {{300, 200}, Handle::bottomRight}, {{100, 200}, Handle::bottomLeft}, {{200, 104}, Handle::top},
        {{200, 197}, Handle::bottom},      {{103, 150}, Handle::left},       {{296, 150}, Handle::right},
        {{200, 150}, Handle::inside},      {{50, 150}, Handle::none},        {{200, 260}, Handle::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crop_geometry::handleAt(shown, c.point, 10), c.handle) << c.point.x() << "," << c.point.y();
    // An empty rectangle has no handles, even for a press exactly on its origin.
    EXPECT_EQ(crop_geometry::handleAt(QRectF(), QPointF(0, 0), 10), Handle::none);
}

TEST(CropGeometryTest, aDragMovesItsEdgesAndStaysInsideThePhoto)
{
    const QSizeF photo(1000, 500);
    const QRectF start(100, 100, 400, 200);
    struct Case {
        const char* name;
        Handle handle;
        QPointF delta;
        QRectF expected;
    };
    // A dragged edge moves while the opposite one stays: the left edge at 100 pulled by -500 stops
    // at 0, and with the right edge still at 500 the width becomes 500. Pulled by 900 instead, it
    // stops at 500 - 16 = 484, so the rectangle never turns inside out. A move from the inside
    // keeps the size, so its left stops at 1000 - 400 = 600.
    const Case cases[] = {
        {"top-left corner", Handle::topLeft, {50, 20}, QRectF(150, 120, 350, 180)},
        {"bottom-right corner", Handle::bottomRight, {100, 50}, QRectF(100, 100, 500, 250)},
        {"top edge moves only the top", Handle::top, {30, -40}, QRectF(100, 60, 400, 240)},
        {"right edge moves only the right", Handle::right, {-100, 70}, QRectF(100, 100, 300, 200)},
        {"past the photo's left edge", Handle::left, {-500, 0}, QRectF(0, 100, 500, 200)},
        {"past the photo's bottom", Handle::bottomLeft, {0, 900}, QRectF(100, 100, 400, 400)},
        {"across the opposite edge", Handle::left, {900, 0}, QRectF(484, 100, 16, 200)},
        {"inside moves the whole", Handle::inside, {50, -30}, QRectF(150, 70, 400, 200)},
        {"inside stops at the photo", Handle::inside, {900, 900}, QRectF(600, 300, 400, 200)},
        {"nothing held", Handle::none, {50, 50}, QRectF(100, 100, 400, 200)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crop_geometry::dragged(start, c.handle, c.delta, photo, 16), c.expected) << c.name;
}

TEST(CropGeometryTest, thePhotoIsFittedAndTheRectangleRoundedToPixelsInsideIt)
{
    // The smaller ratio decides the scale and the rest is split evenly: 200 × 100 at 0.5 is 100 ×
    // 50, which leaves 25 above and below.
    EXPECT_EQ(crop_geometry::fittedRect(QSizeF(200, 100), QRectF(0, 0, 100, 100)), QRectF(0, 25, 100, 50));
    EXPECT_EQ(crop_geometry::fittedRect(QSizeF(100, 200), QRectF(10, 0, 300, 100)), QRectF(135, 0, 50, 100));
    EXPECT_TRUE(crop_geometry::fittedRect(QSizeF(), QRectF(0, 0, 100, 100)).isEmpty());
    // The edges are rounded, not the size: 10.4 goes to 10 and the right edge 40.6 to 41, giving a
    // width of 31, where rounding 30.2 alone would give 30.
    EXPECT_EQ(crop_geometry::pixelRect(QRectF(10.4, 20.6, 30.2, 40), QSize(100, 100)), QRect(10, 21, 31, 40));
    // Parts beyond the photo are cut off rather than shifted in: the bottom edge stays at -5 + 50
    // = 45, so the height is 45.
    EXPECT_EQ(crop_geometry::pixelRect(QRectF(-5, -5, 200, 50), QSize(100, 100)), QRect(0, 0, 100, 45));
}

class RecordingDelegate : public CropViewControllerDelegate {
public:
    void cropViewControllerDidCrop(CropViewController*, const QImage& croppedImage, const QImage& maskImage) override
    {
        cropped = croppedImage;
        mask = maskImage;
        ++crops;
    }
    void cropViewControllerDidCancel(CropViewController*) override { ++cancels; }
    QImage cropped;
    QImage mask;
    int crops = 0;
    int cancels = 0;
};

TEST(CropScreenTest, draggingACornerAndDoneHandTheCutPhotoAndAMaskOfItsSize)
{
    QImage photo(800, 400, QImage::Format_RGB32);
    // The colours change with the position, so a cut taken a few pixels off would not equal the
    // expected one.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    RecordingDelegate delegate;
    CropViewController screen;
    screen.delegate = &delegate;
    screen.image = photo;
    screen.cropRect = QRectF(0, 0, 800, 400);
    screen.resize(1000, 700);
    screen.show();

    // The photo fits under the bar; the rectangle covers it.
    const QRectF fitted = screen.photoRect();
    EXPECT_GE(fitted.top(), CropViewController::barHeight);
    EXPECT_EQ(screen.shownCropRect(), fitted);
    const double scale = fitted.width() / 800;

    // Drag the bottom-right corner up and left by 100 photo points each way.
    const QPoint corner = fitted.bottomRight().toPoint();
    // The distance is given in photo points and scaled to widget points. Rounding to whole widget
    // points is why the checks below allow a difference of 2.
    const QPoint target = (fitted.bottomRight() - QPointF(100, 100) * scale).toPoint();
    QTest::mousePress(&screen, Qt::LeftButton, {}, corner);
    QTest::mouseMove(&screen, target);
    QTest::mouseRelease(&screen, Qt::LeftButton, {}, target);
    EXPECT_NEAR(screen.cropRect.right(), 700, 2);
    EXPECT_NEAR(screen.cropRect.bottom(), 300, 2);
    EXPECT_EQ(screen.cropRect.topLeft(), QPointF(0, 0));

    // Move it from inside by 50 photo points to the right.
    const QPoint inside = screen.shownCropRect().center().toPoint();
    // The rectangle now ends near 700, so a shift of 50 stays within the photo's 800 and is not
    // stopped at its edge.
    const QPoint moved = inside + QPoint(int(50 * scale), 0);
    QTest::mousePress(&screen, Qt::LeftButton, {}, inside);
    QTest::mouseMove(&screen, moved);
    QTest::mouseRelease(&screen, Qt::LeftButton, {}, moved);
    EXPECT_NEAR(screen.cropRect.left(), 50, 2);
    EXPECT_NEAR(screen.cropRect.width(), 700, 2);

    QTest::mouseClick(screen.doneButton, Qt::LeftButton);
    ASSERT_EQ(delegate.crops, 1);
    // The expected cut goes through the same rounding as the geometry test, because the dragged
    // rectangle rarely falls on whole pixels.
    const QRect kept = crop_geometry::pixelRect(screen.cropRect, photo.size());
    EXPECT_EQ(delegate.cropped, photo.copy(kept));
    EXPECT_EQ(delegate.mask.size(), delegate.cropped.size());
    EXPECT_EQ(qGray(delegate.mask.pixel(0, 0)), 255);

    // The crop count must still be 1 afterwards: cancelling does not hand over a second cut.
    QTest::mouseClick(screen.cancelButton, Qt::LeftButton);
    EXPECT_EQ(delegate.cancels, 1);
    EXPECT_EQ(delegate.crops, 1);
}

} // namespace
