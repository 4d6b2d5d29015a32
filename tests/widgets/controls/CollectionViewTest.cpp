// The collection view on the offscreen platform: cells placed where the layout
// says in both directions, only visible cells live, reloads, scrolling to an
// item, selection and display callbacks, drags, and the tag cloud and the
// column layout wired as their screens wire them.
#include "widgets/controls/CollectionView.h"
#include "widgets/controls/CollectionViewFlowLayout.h"
#include "widgets/controls/LeftAlignedCollectionViewFlowLayout.h"
#include "widgets/controls/PinterestLayout.h"
#include "widgets/controls/TagCloudCollectionView.h"

#include "platform/ui/DeviceIdiom.h"

#include <QApplication>
#include <QDrag>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// A cell whose text names the item it was filled for, so that tests can tell whether a recycled
// cell really got new content.
class NumberCell : public CollectionViewCell {
public:
    QString text;
    QSize hint{40, 20};
    int reuses = 0;
    // Wiping the text means that a recycled cell nobody refilled fails the text checks instead of
    // passing with an old label.
    void prepareForReuse() override
    {
        ++reuses;
        text.clear();
    }
    QSize sizeHint() const override { return hint; }
};

// Acts as data source and delegate at once and keeps a log of the callbacks. Tests fill counts
// before handing it over as data source, then clear the logs between steps to look at one step
// alone.
class Source : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    // One entry per section, so the length of the list is the number of sections.
    QList<int> counts{1};
    QList<IndexPath> displayed;
    // Entries carry the item number without the section, so they are unambiguous only while a test
    // uses one section.
    QStringList events;
    QString dragPrefix = QStringLiteral("item");

    int numberOfSections(CollectionView*) override { return int(counts.size()); }
    int numberOfItemsInSection(CollectionView*, int section) override { return counts[section]; }
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* view, IndexPath ip) override
    {
        // The cast holds because Fixture registers a factory for this identifier that makes
        // NumberCell objects.
        auto* cell = static_cast<NumberCell*>(view->dequeueReusableCell(QStringLiteral("number"), ip));
        cell->text = QStringLiteral("%1.%2").arg(ip.section).arg(ip.item);
        return cell;
    }
    CollectionReusableView* viewForSupplementaryElement(CollectionView* view, ElementKind kind, IndexPath ip) override
    {
        auto* header = view->dequeueReusableSupplementaryView(kind, QStringLiteral("title"), ip);
        // The name lets a test find one particular header among the children of the viewport.
        header->setObjectName(QStringLiteral("header %1").arg(ip.section));
        return header;
    }
    QString dragTextForItem(CollectionView*, IndexPath ip) override
    {
        // An empty prefix makes this return a null string, which is how a test says that an item
        // has nothing to drag.
        return dragPrefix.isEmpty() ? QString() : QStringLiteral("%1 %2.%3").arg(dragPrefix).arg(ip.section).arg(ip.item);
    }
    void willDisplayCell(CollectionView*, CollectionViewCell* cell, IndexPath ip) override
    {
        // Checks the order of calls: the cell must already have been filled by
        // cellForItemAtIndexPath when its display is announced.
        EXPECT_EQ(static_cast<NumberCell*>(cell)->text, QStringLiteral("%1.%2").arg(ip.section).arg(ip.item));
        displayed.append(ip);
    }
    void didSelectItemAtIndexPath(CollectionView*, IndexPath ip) override
    {
        events.append(QStringLiteral("select %1").arg(ip.item));
    }
    void didDeselectItemAtIndexPath(CollectionView*, IndexPath ip) override
    {
        events.append(QStringLiteral("deselect %1").arg(ip.item));
    }
};

// Records the drag instead of running the platform's drag loop.
class RecordingCollectionView : public CollectionView {
public:
    using CollectionView::CollectionView;
    QStringList dragTexts;

protected:
    // The text is copied out at once, so nothing here depends on how long the drag object lives.
    void execDrag(QDrag* drag) override { dragTexts.append(drag->mimeData()->text()); }
};

// The view sits in a shown window so that its resizes take effect at once.
struct Fixture {
    // The window is declared before the view, so it is built first and destroyed last. The view
    // therefore leaves its parent before the window goes, and the window never tries to delete a
    // member.
    explicit Fixture(std::unique_ptr<CollectionViewLayout> layout, QSize size = QSize(100, 100))
        : view(std::move(layout), &window)
    {
        window.resize(400, 400);
        window.show();
        // Without a frame or visible scroll bars the viewport is exactly as large as the view,
        // which the numbers in the tests rely on. The hidden bars still hold range and value.
        view.setFrameShape(QFrame::NoFrame);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Captures this to count the cells, so the fixture has to stay where it was built; its
        // widget members rule out copying anyway.
        view.registerCell(QStringLiteral("number"), [this] {
            ++made;
            return new NumberCell;
        });
        view.registerSupplementaryView(ElementKind::header, QStringLiteral("title"),
                                       [] { return new CollectionReusableView; });
        // The source is attached as delegate only. Each test sets the data source itself once its
        // counts are ready, and that call brings in the content.
        view.setDelegate(&source);
        view.resize(size);
        view.show();
    }
    QWidget window;
    RecordingCollectionView view;
    Source source;
    // Counts the cells created by the factory. Reuse does not raise it, so it shows how well cells
    // are recycled.
    int made = 0;
};

// With 20-wide items in 100 points a line holds three (80 with gaps of 10; four need 110). The
// spare room widens the gaps to 20, so the items stand at 0, 40 and 80.
std::unique_ptr<CollectionViewFlowLayout> flow(Qt::Orientation direction, QSizeF item = QSizeF(20, 10))
{
    auto layout = std::make_unique<CollectionViewFlowLayout>();
    layout->setScrollDirection(direction);
    layout->itemSize = item;
    layout->minimumInteritemSpacing = 10;
    layout->minimumLineSpacing = 10;
    return layout;
}

QString textOf(CollectionViewCell* cell) { return static_cast<NumberCell*>(cell)->text; }

// Looks at the widgets themselves rather than at the view's own list, so a cell left showing by
// mistake is found. Cells waiting for reuse are hidden children of the viewport and are filtered
// out by isVisible.
QList<NumberCell*> liveCells(CollectionView& view)
{
    QList<NumberCell*> live;
    for (auto* cell : view.viewport()->findChildren<NumberCell*>(Qt::FindDirectChildrenOnly)) {
        if (cell->isVisible())
            live.append(cell);
    }
    return live;
}

// The buttons argument is the state after the event, so a release passes NoButton. A move names no
// button of its own, as Qt expects. Delivery is synchronous, and results can be checked right
// after the call.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The events go straight to the cell in its own coordinates, without a search for the widget under
// the pointer.
void tap(CollectionViewCell* cell)
{
    const QPoint centre = cell->rect().center();
    sendMouse(cell, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    sendMouse(cell, QEvent::MouseButtonRelease, centre, Qt::NoButton);
}

} // namespace

TEST(CollectionView, PlacesCellsAndHeadersWhereTheLayoutSaysInBothDirections)
{
    for (Qt::Orientation direction : {Qt::Vertical, Qt::Horizontal}) {
        SCOPED_TRACE(direction == Qt::Vertical ? "vertical" : "horizontal");
        const bool vertical = direction == Qt::Vertical;
        auto layout = flow(direction, vertical ? QSizeF(20, 10) : QSizeF(10, 20));
        layout->sectionInset = vertical ? QMarginsF(5, 3, 5, 4) : QMarginsF(3, 5, 4, 5);
        layout->headerReferenceSize = vertical ? QSizeF(0, 8) : QSizeF(8, 0);
        // The extra 7 in width and 9 in height make up for the content inset set next, so 100
        // points remain across the scroll axis in both directions.
        Fixture f(std::move(layout), vertical ? QSize(107, 300) : QSize(300, 109));
        f.view.setContentInset(QMarginsF(7, 9, 0, 0));
        f.source.counts = {5, 1};
        f.view.setDataSource(&f.source);

        // (x, y) of the vertical case; the horizontal one is its mirror.
        const QList<std::pair<IndexPath, QPoint>> cells{{{0, 0}, {5, 11}},  {{0, 1}, {40, 11}}, {{0, 2}, {75, 11}},
                                                        {{0, 3}, {5, 31}},  {{0, 4}, {40, 31}}, {{1, 0}, {5, 56}}};
        // Stops the test on a wrong count. The loop below looks up the expected items only and
        // would not notice a surplus cell.
        ASSERT_EQ(f.view.indexPathsForVisibleItems().size(), cells.size());
        for (const auto& [ip, origin] : cells) {
            CollectionViewCell* cell = f.view.cellForItemAtIndexPath(ip);
            ASSERT_NE(cell, nullptr);
            const QPoint at = vertical ? origin : origin.transposed();
            // The content inset is added after the mirroring: it is 7 from the left and 9 from the
            // top whichever way the view scrolls.
            EXPECT_EQ(cell->geometry(), QRect(at + QPoint(7, 9), vertical ? QSize(20, 10) : QSize(10, 20)))
                << textOf(cell).toStdString();
            EXPECT_EQ(textOf(cell), QStringLiteral("%1.%2").arg(ip.section).arg(ip.item));
        }
        auto* second = f.view.viewport()->findChild<CollectionReusableView*>(QStringLiteral("header 1"));
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(second->isVisible());
        // The second line ends at 31 + 10 = 41 and the bottom inset of 4 follows, so the header of
        // section 1 begins at 45.
        EXPECT_EQ(second->geometry(), vertical ? QRect(7, 9 + 45, 100, 8) : QRect(7 + 45, 9, 8, 100));
    }
}

TEST(CollectionView, OnlyVisibleCellsAreLiveWhileScrolling)
{
    Fixture f(flow(Qt::Vertical));
    f.source.counts = {1000};
    f.view.setDataSource(&f.source);
    // Three items a line, lines 20 apart: 100 points show 5 lines (15 cells).
    EXPECT_EQ(f.view.visibleCells().size(), 15);
    const int maximum = f.view.verticalScrollBar()->maximum();
    // 1000 items need 334 lines, the last of them holding one item. The 10 comes off because no
    // spacing follows the last line, and the 100 is the height of the view.
    EXPECT_EQ(maximum, 334 * 20 - 10 - 100);
    // 7 and 20 share no factor, so the steps pass through all alignments of the view with a line,
    // including those where lines are cut at both edges.
    for (int offset = 0; offset <= maximum; offset += 7) {
        f.view.verticalScrollBar()->setValue(offset);
        const auto live = liveCells(f.view);
        // Equal counts mean that no cell stays visible on screen after the view has let go of it.
        ASSERT_EQ(live.size(), f.view.visibleCells().size()) << offset;
        for (auto* cell : live) {
            const auto ip = f.view.indexPathForCell(cell);
            ASSERT_TRUE(ip.has_value());
            EXPECT_EQ(cell->text, QStringLiteral("0.%1").arg(ip->item));
            EXPECT_TRUE(cell->geometry().intersects(f.view.viewport()->rect()));
        }
    }
    // At most six lines can cross 100 points: at offset 5, the lines at 0 to 10 and 100 to 110
    // both show partly. Six lines of three are 18 cells, enough for the whole run if cells are
    // recycled.
    EXPECT_LE(f.made, 18);
    // Cells out of use stay children of the viewport, so the number of children matches the number
    // made.
    EXPECT_EQ(f.view.viewport()->findChildren<NumberCell*>().size(), f.made);
    // The last offset reached is 6566, a little short of the maximum, yet the final line at 6660
    // is already in view.
    EXPECT_TRUE(f.view.cellForItemAtIndexPath({0, 999}) != nullptr);
    EXPECT_EQ(f.view.cellForItemAtIndexPath({0, 0}), nullptr);
}

TEST(CollectionView, ReloadAfterAShrinkAndRelayoutOnAWidthChange)
{
    Fixture f(flow(Qt::Vertical));
    f.source.counts = {60};
    f.view.setDataSource(&f.source);
    // Scrolling to the end first gives the reload an offset that no longer exists afterwards.
    f.view.scrollToItem({0, 59});
    ASSERT_NE(f.view.cellForItemAtIndexPath({0, 59}), nullptr);

    f.source.counts = {2};
    f.view.reloadData();
    EXPECT_EQ(f.view.verticalScrollBar()->maximum(), 0);
    // The old offset must be pulled back into the new range; otherwise the two remaining items
    // would lie above the view.
    EXPECT_EQ(f.view.contentOffset(), QPointF(0, 0));
    EXPECT_EQ(f.view.indexPathsForVisibleItems(), (QList<IndexPath>{{0, 0}, {0, 1}}));
    EXPECT_EQ(liveCells(f.view).size(), 2);

    // 100 wide: three a line, so item 3 opens the second line; 130 wide: four.
    f.source.counts = {8};
    f.view.reloadData();
    EXPECT_EQ(f.view.cellForItemAtIndexPath({0, 3})->geometry().topLeft(), QPoint(0, 20));
    // No reload follows: the change of width alone has to bring about a new layout.
    f.view.resize(130, 100);
    // Four items of 20 leave 50 points for three gaps, so the fourth ends flush with the right
    // edge at 130 and starts at 110.
    EXPECT_EQ(f.view.cellForItemAtIndexPath({0, 3})->geometry().topLeft(), QPoint(110, 0));
    EXPECT_EQ(f.view.cellForItemAtIndexPath({0, 4})->geometry().topLeft(), QPoint(0, 20));
}

TEST(CollectionView, ScrollsAnItemToTheLeadingEdge)
{
    struct Row {
        const char* name;
        Qt::Orientation direction;
        IndexPath item;
        int offset;
    };
    // Clamping, vertical: 99 items make 33 lines, 33 × 20 − 10 = 650 points, so the offset stops
    // at 550 although item 98 is at 640. Horizontal: 34 columns make 34 × 30 − 10 = 1010 points,
    // so 910 is the limit although item 99 is at 990.
    const Row rows[] = {
        {"vertical", Qt::Vertical, {0, 30}, 200},        // line 10
        {"vertical, clamped at the end", Qt::Vertical, {0, 98}, 550},
        {"horizontal", Qt::Horizontal, {0, 30}, 300},    // column 10, columns 30 apart
        {"horizontal, clamped at the end", Qt::Horizontal, {0, 99}, 910},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const bool vertical = row.direction == Qt::Vertical;
        Fixture f(flow(row.direction, vertical ? QSizeF(20, 10) : QSizeF(20, 20)));
        f.source.counts = {vertical ? 99 : 100};
        f.view.setDataSource(&f.source);
        f.view.scrollToItem(row.item);
        const QPointF expected = vertical ? QPointF(0, row.offset) : QPointF(row.offset, 0);
        EXPECT_EQ(f.view.contentOffset(), expected);
        CollectionViewCell* cell = f.view.cellForItemAtIndexPath(row.item);
        ASSERT_NE(cell, nullptr);
        const QPoint leading = cell->geometry().topLeft();
        // Integer division gives the line of the item. The difference is 0 when the item reaches
        // the edge, and 640 − 550 = 90 or 990 − 910 = 80 in the clamped rows.
        EXPECT_EQ(vertical ? leading.y() : leading.x(),
                  (vertical ? 20 : 30) * (row.item.item / 3) - row.offset);
    }
}

// An upright wheel turn over a strip that only scrolls sideways moves it
// sideways when the strip asks for it; otherwise the turn is the scroll
// area's own (and a strip that cannot move that way leaves it to its holder).
TEST(CollectionView, AnUprightWheelMovesASidewaysStripThatAsksForIt)
{
    struct Row {
        const char* name;
        Qt::Orientation direction;
        bool sideways;
        QPoint turn;
        QPointF offset;
        // Whether the turn was used up. A strip that could not move has to leave the event
        // unaccepted so that the widget holding it can scroll instead.
        bool accepted;
    };
    const Row rows[] = {
        // A notch is three lines of a third of the 100-point view.
        {"sideways strip, turned toward the user", Qt::Horizontal, true, {0, -120}, {99, 0}, true},
        {"sideways strip, turned back at the start", Qt::Horizontal, true, {0, 120}, {0, 0}, false},
        {"sideways strip, a sideways turn", Qt::Horizontal, true, {-120, 0}, {99, 0}, true},
        {"sideways strip not asking", Qt::Horizontal, false, {0, -120}, {0, 0}, false},
        {"upright list asking", Qt::Vertical, true, {0, -120}, {0, 99}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f(flow(row.direction, QSizeF(20, 20)));
        f.source.counts = {100};
        f.view.setDataSource(&f.source);
        f.view.setWheelScrollsSideways(row.sideways);
        // An angle delta of 120 is one notch of an ordinary wheel. The pixel delta stays empty, so
        // the distance has to come from the angle.
        QWheelEvent turn(QPointF(50, 50), f.view.mapToGlobal(QPointF(50, 50)), QPoint(), row.turn, Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        // Goes to the viewport because that is where a scroll area receives its wheel events.
        QApplication::sendEvent(f.view.viewport(), &turn);
        EXPECT_EQ(f.view.contentOffset(), row.offset);
        EXPECT_EQ(turn.isAccepted(), row.accepted);
    }
}

TEST(CollectionView, SelectionAndDisplayCallbacks)
{
    Fixture f(flow(Qt::Vertical));
    f.source.counts = {30};
    f.view.setDataSource(&f.source);
    // Five lines of three are in view, so 15 announcements: the other 15 items must not be
    // announced yet.
    EXPECT_EQ(f.source.displayed.size(), 15);
    EXPECT_EQ(f.source.displayed.first(), (IndexPath{0, 0}));

    tap(f.view.cellForItemAtIndexPath({0, 0}));
    tap(f.view.cellForItemAtIndexPath({0, 4}));
    // With single selection the second tap first gives up the old item and then reports the new
    // one.
    EXPECT_EQ(f.source.events, (QStringList{"select 0", "deselect 0", "select 4"}));
    EXPECT_EQ(f.view.indexPathsForSelectedItems(), (QList<IndexPath>{{0, 4}}));
    EXPECT_FALSE(f.view.cellForItemAtIndexPath({0, 0})->isSelected());
    EXPECT_TRUE(f.view.cellForItemAtIndexPath({0, 4})->isSelected());

    f.source.events.clear();
    // Item 4 stays selected across the switch, which is why tapping it again below takes it out of
    // the selection.
    f.view.setAllowsMultipleSelection(true);
    tap(f.view.cellForItemAtIndexPath({0, 1}));
    tap(f.view.cellForItemAtIndexPath({0, 4}));
    tap(f.view.cellForItemAtIndexPath({0, 2}));
    EXPECT_EQ(f.source.events, (QStringList{"select 1", "deselect 4", "select 2"}));
    EXPECT_EQ(f.view.indexPathsForSelectedItems(), (QList<IndexPath>{{0, 1}, {0, 2}}));

    // A selected item scrolled away and back shows as selected in whatever
    // cell it gets; newly shown items are announced before they appear.
    f.source.displayed.clear();
    // The content is 190 high, so the offset is clamped to 90. That puts items 0 to 4 out of view.
    f.view.scrollToItem({0, 27});
    EXPECT_FALSE(f.source.displayed.isEmpty());
    EXPECT_TRUE(f.source.displayed.contains(IndexPath{0, 27}));
    // Cleared again so that the next check sees the way back alone.
    f.source.displayed.clear();
    f.view.scrollToItem({0, 0});
    EXPECT_TRUE(f.source.displayed.contains(IndexPath{0, 1}));
    // The selection belongs to the index path, not to the widget, so whichever cell now shows item
    // 1 must be marked, while the one for item 4 must not carry a mark over.
    EXPECT_TRUE(f.view.cellForItemAtIndexPath({0, 1})->isSelected());
    EXPECT_FALSE(f.view.cellForItemAtIndexPath({0, 4})->isSelected());

    // A press outside any item selects nothing; a disabled view ignores taps.
    f.source.events.clear();
    // x = 25 lies in the gap between the first item, which ends at 20, and the second, which
    // starts at 40.
    sendMouse(f.view.viewport(), QEvent::MouseButtonPress, QPoint(25, 5), Qt::LeftButton);
    sendMouse(f.view.viewport(), QEvent::MouseButtonRelease, QPoint(25, 5), Qt::NoButton);
    f.view.setAllowsSelection(false);
    tap(f.view.cellForItemAtIndexPath({0, 5}));
    EXPECT_TRUE(f.source.events.isEmpty());
    // Items 1 and 2 were still selected after the multiple-selection steps. They are gone now, and
    // the empty event list shows that no deselect callback was sent for them.
    EXPECT_TRUE(f.view.indexPathsForSelectedItems().isEmpty());
}

TEST(CollectionView, DragCarriesTheTextOfThePressedItem)
{
    Fixture f(flow(Qt::Vertical));
    f.source.counts = {2, 3};
    f.view.setDataSource(&f.source);
    auto drag = [&](IndexPath ip) {
        CollectionViewCell* cell = f.view.cellForItemAtIndexPath(ip);
        const QPoint start = cell->rect().center();
        // Two points past the platform's drag distance, so the test holds whatever that setting
        // is.
        const QPoint far = start + QPoint(QApplication::startDragDistance() + 2, 0);
        sendMouse(cell, QEvent::MouseButtonPress, start, Qt::LeftButton);
        // One point is too little to count as a drag; the press has to stay undecided here.
        sendMouse(cell, QEvent::MouseMove, start + QPoint(1, 0), Qt::LeftButton);
        sendMouse(cell, QEvent::MouseMove, far, Qt::LeftButton);
        // A further move after the drag has started must not start a second one, hence the single
        // entry expected below.
        sendMouse(cell, QEvent::MouseMove, far + QPoint(5, 0), Qt::LeftButton);
        sendMouse(cell, QEvent::MouseButtonRelease, far, Qt::NoButton);
    };
    drag({1, 2});
    EXPECT_EQ(f.view.dragTexts, QStringList{"item 1.2"});
    // A drag is no tap.
    EXPECT_TRUE(f.source.events.isEmpty());
    // From here on the source returns no text, so the same gesture must not reach execDrag and the
    // recorded list stays as it was.
    f.source.dragPrefix.clear();
    drag({0, 1});
    EXPECT_EQ(f.view.dragTexts, QStringList{"item 1.2"});
    EXPECT_TRUE(f.source.events.isEmpty());
}

namespace {

// The width follows the text in the current font, so it varies between machines. The test below
// therefore compares with sizeHint instead of fixed numbers.
class Chip : public CollectionViewCell {
public:
    QString text;
    QSize sizeHint() const override { return QSize(fontMetrics().horizontalAdvance(text) + 16, 30); }
};

// Leaves numberOfSections to the base class and serves a single list. Chosen records the texts in
// the order of the taps.
class Ideas : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    QStringList ideas;
    QStringList chosen;
    int numberOfItemsInSection(CollectionView*, int) override { return int(ideas.size()); }
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* view, IndexPath ip) override
    {
        // The cast relies on the factory that the test installs before it builds the cloud.
        auto* chip = static_cast<Chip*>(view->dequeueReusableCell(TagCloudCollectionView::cellReuseIdentifier, ip));
        chip->text = ideas[ip.item];
        return chip;
    }
    QString dragTextForItem(CollectionView*, IndexPath ip) override { return ideas[ip.item]; }
    void didSelectItemAtIndexPath(CollectionView*, IndexPath ip) override { chosen.append(ideas[ip.item]); }
};

} // namespace

TEST(TagCloudCollectionView, ChipsWrapIntoLinesPackedFromTheLeft)
{
    // The factory is static, so it has to be there before the cloud is constructed.
    TagCloudCollectionView::setCellFactory([] { return new Chip; });
    QWidget window;
    window.resize(400, 500);
    window.show();
    TagCloudCollectionView cloud;
    // Reset right away so that the static factory does not leak into other tests. The cloud
    // already built goes on making Chip cells.
    TagCloudCollectionView::setCellFactory({});
    cloud.setParent(&window);
    EXPECT_EQ(cloud.flowLayout()->minimumInteritemSpacing, 4);
    EXPECT_FALSE(cloud.allowsMultipleSelection());

    Ideas ideas;
    ideas.ideas = {"misty harbour at dawn", "neon", "a lighthouse", "storm", "paper boats on a pond", "fog"};
    cloud.setDelegate(&ideas);
    cloud.resize(260, 400);
    cloud.show();
    // Comes last, when the delegate and the final width are set, so the first layout already wraps
    // at 260.
    cloud.setDataSource(&ideas);

    const auto cells = cloud.visibleCells();
    ASSERT_EQ(cells.size(), ideas.ideas.size());
    // No line has a top of -1, so the first chip always counts as the start of a line.
    int lineTop = -1, left = 10, lines = 0;
    for (int i = 0; i < ideas.ideas.size(); ++i) {
        auto* chip = static_cast<Chip*>(cloud.cellForItemAtIndexPath({0, i}));
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->text, ideas.ideas[i]);
        const QRect frame = chip->geometry();
        EXPECT_EQ(frame.size(), chip->sizeHint());
        // A new top means that the line has wrapped: the expected left edge returns to the inset
        // of 10.
        if (frame.top() != lineTop) {
            lineTop = frame.top();
            left = 10;
            ++lines;
        }
        EXPECT_EQ(frame.left(), left) << i;
        // QRect::right() is left + width − 1, the last column of pixels inside the frame.
        EXPECT_LE(frame.right(), 260 - 10);
        // The next chip must follow at exactly the minimum spacing of 4. A line still spread by
        // the flow layout would fail here.
        left += frame.width() + 4;
    }
    // If all chips fitted on one line, the checks on wrapping above would have proved nothing.
    EXPECT_GE(lines, 2);

    tap(cloud.cellForItemAtIndexPath({0, 3}));
    tap(cloud.cellForItemAtIndexPath({0, 1}));
    EXPECT_EQ(ideas.chosen, (QStringList{"storm", "neon"}));
    // Chosen keeps both taps, but single selection leaves the last one alone.
    EXPECT_EQ(cloud.indexPathsForSelectedItems(), (QList<IndexPath>{{0, 1}}));
}

namespace {

// The item count and the photo heights come from the same list, so they cannot disagree. Indexing
// with [] requires that the layout asks for existing items only.
class Gallery : public CollectionViewDataSource, public PinterestLayoutDelegate {
public:
    QList<double> heights;
    int numberOfItemsInSection(CollectionView*, int) override { return int(heights.size()); }
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* view, IndexPath ip) override
    {
        return view->dequeueReusableCell(QStringLiteral("photo"), ip);
    }
    double heightForPhoto(CollectionView*, IndexPath ip) override { return heights[ip.item]; }
};

} // namespace

TEST(PinterestLayout, GalleryReloadWithFewerPhotosShrinksTheScrolledContent)
{
    platform::ui::ScopedIdiomOverride phone(platform::ui::DeviceIdiom::phone);
    auto owned = std::make_unique<PinterestLayout>();
    // Kept because ownership moves into the view below. The pointer is good as long as the view
    // lives.
    PinterestLayout* layout = owned.get();
    Gallery gallery;
    gallery.heights = {100, 50, 70, 20, 300, 300};
    layout->delegate = &gallery;
    QWidget window;
    window.resize(400, 400);
    window.show();
    CollectionView view(std::move(owned), &window);
    // Can be set only now, since the view needs the layout for its own construction.
    layout->collectionView = &view;
    view.setFrameShape(QFrame::NoFrame);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.registerCell(QStringLiteral("photo"), [] { return new CollectionViewCell; });
    view.resize(300, 200);
    view.show();
    view.setDataSource(&gallery);
    // Column 0 holds 112 + 82 + 312 = 506 and column 1 holds 62 + 32 + 312 = 406. The taller one
    // less the 200 points of the view is the scroll range.
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 506 - 200);
    EXPECT_EQ(view.cellForItemAtIndexPath({0, 1})->geometry(), QRect(156, 6, 138, 50));

    // The gallery's reload: fewer photos, the cache emptied, a new layout pass.
    gallery.heights = {100, 50, 70, 20};
    // Has to come before the reload: preparing with a filled cache would keep the six old frames
    // and the height of 506.
    layout->clearCache();
    view.reloadData();
    // Four photos give a height of 194, which fits in 200, so nothing is left to scroll.
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.indexPathsForVisibleItems().size(), 4);
}
