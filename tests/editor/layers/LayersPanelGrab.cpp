// The layers popover over the editor, grabbed for a reviewer: four elements
// (one hidden, one locked, a sky at the back) and then a row in mid-drag.
// The PNGs land in <build>/screenshots; their pixels are checked where the
// panel's state shows: the popover under the layers button, the dim toggles
// of the hidden and the unlocked rows, the sky row without its options
// button, and the floating row under the pointer.
#include "editor/layers/LayersFixture.h"

#include <QDir>
#include <QGuiApplication>

using layers_test::LayersTest;

namespace {

double meanLuma(const QImage& image, const QRect& area)
{
    double sum = 0;
    int n = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            sum += qGray(image.pixel(x, y));
            ++n;
        }
    return n ? sum / n : 0;
}

int maxLuma(const QImage& image, const QRect& area)
{
    int most = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            most = std::max(most, qGray(image.pixel(x, y)));
    return most;
}

class LayersGrab : public LayersTest {
protected:
    // An element of one colour, placed the way the editor places one.
    ElementView* placeColoured(const QColor& colour, const QPointF& centre, bool sky = false)
    {
        QImage picture(sky ? 400 : 120, sky ? 160 : 90, QImage::Format_ARGB32_Premultiplied);
        picture.fill(colour);
        auto* element = new ElementView(new CanvasImageView(picture), 1);
        element->ep->groupID = sky ? 0 : 1;
        element->ep->skyLayer = sky;
        element->setTag(ElementView::elementTag);
        element->delegate = editor.get();
        if (sky)
            editor->imageView->insertSubview(element, 0);
        else
            editor->imageView->addSubview(element);
        element->setCenter(centre);
        element->initElementState();
        element->setShowEditingHandlers(false);
        element->updateEditingHandlers();
        return element;
    }

    QRect onWindow(QWidget* widget) const
    {
        return QRect(widget->mapTo(editor->window(), QPoint(0, 0)), widget->size());
    }

    QImage save(const QString& name) const
    {
        const QImage shot = editor->window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString folder = QStringLiteral(VISTALOOM_GRAB_DIR);
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(shot.save(folder + QStringLiteral("/%1_%2.png").arg(name, QGuiApplication::platformName())));
        return shot;
    }
};

TEST_F(LayersGrab, thePopoverListsTheElementsAndARowInMidDrag)
{
    ElementView* sky = placeColoured(QColor(70, 120, 200), QPointF(560, 200), true);
    ElementView* hidden = placeColoured(QColor(40, 180, 90), QPointF(250, 260));
    ElementView* locked = placeColoured(QColor(220, 160, 40), QPointF(360, 300));
    ElementView* front = placeColoured(QColor(200, 60, 60), QPointF(450, 230));
    hidden->setHidden(true);
    locked->isLocked = true;
    ASSERT_TRUE(open());
    clock().runAll();
    QCoreApplication::processEvents();
    ASSERT_EQ(rowIDs(), (QStringList{front->ID, locked->ID, hidden->ID, sky->ID}));

    const QImage shot = save(QStringLiteral("layers_popover"));
    const QRect popover = onWindow(panel);
    EXPECT_EQ(popover.width(), 244);
    EXPECT_GE(popover.top(), onWindow(editor->layersIcon).bottom());

    // The toggles: bright when on, dim when off.
    auto buttonLuma = [&](int row, LayerPictureButton* LayerCell::*button) {
        return meanLuma(shot, onWindow(panel->cellForRow(row)->*button));
    };
    EXPECT_GT(buttonLuma(0, &LayerCell::visibleButton), buttonLuma(2, &LayerCell::visibleButton) + 10);
    EXPECT_GT(buttonLuma(1, &LayerCell::lockedButton), buttonLuma(0, &LayerCell::lockedButton) + 10);
    // The sky row has no options button: its place is as dark as the card.
    EXPECT_GT(maxLuma(shot, onWindow(panel->cellForRow(0)->showMoreButton)), 200);
    EXPECT_LT(maxLuma(shot, onWindow(panel->cellForRow(3)->showMoreButton)), 80);

    // Mid-drag: the front row lifted and carried down one row.
    press(rowCentre(0));
    hold();
    clock().runAll();
    moveTo(rowCentre(1) + QPoint(0, 10));
    QCoreApplication::processEvents();
    ASSERT_TRUE(LayersViewController::dragState().dragSnapshot);
    const QImage dragging = save(QStringLiteral("layers_popover_drag"));
    EXPECT_EQ(rowIDs(), (QStringList{locked->ID, front->ID, hidden->ID, sky->ID}));
    // The floating row stands where the pointer is; the row's own place is empty.
    const QRect floating = onWindow(LayersViewController::dragState().dragSnapshot);
    EXPECT_NEAR(floating.center().y(), panel->tableView()->mapTo(editor->window(), rowCentre(1)).y() + 10, 2);
    // It shows the front element's red icon, the row's own place under it is hidden.
    EXPECT_TRUE(panel->cellForRow(1)->isHidden());
    const QRect icon(floating.left() + floating.width() * 4 / 244 + 14, floating.top() + floating.height() / 3,
                     20, floating.height() / 3);
    const QImage patch = dragging.copy(icon);
    double red = 0, green = 0;
    for (int y = 0; y < patch.height(); ++y)
        for (int x = 0; x < patch.width(); ++x) {
            red += qRed(patch.pixel(x, y));
            green += qGreen(patch.pixel(x, y));
        }
    EXPECT_GT(red, green * 1.5);
    release(rowCentre(1));
    clock().runAll();
}

} // namespace
