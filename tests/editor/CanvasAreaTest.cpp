// The canvas shows only in its own area: an element reaching far past the
// photo, over every bar of the editor, and a lens flare at the photo's top
// edge leave the bars' pixels as they were, and the element shows only over
// the photo, not in the rest of the area.
#include "editor/collections/EditorWithCore.h"

#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "editor/MainViewState.h"

#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QRgb kReachColour = qRgb(255, 0, 255);

bool canvasAreaNear(QRgb p, QRgb q)
{
    return std::abs(qRed(p) - qRed(q)) < 24 && std::abs(qGreen(p) - qGreen(q)) < 24 &&
           std::abs(qBlue(p) - qBlue(q)) < 24;
}

// Pixels of `picture` inside `area` within a few steps of `colour`.
int canvasAreaPixelsNear(const QImage& picture, const QRect& area, QRgb colour)
{
    int count = 0;
    const QRect r = area.intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += canvasAreaNear(picture.pixel(x, y), colour);
    return count;
}

// Pixels inside `area` that differ between two pictures of one size.
int canvasAreaPixelsChanged(const QImage& before, const QImage& after, const QRect& area)
{
    int count = 0;
    const QRect r = area.intersected(before.rect()).intersected(after.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += !canvasAreaNear(before.pixel(x, y), after.pixel(x, y));
    return count;
}

class CanvasAreaTest : public editor_test::EditorWithCore {
protected:
    void SetUp() override
    {
        EditorWithCore::SetUp();
        launch(QSize(1200, 800));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }

    QImage shown() const
    {
        QCoreApplication::processEvents();
        return editor->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // An opaque element far larger than the editor, centred on the photo.
    ElementView* reachEverywhere()
    {
        QImage picture(40, 40, QImage::Format_ARGB32_Premultiplied);
        picture.fill(kReachColour);
        auto* element = new ElementView(new CanvasImageView(picture), 1);
        element->setTag(ElementView::elementTag);
        editor->imageView->addSubview(element);
        element->setCenter(editor->imageView->bounds().center());
        element->setTransform(QTransform::fromScale(80, 80));
        element->setShowEditingHandlers(false);
        return element;
    }

    // The editor's bars that show now.
    QList<QWidget*> shownBars() const
    {
        QList<QWidget*> bars;
        for (QWidget* bar : {static_cast<QWidget*>(editor->toolbarView), static_cast<QWidget*>(editor->elementToolsView),
                             static_cast<QWidget*>(editor->elementCategoryView),
                             static_cast<QWidget*>(editor->elementsView),
                             static_cast<QWidget*>(editor->sceneToolbarScrollView)})
            if (bar && bar->isVisible())
                bars.append(bar);
        return bars;
    }

    // A bar's rectangle in the editor less its visible children, except a
    // backdrop as large as the bar.
    QRegion groundOf(const QWidget* bar) const
    {
        const QRect whole = inEditor(bar).intersected(editor->rect());
        QRegion ground(whole);
        for (const QWidget* child : bar->findChildren<QWidget*>())
            if (child->isVisible() && inEditor(child) != inEditor(bar))
                ground -= inEditor(child).adjusted(-2, -2, 2, 2);
        return ground;
    }

    QRect inEditor(const QWidget* widget) const
    {
        return QRect(widget->mapTo(editor.get(), QPoint(0, 0)), widget->size());
    }
};

TEST_F(CanvasAreaTest, WhatReachesPastThePhotoStaysOffTheBars)
{
    struct Case {
        const char* name;
        void (MainViewController::*openTool)();
        // A large element (and the photo's side is checked) or a lens flare
        // near the photo's top edge, its streaks reaching for the toolbar.
        bool flare;
    };
    const QList<Case> cases = {
        {"large element, scene", nullptr, false},
        {"large element, elements", &MainViewController::onSceneElements, false},
        {"flare, overlays", &MainViewController::onSceneOverlays, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.openTool)
            (editor.get()->*c.openTool)();
        clock().advance(2.0);
        const QList<QWidget*> bars = shownBars();
        ASSERT_FALSE(bars.isEmpty());
        const QImage before = shown();
        QPointer<ElementView> element;
        if (c.flare) {
            const QRectF bounds = editor->imageView->bounds();
            editor->addElementView(300, bounds.width() * 0.5, 4);
            for (ElementView* view : editor->elementViews())
                element = view;
            ASSERT_TRUE(element) << "no flare was placed";
            element->setShowEditingHandlers(false);
        } else {
            element = reachEverywhere();
        }
        clock().advance(0.5);
        const QImage after = shown();
        ASSERT_GT(canvasAreaPixelsChanged(before, after, QRect(QPoint(0, 0), after.size())), 100)
            << "nothing reached the screen";

        // What lies under each bar shows on its ground, between its buttons
        // (which may change themselves: undo turns on, tools load).
        for (QWidget* bar : bars) {
            if (!bar->isVisible())
                continue;
            int changed = 0;
            for (const QRect& part : groundOf(bar))
                changed += canvasAreaPixelsChanged(before, after, part);
            EXPECT_EQ(changed, 0) << "the canvas shows under " << bar->objectName().toStdString();
        }

        if (!c.flare) {
            // The element shows over the photo and is cut at its edge, though
            // the free area reaches further.
            const QRectF photo = editor->imageView->mapRectToScene(editor->imageView->bounds());
            const QRect beside(int(photo.left()) - 30, int(photo.center().y()), 20, 20);
            const QRect over(int(photo.left()) + 10, int(photo.center().y()), 20, 20);
            ASSERT_GT(beside.left(), 0);
            EXPECT_EQ(canvasAreaPixelsNear(after, over, kReachColour), over.width() * over.height())
                << "the element does not show over the photo";
            EXPECT_EQ(canvasAreaPixelsNear(after, beside, kReachColour), 0) << "the element shows beside the photo";
        }
        delete element.data();
    }
}

} // namespace
