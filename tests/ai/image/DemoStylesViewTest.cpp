// The demo styles grid offscreen: one card per style of the catalogue, in
// order, each showing its style; four columns at the popup size; close
// dismisses it.

#include "ai/image/DemoStylesView.h"
#include "ai/image/StyleDemoCell.h"
#include "catalogue/KestruneData.h"
#include "platform/Services.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/Presenter.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Compares a laid-out styles grid with the shared catalogue: the test loads the styles, presents
// the view over a window of the size it asks for, then checks the visible cards against the list.
// The shared data is reset before and after, so styles loaded here don't reach another test.
class DemoStylesViewTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        KestruneData::resetShared();
        window = std::make_unique<QWidget>();
        window->resize(1500, 1200);
        window->show();
    }
    void TearDown() override
    {
        // The window goes first, so steps still on the clock run without it; the shared data is
        // reset once they are done.
        window.reset();
        clock().runAll();
        KestruneData::resetShared();
    }

    platform::ui::PresentationRecorder recorder{true};
    // itemSize takes the current idiom, so the card width expected below depends on this override.
    platform::ui::ScopedIdiomOverride idiom{platform::ui::DeviceIdiom::pad};
    std::unique_ptr<QWidget> window;
};

TEST_F(DemoStylesViewTest, OneCardPerCatalogueStyleShowingThatStyle)
{
    KestruneData::shared().loadStyleTypes();
    const QList<StyleType> styles = KestruneData::shared().styleTypes;
    ASSERT_GT(styles.size(), 4);

    auto* view = new DemoStylesView;
    view->hideButtons = true;
    platform::ui::PresentationOptions options;
    options.preferredContentSize = QSize(1500, 1200);
    options.animated = false;
    platform::ui::Presenter::present(view, window.get(), options);
    clock().runPending();
    view->collectionView->layoutIfNeeded();

    ASSERT_EQ(view->profiles.size(), styles.size());
    EXPECT_EQ(view->collectionView->numberOfItemsInSection(0), styles.size());
    const QList<CollectionViewCell*> cells = view->collectionView->visibleCells();
    ASSERT_GE(cells.size(), 4) << "a first row of four";
    for (CollectionViewCell* cell : cells) {
        auto* card = dynamic_cast<StyleDemoCell*>(cell);
        ASSERT_TRUE(card);
        // The style is found by the card's index path, so the order of visibleCells doesn't
        // matter.
        const std::optional<IndexPath> at = view->collectionView->indexPathForCell(card);
        ASSERT_TRUE(at.has_value());
        const StyleType& style = styles[at->item];
        SCOPED_TRACE(style.name.toStdString());
        EXPECT_EQ(card->name->text(), style.name);
        EXPECT_EQ(card->locationLabel->text(), style.description);
        EXPECT_EQ(card->picture().size(), platform::Resources::shared().image(style.imagePath).size());
        // Two missing pictures would have equal sizes, so the size check alone isn't enough.
        EXPECT_FALSE(card->picture().isNull());
    }
    // Four cards side by side in the first row.
    QList<int> firstRow;
    for (CollectionViewCell* cell : cells)
        if (view->collectionView->indexPathForCell(cell)->item < 4)
            firstRow << cell->x();
    std::sort(firstRow.begin(), firstRow.end());
    ASSERT_EQ(firstRow.size(), 4);
    EXPECT_EQ(cells.first()->width(), int(DemoStylesView::itemSize(view->width(), platform::ui::currentIdiom()).width()));
    // With only three columns, item 3 would wrap to the x of item 0, the two smallest values would
    // be equal and this would fail.
    EXPECT_LT(firstRow[0] + cells.first()->width(), firstRow[1]);

    QTest::mouseClick(view->closeButton, Qt::LeftButton);
    clock().runPending();
    ASSERT_EQ(recorder.dismissals.size(), 1);
    EXPECT_EQ(recorder.dismissals[0].className, QStringLiteral("DemoStylesView"));
}

} // namespace
