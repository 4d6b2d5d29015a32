// The style picker: which remix styles it shows and in how many columns per
// idiom, the click that writes the shared style and closes the picker 0.3 s
// later, exactly one dismissal however quickly the user clicks, and the demo
// styles cell.
#include "ai/image/ImageStylesCell.h"
#include "ai/image/ImageStylesView.h"
#include "ai/image/ImageStylesViewHost.h"
#include "ai/image/StyleDemoCell.h"
#include "ai/video/ModelManager.h"
#include "catalogue/KestruneData.h"
#include "catalogue/StyleType.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/Presenter.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

using platform::ui::DeviceIdiom;
using platform::ui::Presenter;

namespace {

// Builds a catalogue row from the three fields set here. A row given no icon keeps an empty icon
// path, which is enough for tests that look at IDs alone.
RemixStyleType style(qint64 styleID, const QString& name, const QString& icon = {})
{
    RemixStyleType t;
    t.styleID = styleID;
    t.name = name;
    t.iconPath = icon;
    return t;
}

// IDs run from 0 to rows - 1, so a row's ID is its place in the list. The picker leaves out the
// first row, so cell n carries style n + 1: ten rows give nine cells, and cells[4] is style 5. The
// index arithmetic of the click tests rests on this.
QList<RemixStyleType> catalogue(int rows)
{
    QList<RemixStyleType> list;
    for (int i = 0; i < rows; ++i)
        list << style(i, QStringLiteral("Style %1").arg(i), QStringLiteral("remix_watercolor_icon.png"));
    return list;
}

class ImageStylesTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        // Both shared objects start afresh so that no choice from an earlier test carries over.
        // The catalogue is set after the reset, which would otherwise discard it.
        ModelManager::resetShared();
        KestruneData::resetShared();
        KestruneData::shared().remixStyleTypes = catalogue(10);
        remix = std::make_unique<QWidget>();
        // Larger than the 1500 x 1200 sheets presented over it.
        remix->resize(1600, 1300);
        remix->show();
    }
    void TearDown() override
    {
        // The widgets go first, then the steps still waiting on the virtual clock run, such as a
        // close that a click scheduled. The shared objects are reset last, so no leftover step of
        // this test reaches the models of the next one.
        remix.reset();
        clock().runAll();
        ModelManager::resetShared();
        KestruneData::resetShared();
    }

    // The picker presented over a screen that is itself presented, as the
    // Remix screen presents it.
    ImageStylesViewHost* presentPicker()
    {
        // The same options serve both presentations. Without animation the screens do not need
        // clock time to appear, so the tests can measure the 0.3 s delay from the click alone.
        platform::ui::PresentationOptions sheet;
        sheet.preferredContentSize = QSize(1500, 1200);
        sheet.animated = false;
        underneath = new QWidget;
        Presenter::present(underneath, remix.get(), sheet);
        auto* host = new ImageStylesViewHost;
        Presenter::present(host, underneath, sheet);
        // Runs what is already due without moving the time forward. The returned pointer is not
        // guarded: a test that uses it after the picker has closed has to watch it with a
        // QPointer.
        clock().runPending();
        return host;
    }

    // Clicks halfway across the cell, ten pixels below its top edge. The press and release are
    // delivered before the call returns, so the new choice can be checked at once.
    static void click(ImageStylesCell* cell)
    {
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(cell->width() / 2, 10));
    }

    // The root of the presented screens, owned by the fixture. TearDown releases it explicitly, to
    // have it gone before the clock is run.
    std::unique_ptr<QWidget> remix;
    // Becomes null if the screen is deleted, so the tests check it before asking whether it is
    // still presented. A second dismissal that closed this screen as well would show up here.
    QPointer<QWidget> underneath;
};

TEST_F(ImageStylesTest, ShowsEveryStyleButTheFirstInCatalogueOrder)
{
    struct Row {
        const char* name;
        QList<RemixStyleType> rows;
        QList<int> shown;
    };
    // The IDs 7 and 3 are deliberately out of numeric order: the expected {7, 3} holds for
    // catalogue order and would fail for a view that sorted by ID. A catalogue of one row leaves
    // nothing to show, just like an empty one.
    const QList<Row> table = {
        {"empty catalogue", {}, {}},
        {"one row", {style(0, "Original")}, {}},
        {"three rows", {style(0, "Original"), style(7, "Low Poly"), style(3, "Pencil")}, {7, 3}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // Set before the view is made, because the cells are read straight after construction.
        KestruneData::shared().remixStyleTypes = row.rows;
        ImageStylesView view({});
        view.resize(800, 600);
        QList<int> ids;
        for (const ImageStylesCell* cell : view.cells())
            ids << cell->styleID();
        EXPECT_EQ(ids, row.shown);
    }
}

TEST_F(ImageStylesTest, ColumnsAndPicturePaddingFollowTheIdiom)
{
    struct Row {
        DeviceIdiom idiom;
        int columns;
        double padding;
    };
    // Pad and mac share one layout; the phone has half the columns and a much narrower padding.
    const Row table[] = {{DeviceIdiom::pad, 4, 12}, {DeviceIdiom::mac, 4, 12}, {DeviceIdiom::phone, 2, 2}};
    for (const Row& row : table) {
        SCOPED_TRACE(int(row.idiom));
        // Declared before the view so that the idiom is in force while the view is built and laid
        // out, and is lifted only after the view is destroyed at the end of the round.
        platform::ui::ScopedIdiomOverride idiom(row.idiom);
        ImageStylesView view({});
        view.resize(1500, 1200);
        view.show();
        EXPECT_EQ(view.columns, row.columns);
        // Fatal on a mismatch, because the checks below index the cells up to row.columns, which
        // is 4 at most.
        ASSERT_EQ(view.cells().size(), 9);
        // Cells of one column share a left edge, so the number of different edges is the number of
        // columns. Nine cells in four columns lie as 4 + 4 + 1, yet give four edges.
        QSet<int> lefts;
        for (const ImageStylesCell* cell : view.cells()) {
            lefts << cell->x();
            EXPECT_EQ(cell->horizontalPadding(), row.padding);
            EXPECT_LE(cell->pictureRect().height(), ImageStylesCell::maximumPictureHeight);
        }
        EXPECT_EQ(lefts.size(), row.columns);
        // The first row lies side by side, the next one starts below it.
        EXPECT_EQ(view.cells()[0]->y(), view.cells()[row.columns - 1]->y());
        // QRect::bottom() is the last pixel row inside the cell, so a strictly greater y means
        // that the two rows do not overlap.
        EXPECT_GT(view.cells()[row.columns]->y(), view.cells()[0]->geometry().bottom());
        EXPECT_EQ(view.cells()[row.columns]->x(), view.cells()[0]->x());
        // The space above the first row is kept free for the header.
        EXPECT_GE(view.cells()[0]->y(), ImageStylesView::headerRoom);
    }
}

TEST_F(ImageStylesTest, AClickChoosesTheStyleAndClosesThePickerAfterThreeTenths)
{
    // Style 2 belongs to cells[1], so the picker has to open with that cell marked.
    ModelManager::shared().setStyleID(2);
    ImageStylesViewHost* host = presentPicker();
    // The host may be deleted once it is dismissed. The guard lets the check after the delay
    // accept either outcome, deleted or merely no longer presented.
    QPointer<ImageStylesViewHost> alive(host);
    platform::ui::PresentationRecorder recorder;
    const QList<ImageStylesCell*> cells = host->stylesView()->cells();
    ASSERT_EQ(cells.size(), 9);
    EXPECT_TRUE(cells[1]->isChosen());

    click(cells[4]);
    EXPECT_EQ(ModelManager::shared().styleID(), 5);
    // Compares every cell, so the check also fails if the earlier choice, cells[1], stays marked
    // beside the new one.
    for (const ImageStylesCell* cell : cells)
        EXPECT_EQ(cell->isChosen(), cell == cells[4]) << cell->styleID();

    // The two steps stand on either side of the 0.3 s delay: at 0.29 s the picker is still up, and
    // at 0.31 s its close is due. Running the rest of the clock then completes whatever the
    // dismissal has scheduled.
    clock().advance(0.29);
    EXPECT_TRUE(Presenter::isPresented(host));
    clock().advance(0.02);
    clock().runAll();
    EXPECT_TRUE(alive.isNull() || !Presenter::isPresented(alive));
    ASSERT_EQ(recorder.dismissals.size(), 1);
    EXPECT_EQ(recorder.dismissals[0].className, QStringLiteral("ImageStylesViewHost"));
    EXPECT_TRUE(underneath && Presenter::isPresented(underneath));
    EXPECT_EQ(ModelManager::shared().styleID(), 5);
}

TEST_F(ImageStylesTest, TwoQuickClicksLeaveTheSecondStyleAndCloseOnlyThePicker)
{
    ImageStylesViewHost* host = presentPicker();
    platform::ui::PresentationRecorder recorder;
    const QList<ImageStylesCell*> cells = host->stylesView()->cells();
    click(cells[0]);
    // The second click falls inside the delay of the first. If each click closed something on its
    // own, closes would come at 0.3 s and 0.4 s, and the later one could take the screen
    // underneath with it.
    clock().advance(0.1);
    click(cells[6]);
    EXPECT_TRUE(cells[6]->isChosen());
    EXPECT_FALSE(cells[0]->isChosen());
    clock().runAll();
    // cells[6] is style 7: the later click wins although the first one started the delay.
    EXPECT_EQ(ModelManager::shared().styleID(), 7);
    EXPECT_EQ(recorder.dismissals.size(), 1);
    EXPECT_TRUE(underneath && Presenter::isPresented(underneath));
}

TEST_F(ImageStylesTest, ClickingTheChosenStyleKeepsItAndStillCloses)
{
    ModelManager::shared().setStyleID(3);
    ImageStylesViewHost* host = presentPicker();
    platform::ui::PresentationRecorder recorder;
    // Style 3 sits in the third cell. Clicking it again must neither clear the mark nor be
    // ignored, since the picker still has to close.
    ImageStylesCell* chosen = host->stylesView()->cells()[2];
    ASSERT_TRUE(chosen->isChosen());
    click(chosen);
    EXPECT_TRUE(chosen->isChosen());
    clock().advance(0.31);
    clock().runAll();
    EXPECT_EQ(ModelManager::shared().styleID(), 3);
    EXPECT_EQ(recorder.dismissals.size(), 1);
}

TEST_F(ImageStylesTest, TheCloseButtonAndAPendingClickCloseOnce)
{
    ImageStylesViewHost* host = presentPicker();
    platform::ui::PresentationRecorder recorder;
    click(host->stylesView()->cells()[1]);
    // Pressed while the close scheduled by the cell click is still waiting. When the clock then
    // runs, that waiting close must not count as a second dismissal, and the style chosen by the
    // click (2) stays.
    QTest::mouseClick(host->stylesView()->closeButton(), Qt::LeftButton);
    clock().runAll();
    EXPECT_EQ(recorder.dismissals.size(), 1);
    EXPECT_TRUE(underneath && Presenter::isPresented(underneath));
    EXPECT_EQ(ModelManager::shared().styleID(), 2);
}

TEST_F(ImageStylesTest, TheStyleDemoCellShowsTheStyle)
{
    KestruneData::shared().loadStyleTypes();
    const QList<StyleType>& styles = KestruneData::shared().styleTypes;
    // The second style is used below, so the list needs at least two entries.
    ASSERT_GT(styles.size(), 1);
    // A reference into the shared list, so the list must not be reloaded while the loop runs.
    const StyleType& shown = styles[1];
    struct Row {
        DeviceIdiom idiom;
        int imageHeight;
    };
    for (const Row& row : {Row{DeviceIdiom::pad, 180}, Row{DeviceIdiom::phone, 150}}) {
        platform::ui::ScopedIdiomOverride idiom(row.idiom);
        StyleDemoCell cell(QRect(0, 0, 240, 300));
        cell.configure(shown);
        EXPECT_EQ(cell.name->text(), shown.name);
        EXPECT_EQ(cell.locationLabel->text(), shown.description);
        EXPECT_FALSE(cell.picture().isNull());
        EXPECT_EQ(cell.picture(), platform::Resources::shared().image(shown.imagePath));
        // The picture spans the whole 240 pixels of the cell's width; only its height depends on
        // the idiom.
        EXPECT_EQ(cell.profileImageView->geometry(), QRect(0, 0, 240, row.imageHeight));
        EXPECT_EQ(cell.name->x(), StyleDemoCell::inset);
        EXPECT_EQ(cell.name->width(), 240 - 2 * StyleDemoCell::inset);
        // The name starts 8 pixels under the picture: at 188 on the pad and at 158 on the phone.
        EXPECT_EQ(cell.name->y(), row.imageHeight + 8);
        // bottom() is the last pixel row of the name, so + 1 gives the first free row and + 4 the
        // gap.
        EXPECT_EQ(cell.locationLabel->y(), cell.name->geometry().bottom() + 1 + 4);
    }
}

} // namespace
