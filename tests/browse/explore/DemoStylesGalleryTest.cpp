// The style demo gallery at its two sizes, presented as the prompt-to-image
// screen presents it: four cards of 355 × 310 a row in a 1500-point sheet on
// the tablet, two of 171 × 280 on a 390-point phone, the first row below the
// bar; near-black cards; a click on a card does nothing and only close
// leaves; an empty catalogue gives an empty grid.
#include "ai/image/StyleDemoCell.h"
#include "ai/image/DemoStylesView.h"
#include "catalogue/KestruneData.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/Presenter.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using platform::ui::DeviceIdiom;
using platform::ui::Presenter;

namespace {

TEST(DemoStylesSizeTest, CardSizesAndInsetByIdiom)
{
    struct Row {
        double width;
        DeviceIdiom idiom;
        QSizeF size;
        double top;
    };
    // Cards and 16-point gaps fill the width: 4 * 355 + 5 * 16 = 1500, 4 * 185 + 5 * 16 = 820 and
    // 2 * 171 + 3 * 16 = 390. At 391 the share is 171.5, which is rounded down to 171.
    const Row rows[] = {
        {1500, DeviceIdiom::pad, {355, 310}, 100},
        {1500, DeviceIdiom::mac, {355, 310}, 100},
        {390, DeviceIdiom::phone, {171, 280}, 55},
        {820, DeviceIdiom::pad, {185, 310}, 100},
        {391, DeviceIdiom::phone, {171, 280}, 55},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        EXPECT_EQ(DemoStylesView::itemSize(row.width, row.idiom), row.size);
        EXPECT_EQ(DemoStylesView::sectionInsetTop(row.idiom), row.top);
    }
}

class DemoStylesGalleryTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        // Leaves the style list empty; a test that wants cards loads the styles itself before it
        // presents the gallery.
        KestruneData::resetShared();
        // Larger than the largest sheet used here, 1500 by 1200, so the window doesn't limit the
        // sheet.
        window.resize(1600, 1300);
        window.show();
    }
    void TearDown() override
    {
        // Closes what a test left open and lets the clock finish, before the catalogue behind the
        // gallery is reset.
        Presenter::dismiss(&window, false);
        clock().runAll();
        KestruneData::resetShared();
    }

    // Returns once the gallery is on screen and its cells are laid out, so sizes and positions can
    // be read straight away. Don't use the pointer after the gallery is dismissed.
    DemoStylesView* present(const QSize& size)
    {
        auto* view = new DemoStylesView;
        view->hideButtons = true;
        platform::ui::PresentationOptions options;
        options.preferredContentSize = size;
        options.animated = false;
        Presenter::present(view, &window, options);
        clock().runAll();
        // Let the grid settle as the event loop would (scroll bars included).
        QCoreApplication::sendPostedEvents();
        view->collectionView->layoutIfNeeded();
        return view;
    }

    QWidget window;
    platform::ui::PresentationRecorder recorder{true};
};

TEST_F(DemoStylesGalleryTest, RowsOfCardsBelowTheBarPerIdiom)
{
    KestruneData::shared().loadStyleTypes();
    // More than four, so even the tablet's first row is full and the column count is a real one.
    ASSERT_GT(KestruneData::shared().styleTypes.size(), 4);
    struct Row {
        const char* name;
        DeviceIdiom idiom;
        QSize sheet;
        QSize card;
        int columns;
        int top;
    };
    for (const Row& row : {Row{"tablet", DeviceIdiom::pad, {1500, 700}, {355, 310}, 4, 100},
                           Row{"phone", DeviceIdiom::phone, {390, 800}, {171, 280}, 2, 55}}) {
        SCOPED_TRACE(row.name);
        // Lasts for one round; the gallery is dismissed before the override ends.
        platform::ui::ScopedIdiomOverride idiom(row.idiom);
        DemoStylesView* view = present(row.sheet);
        // The card positions below follow from the width, so a sheet of another size would make
        // them meaningless.
        ASSERT_EQ(view->width(), row.sheet.width());
        EXPECT_EQ(view->profiles.size(), KestruneData::shared().styleTypes.size());
        QList<int> firstRowX;
        for (CollectionViewCell* cell : view->collectionView->visibleCells()) {
            auto* card = dynamic_cast<StyleDemoCell*>(cell);
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(card->size(), row.card);
            EXPECT_EQ(card->contentBackground(), QColor::fromRgbF(0.05f, 0.05f, 0.05f));
            // Cards count as first row if their top lies exactly at the inset, measured in the
            // viewport of the unscrolled grid.
            const QPoint inGrid = card->mapTo(view->collectionView->viewport(), QPoint(0, 0));
            if (inGrid.y() == row.top)
                firstRowX << inGrid.x();
        }
        // The visible cells come in no promised order, so they are sorted before the gaps are
        // measured.
        std::sort(firstRowX.begin(), firstRowX.end());
        ASSERT_EQ(firstRowX.size(), row.columns);
        EXPECT_EQ(firstRowX.first(), 16);
        // On the tablet the cards start at 16, 387, 758 and 1129, on the phone at 16 and 203.
        EXPECT_EQ(firstRowX[1] - firstRowX[0], row.card.width() + 16);

        // A click on a card chooses nothing: the gallery stays.
        CollectionViewCell* first = view->collectionView->cellForItemAtIndexPath({0, 0});
        ASSERT_NE(first, nullptr);
        QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
        clock().runAll();
        EXPECT_TRUE(Presenter::isPresented(view));
        EXPECT_TRUE(recorder.dismissals.isEmpty());
        Presenter::dismiss(view, false);
        clock().runAll();
        // Drops this round's own dismissal; otherwise the check for an empty list would fail in
        // the next round.
        recorder.dismissals.clear();
    }
}

TEST_F(DemoStylesGalleryTest, AnEmptyCatalogueShowsAnEmptyGridAndCloseLeaves)
{
    DemoStylesView* view = present(QSize(1500, 1200));
    EXPECT_TRUE(view->profiles.isEmpty());
    EXPECT_EQ(view->collectionView->numberOfItemsInSection(0), 0);
    EXPECT_TRUE(view->collectionView->visibleCells().isEmpty());
    // The close button stays although present() sets hideButtons.
    EXPECT_TRUE(view->closeButton->isVisible());
    QTest::mouseClick(view->closeButton, Qt::LeftButton);
    clock().runAll();
    ASSERT_EQ(recorder.dismissals.size(), 1);
    EXPECT_EQ(recorder.dismissals[0].className, QStringLiteral("DemoStylesView"));
    // The tests' own dismissals are not animated, so this one is known to come from the button.
    EXPECT_TRUE(recorder.dismissals[0].animated);
}

} // namespace
