// The view tree: subview order and its operations, hit testing by the view
// tree's rules, and which item a press in the canvas host reaches.
#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasView.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds small trees of views in a QGraphicsScene and checks that the subview list, the scene's
// stacking and hit testing agree. Views carry integer tags, so an order can be compared as text
// from back to front, such as "1 4 2 3". The first test runs its steps on one tree, the second
// builds a new tree for each row, and the third sends mouse events through a shown host and counts
// who took them.
QString tags(const CanvasView* parent)
{
    QStringList names;
    for (const CanvasView* view : parent->subviews())
        names.append(QString::number(view->tag()));
    return names.join(' ');
}

// The new view has no owner yet: the superview or scene it is added to takes it over, and until
// then deleting it is up to the caller.
CanvasView* tagged(int tag, const QRectF& frame)
{
    auto* view = new CanvasView(frame);
    view->setTag(tag);
    return view;
}

TEST(CanvasViewTree, SubviewOrderOperations)
{
    QGraphicsScene scene;
    auto* parent = new CanvasView(QRectF(0, 0, 100, 100));
    scene.addItem(parent);
    CanvasView* v[7] = {};
    for (int i = 1; i <= 6; ++i)
        v[i] = tagged(i, QRectF(0, 0, 100, 100));
    parent->addSubview(v[1]);
    parent->addSubview(v[2]);
    parent->addSubview(v[3]);
    EXPECT_EQ(tags(parent), "1 2 3");

    // The steps build on one another, so adding or moving one changes the expected order of those
    // after it. Exchange swaps positions 0 and 3 of "3 4 2 1" to give "1 4 2 3".
    struct Step {
        const char* name;
        std::function<void()> act;
        const char* order;
    } steps[] = {
        {"insert at an index", [&] { parent->insertSubview(v[4], 1); }, "1 4 2 3"},
        {"send to back", [&] { parent->sendSubviewToBack(v[3]); }, "3 1 4 2"},
        {"bring to front", [&] { parent->bringSubviewToFront(v[1]); }, "3 4 2 1"},
        {"exchange", [&] { parent->exchangeSubview(0, 3); }, "1 4 2 3"},
        {"exchange out of range does nothing", [&] { parent->exchangeSubview(0, 9); }, "1 4 2 3"},
        {"insert below", [&] { parent->insertSubviewBelow(v[5], v[2]); }, "1 4 5 2 3"},
        {"move above", [&] { parent->insertSubviewAbove(v[1], v[3]); }, "4 5 2 3 1"},
        {"index past the end adds at the front", [&] { parent->insertSubview(v[6], 99); }, "4 5 2 3 1 6"},
        {"adding again moves to the front", [&] { parent->addSubview(v[2]); }, "4 5 3 1 6 2"},
        {"remove", [&] { v[3]->removeFromSuperview(); }, "4 5 1 6 2"},
        {"insert at the back", [&] { parent->insertSubview(v[3], 0); }, "3 4 5 1 6 2"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(tags(parent), step.order);
        // The scene draws in the same order: the frontmost subview is the
        // topmost item at a point all of them cover.
        const QList<QGraphicsItem*> under = scene.items(QPointF(50, 50));
        ASSERT_FALSE(under.isEmpty());
        // items() lists the topmost item first while subviews() runs from back to front, so the
        // first of one must be the last of the other.
        EXPECT_EQ(under.first(), parent->subviews().constLast());
        EXPECT_EQ(parent->hitTest(QPointF(50, 50)), parent->subviews().constLast());
    }

    // A removed view leaves the scene and belongs to the caller.
    v[4]->removeFromSuperview();
    EXPECT_EQ(v[4]->superview(), nullptr);
    EXPECT_EQ(v[4]->scene(), nullptr);
    delete v[4];
    EXPECT_EQ(tags(parent), "3 5 1 6 2");

    // Moving between superviews; a deleted subview leaves the list.
    auto* other = new CanvasView(QRectF(0, 0, 10, 10));
    scene.addItem(other);
    other->addSubview(v[5]);
    EXPECT_EQ(v[5]->superview(), other);
    EXPECT_EQ(tags(parent), "3 1 6 2");
    // Deleting without removing first has to unlink the view as well, or the next tags() call
    // would read a dangling pointer.
    delete v[6];
    EXPECT_EQ(tags(parent), "3 1 2");
    // A view cannot become its own ancestor's subview.
    v[1]->addSubview(parent);
    // View 1 lies inside parent, so accepting the call would close a cycle. It is refused and
    // parent keeps a null superview.
    EXPECT_EQ(parent->superview(), nullptr);
    EXPECT_EQ(parent->viewWithTag(2), v[2]);
    EXPECT_EQ(parent->viewWithTag(42), nullptr);
}

struct HitRow {
    const char* name;
    std::function<void(QHash<int, CanvasView*>&)> change;
    QPointF point;
    int expectedTag;  // -1: nothing
};

TEST(CanvasViewTree, HitTestGoesFrontToBackChildrenFirst)
{
    // In root coordinates view 1 covers 0 to 100, view 2 covers 50 to 150 and child 21 covers 50
    // to 70 on both axes, so (55, 55) lies in all three. Turned by 45 degrees about its centre
    // (100, 100), view 2 reaches about 70.7 along each axis: (120, 60) gives 20 + 40 = 60, inside,
    // and (148, 148) gives 48 + 48 = 96, outside.
    const HitRow rows[] = {
        {"child of the back view", {}, {20, 20}, 11},
        {"back view itself", {}, {5, 5}, 1},
        {"child of the front view wins over the back view", {}, {55, 55}, 21},
        {"front view", {}, {80, 80}, 2},
        {"root where no subview lies", {}, {160, 160}, 0},
        {"outside the root", {}, {250, 250}, -1},
        {"bounds are half open", {}, {200, 10}, -1},
        {"a child outside its superview's bounds is not hit", {}, {130, 10}, 0},
        {"hidden view skipped", [](auto& v) { v[2]->setHidden(true); }, {55, 55}, 1},
        {"transparent view skipped", [](auto& v) { v[2]->setAlpha(0.009); }, {55, 55}, 1},
        {"alpha 0.01 still hit", [](auto& v) { v[2]->setAlpha(0.01); }, {55, 55}, 21},
        {"view without interaction skipped with its children",
         [](auto& v) { v[2]->setUserInteractionEnabled(false); }, {55, 55}, 1},
        {"child without interaction leaves its superview", [](auto& v) { v[21]->setUserInteractionEnabled(false); },
         {55, 55}, 2},
        {"a rotated view is hit by its own shape", [](auto& v) { v[2]->setTransform(QTransform().rotate(45)); },
         {120, 60}, 2},
        {"a rotated view is not hit outside its shape", [](auto& v) { v[2]->setTransform(QTransform().rotate(45)); },
         {148, 148}, 0},
        {"a view drawn as a point is never hit", [](auto& v) { v[2]->setTransform(QTransform::fromScale(0, 0)); },
         {90, 90}, 1},
    };
    for (const HitRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new scene for each row keeps one row's hidden or rotated view from affecting the next.
        QGraphicsScene scene;
        QHash<int, CanvasView*> v;
        v[0] = tagged(0, QRectF(0, 0, 200, 200));
        scene.addItem(v[0]);
        v[1] = tagged(1, QRectF(0, 0, 100, 100));
        v[11] = tagged(11, QRectF(10, 10, 30, 30));
        v[12] = tagged(12, QRectF(120, 0, 20, 20));
        v[2] = tagged(2, QRectF(50, 50, 100, 100));
        v[21] = tagged(21, QRectF(0, 0, 20, 20));
        v[0]->addSubview(v[1]);
        v[1]->addSubview(v[11]);
        v[1]->addSubview(v[12]);
        v[0]->addSubview(v[2]);
        v[2]->addSubview(v[21]);
        if (row.change)
            row.change(v);
        CanvasView* hit = v[0]->hitTest(row.point);
        // A null result becomes -1, which keeps a miss apart from a hit on the root, whose tag is
        // 0.
        EXPECT_EQ(hit ? hit->tag() : -1, row.expectedTag);
    }
}

// A view that takes the left button, as a handle does.
class PressableView : public CanvasView {
public:
    using CanvasView::CanvasView;
    int presses = 0;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

// The host itself records the presses no canvas item took.
class RecordingHost : public CanvasHost {
public:
    int unclaimed = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // The base class has to run first: it passes the press on to the scene, and the accepted
        // flag then tells whether an item took it.
        CanvasHost::mousePressEvent(event);
        if (!event->isAccepted())
            ++unclaimed;
    }
};

TEST(CanvasViewTree, PressesReachOnlyTheViewTheTreeHits)
{
    RecordingHost host;
    host.resize(300, 200);
    // Qt holds back the resize event of a hidden widget until it is shown, so the root's frame is
    // checked after this call.
    host.show();
    CanvasView* root = host.rootView();
    EXPECT_EQ(root->frame(), QRectF(0, 0, 300, 200));

    auto* element = new CanvasView(QRectF(50, 50, 100, 100));
    root->addSubview(element);
    // In root coordinates the handle covers x 139 to 161 and y 39 to 61, while the element covers
    // 50 to 150 on both axes. So (145, 45) is in the handle but above the element's top edge, and
    // that press goes unclaimed.
    auto* handle = new PressableView(QRectF(89, -11, 22, 22));  // half outside the element
    handle->setAcceptedMouseButtons(Qt::LeftButton);
    element->addSubview(handle);
    auto* cover = new CanvasView(QRectF(150, 40, 100, 100));  // a view in front, over part of the handle
    root->addSubview(cover);

    struct Press {
        const char* name;
        QPoint at;
        int handlePresses;
        int unclaimed;
    } presses[] = {
        {"on the handle inside the element", {145, 55}, 1, 0},
        {"on the part outside the element", {145, 45}, 0, 1},
        {"on the handle under the front view", {155, 55}, 0, 1},
        {"on the element body", {100, 100}, 0, 1},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.name);
        handle->presses = 0;
        host.unclaimed = 0;
        QTest::mousePress(host.viewport(), Qt::LeftButton, {}, p.at);
        // The release ends the mouse grab the handle gets by accepting a press, so the next press
        // starts from a fresh hit test.
        QTest::mouseRelease(host.viewport(), Qt::LeftButton, {}, p.at);
        EXPECT_EQ(handle->presses, p.handlePresses);
        EXPECT_EQ(host.unclaimed, p.unclaimed);
    }
    EXPECT_EQ(host.hitTest(QPointF(145, 55)), handle);
    EXPECT_EQ(host.hitTest(QPointF(155, 55)), cover);

    // The root follows the widget's size and lays its subviews out.
    element->setAutoresizingMask(AutoresizingFlag::flexibleLeftMargin);
    host.resize(400, 200);
    EXPECT_EQ(root->bounds(), QRectF(0, 0, 400, 200));
    EXPECT_EQ(element->frame(), QRectF(150, 50, 100, 100));
}

} // namespace
