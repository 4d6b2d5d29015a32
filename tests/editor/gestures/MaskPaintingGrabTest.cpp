// Mask painting as the program shows it: a selected element in mask editing
// with a finished stroke cut out of it, a second stroke still being painted
// (red, at the drawing view's half strength) and the brush circle. The grab
// is saved under the build tree for a reviewer, and its pixels are checked.
#include "editor/collections/EditorWithCore.h"
#include "editor/EditorSingletons.h"

#include "canvas/element/ElementView.h"
#include "canvas/mask/BrushCircleView.h"
#include "canvas/view/CanvasImageView.h"
#include "model/RenderCoreInterface.h"
#include "render/KestruneCore.h"

#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MaskPaintingGrab : public editor_test::EditorWithCore {
protected:

    void mouse(QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QWidget* viewport = editor->imageContainerView->viewport();
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
};

// Pixels of `area` for which `match` holds.
template <typename Match>
int count(const QImage& image, const QRect& area, Match match)
{
    int n = 0;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += match(image.pixel(x, y));
    return n;
}

TEST_F(MaskPaintingGrab, aSelectedElementInMaskEditingWithStrokesAndTheBrushCircle)
{
    editor = std::make_unique<MainViewController>();
    editor->resize(1200, 800);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    clock().advance(1.0);
    QCoreApplication::processEvents();

    editor->setViewState(MainViewState::elementsMode);
    clock().runAll();
    QImage picture(240, 160, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(40, 200, 60));
    auto* element = new ElementView(new CanvasImageView(picture), 1);
    element->ep->groupID = 1;
    element->delegate = editor.get();
    editor->imageView->addSubview(element);
    const QSizeF canvas = editor->imageView->bounds().size();
    element->setCenter(QPointF(canvas.width() / 2, canvas.height() / 2));
    element->initElementState();
    editor->selectElement(element);
    element->updateBrushWidth();
    editor->onMaskEdit();
    clock().runAll();
    ASSERT_EQ(editor->viewState, MainViewState::maskMode);

    auto screen = [&](QPointF picturePoint) { return element->contentView->convertPointTo(picturePoint, nullptr); };
    // A finished stroke across the upper part of the picture.
    mouse(QEvent::MouseButtonPress, screen({20, 40}), Qt::LeftButton, Qt::LeftButton);
    for (int x = 22; x <= 220; x += 2)
        mouse(QEvent::MouseMove, screen({double(x), 40}), Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, screen({220, 40}), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(element->hasMask);
    // A second one, still being painted across the lower part.
    mouse(QEvent::MouseButtonPress, screen({20, 120}), Qt::LeftButton, Qt::LeftButton);
    for (int x = 22; x <= 220; x += 2)
        mouse(QEvent::MouseMove, screen({double(x), 120}), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(element->drawView->lines.size(), 1);
    element->showBrushCircle(false, 0.5f);
    QCoreApplication::processEvents();

    const QImage shot = editor->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = QStringLiteral(VISTALOOM_GRAB_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/editor_mask_painting_%1.png").arg(QGuiApplication::platformName())));

    const double ratio = shot.devicePixelRatio();
    QWidget* viewport = editor->imageContainerView->viewport();
    auto toShot = [&](QPointF viewportPoint) {
        const QPoint p = viewport->mapTo(editor.get(), viewportPoint.toPoint());
        return QPoint(int(p.x() * ratio), int(p.y() * ratio));
    };
    auto around = [&](QPointF picturePoint, int half) {
        const QPoint c = toShot(screen(picturePoint));
        return QRect(c.x() - half, c.y() - half, 2 * half + 1, 2 * half + 1);
    };
    auto green = [](QRgb p) { return qGreen(p) > 150 && qRed(p) < 100 && qBlue(p) < 120; };
    auto reddish = [](QRgb p) { return qRed(p) > qGreen(p) + 40 && qRed(p) > qBlue(p) + 40; };
    auto white = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; };

    // The element shows where nothing was painted.
    EXPECT_GT(count(shot, around({120, 80}, 4), green), 60);
    // The finished stroke is cut out: no element colour under it.
    EXPECT_EQ(count(shot, around({120, 40}, 2), green), 0);
    // The stroke being painted shows red over the element.
    EXPECT_GT(count(shot, around({120, 120}, 2), reddish), 20);
    // The brush circle's dashes lie about its radius from the element's middle.
    auto* circle = qobject_cast<BrushCircleView*>(element->dragCircleLayer);
    ASSERT_TRUE(circle);
    const QPoint c = toShot(element->convertPointTo(circle->center(), nullptr));
    const double r = circle->radius() * editor->imageView->transform().m11() * ratio;
    const QRect ring(int(c.x() - r) - 2, int(c.y() - r) - 2, int(2 * r) + 5, int(2 * r) + 5);
    const QRect inner = ring.adjusted(6, 6, -6, -6);
    EXPECT_GT(count(shot, ring, white) - count(shot, inner, white), 20);

    mouse(QEvent::MouseButtonRelease, screen({220, 120}), Qt::LeftButton, Qt::NoButton);
}

} // namespace
