// The project cell in a real collection view, as the projects browser uses
// it: the date line hanging below the cell's slot is drawn there while a
// click on it selects nothing; the selection border lies around the slot;
// the options button stays hidden and reports the cell's row only to a
// delegate; a reused cell follows a new slot.
#include "browse/home/ProjectCell.h"
#include "browse/home/ProjectCellDelegate.h"
#include "browse/home/ProjectCellThumbnailView.h"
#include "storage/PDLEntry.h"
#include "storage/PDLMetadata.h"
#include "support/ImageProbes.h"
#include "support/TestEnvironment.h"
#include "widgets/controls/CollectionView.h"
#include "widgets/controls/CollectionViewFlowLayout.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

constexpr int kSide = 180;
constexpr int kSpacing = 16;

std::shared_ptr<PDLEntry> row(int k)
{
    QImage thumbnail(120, 80, QImage::Format_RGB32);
    thumbnail.fill(QColor(20, 40, 160));
    return std::make_shared<PDLEntry>(QStringLiteral("/nowhere/p%1.vlm").arg(k),
                                      std::make_shared<PDLMetadata>(thumbnail, QString()), 0, std::nullopt);
}

// Pixels in `area` of `image` whose every channel is above `level`.
int lightPixels(const QImage& image, const QRect& area, int level = 150)
{
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            count += qRed(p) > level && qGreen(p) > level && qBlue(p) > level;
        }
    return count;
}

class RecordingCellDelegate : public ProjectCellDelegate {
public:
    void onProjectOptions(const std::shared_ptr<PDLEntry>& entry) override { reported.append(entry); }
    QList<std::shared_ptr<PDLEntry>> reported;
};

// A grid of project cells configured the way the projects browser does it.
class Grid : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    explicit Grid(int count)
    {
        for (int k = 0; k < count; ++k)
            rows.append(row(k));
        auto layout = std::make_unique<CollectionViewFlowLayout>();
        layout->itemSize = QSizeF(kSide, kSide);
        layout->minimumInteritemSpacing = kSpacing;
        layout->minimumLineSpacing = kSpacing;
        layout->sectionInset = QMarginsF(kSpacing, kSpacing, kSpacing, kSpacing);
        flow = layout.get();
        view = std::make_unique<CollectionView>(std::move(layout));
        view->setAllowsMultipleSelection(true);
        QPalette palette = view->viewport()->palette();
        palette.setColor(QPalette::Window, Qt::black);
        palette.setColor(QPalette::Base, Qt::black);
        view->viewport()->setPalette(palette);
        view->viewport()->setAutoFillBackground(true);
        view->registerCell(QString::fromLatin1(ProjectCell::reuseIdentifier), [] { return new ProjectCell; });
        view->setDelegate(this);
        view->resize(3 * kSide + 4 * kSpacing, 2 * kSide + 3 * kSpacing + 40);
        view->show();
        view->setDataSource(this);
    }

    int numberOfItemsInSection(CollectionView*, int) override { return int(rows.size()); }
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath) override
    {
        auto* cell = static_cast<ProjectCell*>(
            collectionView->dequeueReusableCell(QString::fromLatin1(ProjectCell::reuseIdentifier), indexPath));
        const auto& entry = rows[indexPath.item];
        cell->thumbnailImageView->setImage(entry->metadata->thumbnail);
        cell->titleLabel->setText(QStringLiteral("Dec 17, 2026"));
        cell->entry = entry;
        cell->delegate = &cellDelegate;
        cell->placeThumbnail(int(flow->itemSize.width()));
        cell->showSelectionBorder(entry->isSelected);
        return cell;
    }
    void didSelectItemAtIndexPath(CollectionView*, IndexPath indexPath) override { selected.append(indexPath.item); }

    ProjectCell* cell(int item) const
    {
        return static_cast<ProjectCell*>(view->cellForItemAtIndexPath(IndexPath{0, item}));
    }
    // The slot of an item in viewport coordinates.
    QRect slot(int item) const
    {
        return flow->layoutAttributesForItemAtIndexPath(IndexPath{0, item})->frame.toRect().translated(
            -view->contentOffset().toPoint());
    }
    // Clicks the viewport at `point` the way a user does: on whatever widget lies there.
    void clickAt(QPoint point) const
    {
        QWidget* target = view->viewport()->childAt(point);
        if (!target)
            target = view->viewport();
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(view->viewport(), point));
    }

    QList<std::shared_ptr<PDLEntry>> rows;
    RecordingCellDelegate cellDelegate;
    CollectionViewFlowLayout* flow = nullptr;
    std::unique_ptr<CollectionView> view;
    QList<int> selected;
};

class ProjectCellTest : public testing_support::ServicesTest {};

TEST_F(ProjectCellTest, DateLineHangsBelowTheSlotButClicksThereSelectNothing)
{
    Grid grid(4);
    ProjectCell* cell = grid.cell(0);
    ASSERT_NE(cell, nullptr);
    const QRect slot = grid.slot(0);
    EXPECT_EQ(cell->geometry(), QRect(slot.topLeft(), QSize(kSide, kSide + ProjectCell::labelOverhang)));
    EXPECT_EQ(cell->slotRect(), QRect(0, 0, kSide, kSide));
    EXPECT_EQ(cell->titleLabel->geometry(), QRect(0, kSide - 20, kSide, 30));
    EXPECT_EQ(cell->thumbnailImageView->geometry(), QRect(0, 0, kSide, kSide));

    // Nothing of the line is clipped at the slot's edge.
    EXPECT_EQ(cell->titleLabel->visibleRegion().boundingRect(), QRect(0, 0, kSide, 30));
    // Text at the foot of the line is drawn under the slot, on the right.
    cell->titleLabel->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    const QImage shot = grid.view->viewport()->grab().toImage();
    const QRect below(slot.left() + kSide / 2, slot.bottom() + 1, kSide / 2, ProjectCell::labelOverhang);
    // (Small text on black: any clearly grey pixel is text.)
    EXPECT_GT(lightPixels(shot, below, 60), 5);
    EXPECT_EQ(lightPixels(shot, below.translated(-kSide / 2, 0), 60), 0);

    grid.clickAt(QPoint(slot.center().x(), slot.bottom() + 5));
    EXPECT_TRUE(grid.selected.isEmpty());
    grid.clickAt(slot.center());
    EXPECT_EQ(grid.selected, QList<int>{0});
}

TEST_F(ProjectCellTest, SelectionBorderSurroundsTheSlotOnly)
{
    Grid grid(4);
    grid.rows[1]->isSelected = true;
    grid.view->reloadData();
    const QRect marked = grid.slot(1);
    const QRect plain = grid.slot(0);
    const QImage shot = grid.view->viewport()->grab().toImage();

    // Inside the 8-point border on the left and bottom edges of the slot,
    // away from the rounded corners.
    const QRect markedLeft(marked.left() + 1, marked.center().y() - 10, 5, 20);
    const QRect markedBottom(marked.left() + 20, marked.bottom() - 6, 40, 5);
    EXPECT_EQ(lightPixels(shot, markedLeft), markedLeft.width() * markedLeft.height());
    EXPECT_EQ(lightPixels(shot, markedBottom), markedBottom.width() * markedBottom.height());
    // Not in the overhang under the slot (the date is on the right).
    EXPECT_EQ(lightPixels(shot, QRect(marked.left() + 1, marked.bottom() + 2, 40, 7)), 0);
    // The unmarked cell has none.
    EXPECT_EQ(lightPixels(shot, QRect(plain.left() + 1, plain.center().y() - 10, 5, 20)), 0);

    ViewHelpers::Layer* layer = ViewHelpers::layer(grid.cell(1));
    EXPECT_EQ(layer->cornerRadius(), 6);
    EXPECT_EQ(layer->borderWidth(), 8);
    EXPECT_EQ(layer->borderColor(), QColor(Qt::white));
    grid.cell(1)->showSelectionBorder(false);
    EXPECT_EQ(layer->borderWidth(), 0);
    EXPECT_EQ(layer->borderColor()->alpha(), 0);
    EXPECT_EQ(lightPixels(grid.view->viewport()->grab().toImage(), markedLeft), 0);
}

TEST_F(ProjectCellTest, AReusedCellFollowsItsNewSlot)
{
    Grid grid(4);
    grid.flow->itemSize = QSizeF(120, 120);
    grid.view->reloadData();
    ProjectCell* cell = grid.cell(2);
    ASSERT_NE(cell, nullptr);
    const QRect slot = grid.slot(2);
    EXPECT_EQ(cell->geometry(), QRect(slot.topLeft(), QSize(120, 120 + ProjectCell::labelOverhang)));
    EXPECT_EQ(cell->titleLabel->geometry(), QRect(0, 100, 120, 30));
    EXPECT_EQ(cell->thumbnailImageView->geometry(), QRect(0, 0, 120, 120));
    EXPECT_EQ(ViewHelpers::layer(cell)->geometry(), QRect(0, 0, 120, 120));

    // A thumbnail smaller than the slot is centred on it.
    cell->placeThumbnail(80);
    EXPECT_EQ(cell->thumbnailImageView->geometry(), QRect(20, 20, 80, 80));
}

TEST_F(ProjectCellTest, AFreshCellIsEmptyAndItsOptionsButtonIsNeverShown)
{
    QWidget host;
    auto* cell = new ProjectCell(QRect(0, 0, 200, 150), &host);
    host.resize(400, 400);
    host.show();
    EXPECT_TRUE(cell->thumbnailImageView->image().isNull());
    EXPECT_TRUE(cell->titleLabel->text().isEmpty());
    EXPECT_EQ(cell->titleLabel->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(cell->cellSize, 180);
    EXPECT_EQ(cell->thumbnailImageView->size(), QSize(180, 180));
    EXPECT_EQ(cell->titleLabel->geometry(), QRect(0, 130, 200, 30));

    ASSERT_TRUE(cell->options);
    EXPECT_EQ(cell->options->geometry(), QRect(160, 110, 30, 30));
    EXPECT_EQ(cell->options->parent(), nullptr);
    EXPECT_FALSE(cell->options->isVisible());
    EXPECT_FALSE(cell->showToolsIcon.isNull());
    EXPECT_FALSE(cell->showToolsIcon_p.isNull());
    // Clicking the button reaches no one: the cell attaches no action to it.
    RecordingCellDelegate delegate;
    cell->delegate = &delegate;
    cell->options->click();
    EXPECT_TRUE(delegate.reported.isEmpty());
}

TEST_F(ProjectCellTest, OptionsActionReportsTheRowOnlyToADelegate)
{
    struct Case {
        const char* name;
        bool withDelegate;
        int reports;
    };
    const Case cases[] = {{"with a delegate", true, 1}, {"without one", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectCell cell;
        RecordingCellDelegate delegate;
        cell.entry = row(7);
        if (c.withDelegate)
            cell.delegate = &delegate;
        cell.onProjectOptions();
        ASSERT_EQ(delegate.reported.size(), c.reports);
        if (c.reports) {
            EXPECT_EQ(delegate.reported.first(), cell.entry);
        }
    }
}

} // namespace
