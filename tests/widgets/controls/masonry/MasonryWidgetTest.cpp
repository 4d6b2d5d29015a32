// Masonry containers on the offscreen platform: children placed as the
// layout says, the container's own length, placement mode from an ancestor,
// spacing defaults, data-driven items keyed by identity, and animated size
// changes on the virtual clock.
#include "widgets/controls/masonry/Masonry.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QString>

#include <vector>

namespace {

// Item with a fixed size hint. setHint() has to call updateGeometry(), because Qt tells the parent
// of a new hint only through that; for a visible box it posts a LayoutRequest to the parent.
class Box : public QWidget {
public:
    explicit Box(QSize hint) : hint_(hint) {}
    QSize sizeHint() const override { return hint_; }
    void setHint(QSize hint)
    {
        hint_ = hint;
        updateGeometry();
    }

private:
    QSize hint_;
};

// Makes one box per length. The length lies along the masonry's axis: heights when tall is true,
// widths otherwise. The other side is just 10, so a box that ends up 145 wide shows that the
// container has stretched it to its line.
QList<QWidget*> boxes(std::initializer_list<int> lengths, bool tall = true)
{
    QList<QWidget*> widgets;
    for (int length : lengths)
        widgets.append(new Box(tall ? QSize(10, length) : QSize(length, 10)));
    return widgets;
}

// Positions in the order of itemWidgets(), relative to the masonry, so they can be compared with
// the layout's frames.
QList<QPoint> origins(const Masonry& masonry)
{
    QList<QPoint> points;
    for (QWidget* widget : masonry.itemWidgets())
        points.append(widget->geometry().topLeft());
    return points;
}

// identifiableMasonryItems() needs no id accessor for this type, unlike masonryItems(), which is
// given one. span is read by the test's own lambda.
struct Element {
    QString id;
    int height;
    int span;
};

class MasonryWidgetTest : public testing_support::ServicesTest {};

TEST_F(MasonryWidgetTest, PlacesChildrenAndTakesTheirLength)
{
    QWidget host;
    auto* masonry = new VMasonry(2, MasonrySpacing(10.0), boxes({100, 50, 80, 40}), &host);
    // The height of 10 is too small on purpose: the container has to raise its minimum to 150, and
    // Qt then enlarges the widget to at least that.
    masonry->resize(300, 10);
    host.show();
    EXPECT_EQ(origins(*masonry), (QList<QPoint>{{0, 0}, {155, 0}, {155, 60}, {0, 110}}));
    for (QWidget* child : masonry->itemWidgets())
        EXPECT_EQ(child->width(), 145);
    // As tall as the lowest item's bottom edge; the width measured at 300
    // arrives one main-queue turn after the first measurement at construction.
    clock().runPending();
    EXPECT_EQ(masonry->contentSize(), QSizeF(300, 150));
    EXPECT_EQ(masonry->minimumHeight(), 150);
    EXPECT_GE(masonry->height(), 150);

    // The base class with an axis and fixed(2) must place items just as VMasonry does with the
    // plain count 2.
    Masonry plain(MasonryAxis::vertical, MasonryLines::fixed(2), MasonrySpacing(10.0), boxes({100, 50, 80, 40}));
    plain.resize(300, 10);
    plain.show();
    EXPECT_EQ(origins(plain), origins(*masonry));
}

TEST_F(MasonryWidgetTest, HorizontalMasonryStacksRows)
{
    HMasonry masonry(MasonryLines::fixed(2), MasonrySpacing(10.0), boxes({100, 50, 80, 40}, false));
    masonry.resize(10, 300);
    masonry.show();
    EXPECT_EQ(origins(masonry), (QList<QPoint>{{0, 0}, {0, 155}, {60, 155}, {110, 0}}));
    // The last item begins at 110 and is 40 long, so it ends at 150; the other row ends at 60 + 80
    // = 140.
    EXPECT_EQ(masonry.minimumWidth(), 150);
}

TEST_F(MasonryWidgetTest, PlacementModeComesFromTheNearestAncestor)
{
    QWidget outer;
    QWidget inner(&outer);
    auto* masonry = new VMasonry(2, MasonrySpacing(10.0), boxes({100, 50, 80, 40}), &inner);
    masonry->resize(300, 10);
    outer.show();
    EXPECT_EQ(masonryPlacementMode(masonry), MasonryPlacementMode::fill);
    // The inner widget has no mode of its own yet, so the one set on outer applies through it. The
    // new places are checked at once, without running the queue: changing the mode on an ancestor
    // must lay out the masonry below it directly.
    setMasonryPlacementMode(&outer, MasonryPlacementMode::order);
    EXPECT_EQ(origins(*masonry), (QList<QPoint>{{0, 0}, {155, 0}, {0, 110}, {155, 60}}));
    setMasonryPlacementMode(&inner, MasonryPlacementMode::fill); // nearer wins
    EXPECT_EQ(origins(*masonry), (QList<QPoint>{{0, 0}, {155, 0}, {155, 60}, {0, 110}}));
}

TEST_F(MasonryWidgetTest, SpacingDefaults)
{
    struct Row {
        const char* name;
        MasonrySpacing spacing;
        double horizontal, vertical;
    };
    // An absent value means 8, while a negative one is held at 0. The last row shows that the two
    // directions fall back separately: 3 stays and only the missing vertical value becomes 8.
    const Row rows[] = {
        {"absent", MasonrySpacing(), 8, 8},
        {"negative", MasonrySpacing(-5.0), 0, 0},
        {"one for both", MasonrySpacing(12.0), 12, 12},
        {"each its own", MasonrySpacing(3.0, std::nullopt), 3, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The typed empty list picks the constructor that takes widgets, not the one for
        // data-driven items.
        VMasonry masonry(2, row.spacing, QList<QWidget*>{});
        EXPECT_EQ(masonry.horizontalSpacing(), row.horizontal);
        EXPECT_EQ(masonry.verticalSpacing(), row.vertical);
    }
}

TEST_F(MasonryWidgetTest, EmptyMasonryIsOnePointLong)
{
    VMasonry masonry(3, MasonrySpacing(), QList<QWidget*>{});
    // The height of 0 leaves it to the minimum to keep the empty container at one point.
    masonry.resize(200, 0);
    masonry.show();
    EXPECT_EQ(masonry.contentSize(), QSizeF(1, 1));
    EXPECT_EQ(masonry.minimumHeight(), 1);
}

TEST_F(MasonryWidgetTest, DataItemsAreKeyedByIdentityAndFramedBySpan)
{
    std::vector<Element> data{{"a", 40, 1}, {"b", 30, 2}, {"c", 20, 5}};
    const auto make = [](const Element& e) { return new Box(QSize(10, e.height)); };
    const auto span = [](const Element& e) { return e.span; };
    VMasonry masonry(3, MasonrySpacing(10.0), identifiableMasonryItems(data, make, span));
    // Two gaps of 10 leave 300 for three columns. Spans then measure 100, 2 * 100 + 10 = 210, and
    // 320 for all three.
    masonry.resize(320, 10); // L = 100
    masonry.show();
    ASSERT_EQ(masonry.itemWidgets().size(), 3);
    EXPECT_EQ(masonry.itemWidget("a")->width(), 100);
    EXPECT_EQ(masonry.itemWidget("b")->width(), 210);
    EXPECT_EQ(masonry.itemWidget("c")->width(), 320); // 5 lines in 3 are 3
    // fill: "b" (span 2) cannot start at column 2, so it starts at 1; "c" covers all below.
    EXPECT_EQ(masonry.itemWidget("b")->pos(), QPoint(110, 0));
    // "a" ends at 40 and "b" at 30; "c" covers all columns and clears the longer one: 40 + 10 =
    // 50.
    EXPECT_EQ(masonry.itemWidget("c")->pos(), QPoint(0, 50));

    // A reload keeps the views of the identities that stay and drops the rest.
    QPointer<QWidget> a = masonry.itemWidget("a");
    QPointer<QWidget> c = masonry.itemWidget("c");
    std::vector<Element> next{{"c", 20, 1}, {"a", 40, 1}};
    masonry.setItems(identifiableMasonryItems(next, make, span));
    EXPECT_EQ(masonry.itemWidget("a"), a.data());
    EXPECT_EQ(masonry.itemWidget("c"), c.data());
    EXPECT_EQ(masonry.itemWidget("b"), nullptr);
    // The kept views follow the order of the new data, not the order in which they were made.
    EXPECT_EQ(masonry.itemWidgets(), (QList<QWidget*>{c.data(), a.data()}));
    // Keeping a view does not keep its old frame: the span of "c" went from 5 to 1, so its width
    // drops from 320 to 100.
    EXPECT_EQ(c->width(), 100);

    // An explicit id accessor keys by what it returns; without a view maker nothing shows.
    VMasonry keyed(3, MasonrySpacing(10.0),
                   masonryItems(data, [](const Element& e) { return e.height; }, make));
    keyed.resize(320, 10);
    keyed.show();
    // The accessor returns the number 30, and the view is looked up under its text form.
    EXPECT_NE(keyed.itemWidget("30"), nullptr);
    MasonryItems noView = masonryItems(data, [](const Element& e) { return e.id; }, make);
    noView.itemContent = nullptr;
    VMasonry empty(3, MasonrySpacing(10.0), noView);
    EXPECT_TRUE(empty.itemWidgets().isEmpty());
}

TEST_F(MasonryWidgetTest, SizeChangesRunWithTheStoredAnimation)
{
    std::vector<Element> one{{"a", 100, 1}};
    const auto make = [](const Element& e) { return new Box(QSize(10, e.height)); };
    VMasonry masonry(1, MasonrySpacing(10.0), identifiableMasonryItems(one, make));
    masonry.resize(100, 10);
    masonry.show();
    ASSERT_EQ(masonry.minimumHeight(), 100);

    MasonryTransaction animated;
    // One second, linear, so the expected height at any moment is a plain share of the way from
    // 100 to 210.
    animated.animation = MasonryAnimation{1.0, feedback_anim::Curve::linear};
    std::vector<Element> two{{"a", 100, 1}, {"b", 100, 1}};
    masonry.setItems(identifiableMasonryItems(two, make), animated);
    // Later changes arrive one main-queue turn later, with the stored settings.
    EXPECT_EQ(masonry.minimumHeight(), 100);
    clock().runPending();
    EXPECT_EQ(masonry.transaction().animation, animated.animation);
    // The content size is at its final value after the queue turn, 100 + 10 + 100; the minimum
    // height is what runs towards it. Halfway it is 100 + 110 / 2 = 155.
    EXPECT_EQ(masonry.contentSize().height(), 210);
    clock().advance(0.5);
    EXPECT_NEAR(masonry.minimumHeight(), 155, 2);
    // 1.1 s in total, past the end of the animation, so the exact final height can be expected.
    clock().advance(0.6);
    EXPECT_EQ(masonry.minimumHeight(), 210);

    // An update with the same settings stores nothing and queues nothing.
    const int queued = clock().pendingCount();
    masonry.setLines(1, animated);
    EXPECT_EQ(clock().pendingCount(), queued);

    // Without animation the change applies in one step.
    masonry.setItems(identifiableMasonryItems(one, make), MasonryTransaction{});
    // One queue turn is still needed, but no time is advanced: the height must be back at 100
    // without passing through values in between.
    clock().runPending();
    EXPECT_FALSE(masonry.transaction().animation.has_value());
    EXPECT_EQ(masonry.minimumHeight(), 100);
}

TEST_F(MasonryWidgetTest, ChildSizeChangeRelaysOut)
{
    auto* first = new Box(QSize(10, 100));
    VMasonry masonry(1, MasonrySpacing(10.0), QList<QWidget*>{first, new Box(QSize(10, 30))});
    masonry.resize(100, 10);
    masonry.show();
    EXPECT_EQ(masonry.itemWidgets()[1]->y(), 110);
    first->setHint(QSize(10, 40));
    // No event loop runs here, so the request posted by updateGeometry() has to be delivered by
    // hand. The second box then moves from 100 + 10 to 40 + 10.
    QCoreApplication::sendPostedEvents(&masonry, QEvent::LayoutRequest);
    EXPECT_EQ(masonry.itemWidgets()[1]->y(), 50);
}

} // namespace
