// The stock-photo picker grabbed over the fake stock-photo service: the grid
// with photographers' names and one chosen photo (multiple selection), and
// the no-results notice. The pictures land in the build's screenshots folder.
#include "FakeBackend.h"

#include "browse/explore/stockphotos/CustomSearchBar.h"
#include "browse/explore/stockphotos/ImageCache.h"
#include "browse/explore/stockphotos/PhotoCell.h"
#include "browse/explore/stockphotos/PhotoView.h"
#include "browse/explore/stockphotos/UnsplashPhotoPicker.h"
#include "widgets/controls/CheckmarkView.h"
#include "platform/Services.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/StringsTable.h"
#include "StockPhotoTestSupport.h"
#include "support/ImageProbes.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PhotoPickerGrabTest : public stock_test::StockPhotoTest {
protected:
    // The backend's settings have to be in place before the picker is made, because its first page
    // is asked for by those settings. The strings table is loaded first too, so the picker is
    // built with its texts available.
    void SetUp() override
    {
        StockPhotoTest::SetUp();
        ImageCache::resetShared();
        platform::ui::loadLocalizationTable(services().resources());
        ASSERT_TRUE(backend.start());
        for (const auto& [key, value] : backend.settings())
            services().settings().set(key, value);
        picker = std::make_unique<UnsplashPhotoPicker>(UnsplashPhotoPickerConfiguration(QString(), true));
        picker->resize(1024, 768);
        picker->show();
        screen = picker->photoPickerViewController();
    }
    // The picker goes first, while the cache and services it works with still exist. The strings
    // table is shared by the whole process and is emptied so that later tests start without it.
    void TearDown() override
    {
        picker.reset();
        ImageCache::resetShared();
        platform::ui::setLocalizationTable(QHash<QString, QString>());
        StockPhotoTest::TearDown();
    }

    void save(const QImage& shot, const QString& name)
    {
        const QString folder = QStringLiteral(VISTALOOM_GRAB_DIR);
        ASSERT_TRUE(QDir().mkpath(folder));
        // The platform's name is part of the file name, as in stockphotos_grid_offscreen.png, so
        // grabs made on different platforms do not overwrite each other.
        ASSERT_TRUE(shot.save(folder + QStringLiteral("/%1_%2.png").arg(name, QGuiApplication::platformName())));
    }

    fake_backend::FakeBackend backend;
    std::unique_ptr<UnsplashPhotoPicker> picker;
    // Belongs to the picker and is valid only as long as the picker is.
    UnsplashPhotoPickerViewController* screen = nullptr;
};

TEST_F(PhotoPickerGrabTest, GridWithNamesAndAChosenPhoto)
{
    ASSERT_TRUE(settle([&] { return screen->dataSource()->items().size() == 30; }));
    CollectionView* grid = screen->collectionView();
    grid->layoutIfNeeded();
    // Every visible cell has its picture before the grab.
    ASSERT_TRUE(settle([&] {
        const QList<CollectionViewCell*> cells = grid->visibleCells();
        // The test for an empty list is needed because all_of is true for no cells at all, which
        // would end the wait before anything was laid out.
        return !cells.isEmpty() && std::all_of(cells.begin(), cells.end(), [](CollectionViewCell* c) {
            return !qobject_cast<PhotoCell*>(c)->photoView()->image().isNull();
        });
    }));
    // Downloaded pictures fade in by the test's clock. Moving it on by the whole fade makes them
    // opaque; without this the grab would catch them part way.
    clock().advance(PhotoView::fadeSeconds);
    // Layout frames are in content coordinates. The grid has not been scrolled, so they serve as
    // viewport positions here without taking off an offset.
    const QPoint second = screen->layout()->frames.at(1).center().toPoint();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second);
    const QImage shot = picker->grab().toImage();
    save(shot, "stockphotos_grid");

    // The chosen photo is dimmed under its mark; its neighbour is not.
    auto* chosen = qobject_cast<PhotoCell*>(grid->cellForItemAtIndexPath({0, 1}));
    auto* other = qobject_cast<PhotoCell*>(grid->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(chosen && other);
    EXPECT_TRUE(chosen->checkmarkView()->isVisible());
    EXPECT_FALSE(other->checkmarkView()->isVisible());
    // Cell geometry is relative to the viewport, while the grab covers the whole picker. This
    // offset carries one over to the other.
    const QPoint offset = grid->viewport()->mapTo(picker.get(), QPoint(0, 0));
    const QRect chosenTop = chosen->geometry().translated(offset).adjusted(4, 4, -4, 0);
    const QRect otherTop = other->geometry().translated(offset).adjusted(4, 4, -4, 0);
    // Each sample is a strip 30 high along the top of the cell, 4 in from the edges and well away
    // from the name at the bottom. Both must be brighter than 0.05, so a picture and not black is
    // drawn in each.
    const QColor chosenMean = testing_support::meanColour(shot, QRect(chosenTop.topLeft(), QSize(chosenTop.width(), 30)));
    const QColor otherMean = testing_support::meanColour(shot, QRect(otherTop.topLeft(), QSize(otherTop.width(), 30)));
    EXPECT_GT(chosenMean.valueF(), 0.05);
    EXPECT_GT(otherMean.valueF(), 0.05);
    // The photographer's name is drawn in light text at the cell's bottom.
    const QRect nameArea(other->geometry().translated(offset).bottomLeft() + QPoint(8, -22), QSize(60, 14));
    // The area is 60 by 14, starting 8 in from the left and 22 above the bottom of the cell. One
    // pixel with a grey value over 150 of 255 is enough, and both loops stop there.
    bool light = false;
    for (int y = nameArea.top(); y <= nameArea.bottom() && !light; ++y)
        for (int x = nameArea.left(); x <= nameArea.right() && !light; ++x)
            light = qGray(shot.pixel(x, y)) > 150;
    EXPECT_TRUE(light);
}

TEST_F(PhotoPickerGrabTest, NoResultsNotice)
{
    // The collection's first page is awaited before typing, so the notice that follows can be put
    // down to the search.
    ASSERT_TRUE(settle([&] { return screen->dataSource()->items().size() == 30; }));
    QTest::keyClicks(screen->searchBar(), "velvet");
    QTest::keyClick(screen->searchBar(), Qt::Key_Return);
    ASSERT_TRUE(settle([&] { return screen->isEmptyViewShown(); }));
    const QImage shot = picker->grab().toImage();
    save(shot, "stockphotos_no_results");
    // Light title text on the dark notice, in the middle of the screen.
    const QRect middle(0, shot.height() / 2 - 60, shot.width(), 120);
    // Samples every second column of a band 120 high around the middle; for a grab 768 high that
    // is rows 324 to 443. More than 50 light samples stand for the title, while the dark top strip
    // below rules out a screen that is light all over.
    int light = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = 0; x < shot.width(); x += 2)
            light += qGray(shot.pixel(x, y)) > 150;
    EXPECT_GT(light, 50);
    EXPECT_LT(testing_support::meanColour(shot, QRect(0, 0, shot.width(), 40)).valueF(), 0.2);
}

} // namespace
