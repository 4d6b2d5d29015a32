// A sideways strip inside a page that scrolls up and down: the wheel turned
// up or down over the strip scrolls the page; a sideways turn, or Shift with
// the wheel, moves the strip until its end and then goes on to the page.
#include "widgets/controls/SidewaysScrollArea.h"

#include "support/TestEnvironment.h"

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

class SidewaysStripTest : public testing_support::ServicesTest {
protected:
    SidewaysStripTest()
    {
        page.resize(400, 300);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        strip = new SidewaysScrollArea;
        strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* row = new QWidget;
        row->setFixedSize(1600, 80);
        strip->setWidget(row);
        strip->setFixedHeight(80);
        column->addWidget(strip);
        column->addSpacing(1200);
        page.setWidget(content);
        page.setWidgetResizable(true);
        page.show();
        QApplication::sendPostedEvents();
    }

    // Turns the wheel by `delta` over the middle of the strip, as the window
    // delivers a real turn: to the widget there first, then up its parents
    // until one takes it.
    void turn(QPoint delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* viewport = strip->viewport();
        for (QWidget* widget = viewport; widget; widget = widget->parentWidget()) {
            const QPointF at = viewport->mapTo(widget, QPointF(viewport->width() / 2.0, viewport->height() / 2.0));
            QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), delta, Qt::NoButton, modifiers,
                              Qt::NoScrollPhase, false);
            if (QApplication::sendEvent(widget, &wheel) && wheel.isAccepted())
                return;
        }
    }

    QScrollArea page;
    SidewaysScrollArea* strip = nullptr;
};

struct TurnCase {
    const char* name;
    QPoint delta;
    Qt::KeyboardModifiers modifiers;
    bool stripAtEnd;
    bool stripMoves;
    bool pageMoves;
};

TEST_F(SidewaysStripTest, EachTurnMovesTheStripOrThePage)
{
    const TurnCase cases[] = {
        {"a notch down", QPoint(0, -120), Qt::NoModifier, false, false, true},
        {"a notch up from the page's middle", QPoint(0, 120), Qt::NoModifier, false, false, true},
        {"a sideways swipe", QPoint(-120, 0), Qt::NoModifier, false, true, false},
        {"Shift with a notch down", QPoint(0, -120), Qt::ShiftModifier, false, true, false},
        {"a sideways swipe at the strip's end", QPoint(-120, 0), Qt::NoModifier, true, false, false},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        QScrollBar* sideways = strip->horizontalScrollBar();
        QScrollBar* down = page.verticalScrollBar();
        ASSERT_GT(sideways->maximum(), 0);
        ASSERT_GT(down->maximum(), 0);
        sideways->setValue(c.stripAtEnd ? sideways->maximum() : 0);
        down->setValue(down->maximum() / 2);
        const int stripBefore = sideways->value();
        const int pageBefore = down->value();
        turn(c.delta, c.modifiers);
        EXPECT_EQ(sideways->value() != stripBefore, c.stripMoves);
        EXPECT_EQ(down->value() != pageBefore, c.pageMoves);
    }
}

} // namespace
