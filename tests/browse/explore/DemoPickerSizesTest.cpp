// The demo picture picker at the sheet widths of a tablet and a phone, over
// the program's own inspiration table: square cards of 185 points in four
// columns at 820 points, 171 in two at 390, the first row 100 (55) points
// down, each card showing its record's icon.
#include "ai/image/DemoImagesView.h"
#include "catalogue/KestruneData.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/Presenter.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using platform::ui::DeviceIdiom;
using platform::ui::Presenter;

namespace {

class DemoPickerSizesTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        KestruneData::resetShared();
        KestruneData::shared().loadInspirationImages();
        window.resize(1600, 1300);
        window.show();
    }
    void TearDown() override
    {
        Presenter::dismiss(&window, false);
        clock().runAll();
        KestruneData::resetShared();
    }

    QWidget window;
    platform::ui::PresentationRecorder recorder{true};
};

TEST_F(DemoPickerSizesTest, SquareCardsInColumnsByIdiom)
{
    struct Row {
        const char* name;
        DeviceIdiom idiom;
        int width;
        int side;
        int columns;
        int top;
    };
    for (const Row& row : {Row{"tablet", DeviceIdiom::pad, 820, 185, 4, 100},
                           Row{"phone", DeviceIdiom::phone, 390, 171, 2, 55}}) {
        SCOPED_TRACE(row.name);
        platform::ui::ScopedIdiomOverride idiom(row.idiom);
        auto* picker = new DemoImagesView;
        picker->demoImageCategory = DemoImagesCategory::image;
        platform::ui::PresentationOptions options;
        // Short enough that the grid scrolls.
        options.preferredContentSize = QSize(row.width, 500);
        options.animated = false;
        Presenter::present(picker, &window, options);
        clock().runAll();
        // Let the grid settle as the event loop would (scroll bars included).
        QCoreApplication::sendPostedEvents();
        picker->collectionView->layoutIfNeeded();
        ASSERT_GE(picker->profiles.size(), row.columns);
        QList<int> firstRowX;
        for (CollectionViewCell* cell : picker->collectionView->visibleCells()) {
            EXPECT_EQ(cell->size(), QSize(row.side, row.side));
            const QPoint at = cell->mapTo(picker->collectionView->viewport(), QPoint(0, 0));
            if (at.y() == row.top)
                firstRowX << at.x();
        }
        std::sort(firstRowX.begin(), firstRowX.end());
        EXPECT_EQ(firstRowX.size(), row.columns);
        EXPECT_EQ(firstRowX.value(0), 16);
        Presenter::dismiss(picker, false);
        clock().runAll();
    }
}

} // namespace
