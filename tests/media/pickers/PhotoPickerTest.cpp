// The photo picker: pictures or videos by its configuration, one item per
// click or a selection of up to the limit chosen with Add, and items that load
// as pictures within the cap or as files.
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/ui/PhotoPickerResult.h"

#include "PickerFixture.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

using picker_test::solid;
using platform::ui::PhotoLibraryGrid;
using platform::ui::PhotoPickerConfiguration;
using platform::ui::PhotoPickerResult;

class PhotoPickerTest : public picker_test::PickerTest {};

// The library holds one picture and one video, so a filter that let both through would show in the
// count.
TEST_F(PhotoPickerTest, TheFilterChoosesPicturesOrVideos)
{
    addPhoto(solid(Qt::red, 30, 20));
    addVideo(writeVideo(folder(QStringLiteral("v")) + QStringLiteral("/clip.mp4"), QSize(64, 48), 2));
    // No configuration is set at first, so the checks that follow also fix the default: pictures
    // only.
    PhotoLibraryGrid grid;
    ASSERT_EQ(grid.assets().size(), 1);
    EXPECT_EQ(grid.assets()[0].mediaType, QStringLiteral("image"));
    // The new filter takes effect at once; the asset list is read again without running the clock.
    grid.setConfiguration({PhotoPickerConfiguration::Filter::videos, 1});
    ASSERT_EQ(grid.assets().size(), 1);
    EXPECT_EQ(grid.assets()[0].mediaType, QStringLiteral("video"));

    QSignalSpy finished(&grid, &PhotoLibraryGrid::finishedPicking);
    QTest::mouseClick(grid.tileButton(0), Qt::LeftButton);
    ASSERT_EQ(finished.size(), 1);
    // The signal carries all the chosen items in one list, even when only a single item was
    // picked.
    const auto results = finished[0][0].value<QList<PhotoPickerResult>>();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].registeredTypeIdentifiers(), QStringList{QStringLiteral("public.mpeg-4")});
    EXPECT_TRUE(results[0].loadFileRepresentation().has_value());
    // A video offers its file but no picture: loadImage answers with a null image.
    EXPECT_TRUE(results[0].loadImage().isNull());
}

// A dozen large pictures: the sheet comes up before any is read, its tiles
// run across the sheet's width, and the thumbnails follow.
TEST_F(PhotoPickerTest, TheGridShowsAtOnceInRowsAcrossTheSheetAndItsThumbnailsFollow)
{
    // The hues run from 0 in steps of 30, so the last picture has 11 * 30 = 330, the value looked
    // for at the end of this test.
    for (int i = 0; i < 12; ++i)
        addPhoto(solid(QColor::fromHsv(i * 30, 200, 200), 1600, 1200));
    platform::ui::PresentationRecorder recorder(true);
    QPointer<PhotoLibraryGrid> grid = new PhotoLibraryGrid;
    present(grid);
    // Lays out the sheet without running the clock, so the thumbnails are still waiting while the
    // tiles already have their places.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(grid->assets().size(), 12);
    EXPECT_EQ(grid->pendingThumbnails(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(grid->tileButton(i)->icon().isNull()) << "tile " << i << " waited for its picture";

    // Rows across the sheet, not one column.
    const int across = (grid->width() - 8) / (PhotoLibraryGrid::thumbnailSide + 4);
    ASSERT_GE(across, 4) << "the sheet is " << grid->width() << " wide";
    // One column fewer than the estimate is accepted, so the check does not depend on the exact
    // margins.
    EXPECT_GE(grid->columns(), across - 1);
    EXPECT_EQ(grid->tileButton(1)->y(), grid->tileButton(0)->y());
    EXPECT_GT(grid->tileButton(1)->x(), grid->tileButton(0)->x());

    clock().runAll();
    EXPECT_EQ(grid->pendingThumbnails(), 0);
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(grid->tileButton(i)->icon().isNull()) << "tile " << i;
    // Newest first: the last picture added leads, in its own colour.
    const QImage first = grid->tileButton(0)->icon().pixmap(PhotoLibraryGrid::thumbnailSide).toImage();
    // The tolerance of 4 allows for small colour changes on the way through the library and the
    // scaling. The neighbouring picture's hue is 30 away, so the two cannot be confused.
    EXPECT_NEAR(first.pixelColor(first.width() / 2, first.height() / 2).hue(), 330, 4);
}

TEST_F(PhotoPickerTest, UpToTheLimitAreSelectedInClickOrderAndAddChoosesThem)
{
    for (QColor c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
        addPhoto(solid(c, 10, 10));
    PhotoLibraryGrid grid;
    grid.setConfiguration({PhotoPickerConfiguration::Filter::images, 2});
    // The grid is never shown here, so isVisible() would be false for every child; isHidden()
    // tells whether the button itself was hidden.
    EXPECT_FALSE(grid.addButton()->isHidden());
    EXPECT_FALSE(grid.addButton()->isEnabled());
    QSignalSpy finished(&grid, &PhotoLibraryGrid::finishedPicking);
    // Newest first: blue, green, red.
    QTest::mouseClick(grid.tileButton(2), Qt::LeftButton);
    QTest::mouseClick(grid.tileButton(0), Qt::LeftButton);
    // Two tiles are already selected, so this click is ignored; it does not push out the oldest
    // choice.
    QTest::mouseClick(grid.tileButton(1), Qt::LeftButton); // beyond the limit
    EXPECT_EQ(grid.selection(), (QList<int>{2, 0}));
    EXPECT_TRUE(finished.isEmpty());
    QTest::mouseClick(grid.tileButton(2), Qt::LeftButton); // deselects
    // Deselecting tile 2 left {0} and freed a place, so tile 1 now joins at the end and the order
    // becomes {0, 1}.
    QTest::mouseClick(grid.tileButton(1), Qt::LeftButton);
    EXPECT_EQ(grid.selection(), (QList<int>{0, 1}));
    QTest::mouseClick(grid.addButton(), Qt::LeftButton);
    ASSERT_EQ(finished.size(), 1);
    const auto results = finished[0][0].value<QList<PhotoPickerResult>>();
    ASSERT_EQ(results.size(), 2);
    // The results follow the selection {0, 1}: tile 0 is blue and tile 1 is green.
    EXPECT_EQ(results[0].loadImage().pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(results[1].loadImage().pixelColor(1, 1), QColor(Qt::green));
    // Finishing clears the selection, so the grid can be used for another pick.
    EXPECT_TRUE(grid.selection().isEmpty());

    // An answer from outside never exceeds the limit either.
    const QString path = PhotoLibraryGrid::pathOf(grid.assets()[0]);
    // The same file three times counts as three items, because duplicates are not merged; the
    // limit then cuts the list to two.
    grid.finishPicking({PhotoPickerResult::forFile(path), PhotoPickerResult::forFile(path),
                        PhotoPickerResult::forFile(path)});
    EXPECT_EQ(finished[1][0].value<QList<PhotoPickerResult>>().size(), 2);
}

TEST_F(PhotoPickerTest, ItemsNameTheirTypeByExtensionAndLoadOnlyRegularFiles)
{
    const QString dir = folder(QStringLiteral("items"));
    struct Row {
        const char* file;
        QString type;
    };
    // None of these files exists, so the type comes from the name alone. "a.PNG" shows that the
    // case of the extension does not matter.
    const Row rows[] = {
        {"a.PNG", "public.png"},   {"a.jpeg", "public.jpeg"},
        {"a.mp4", "public.mpeg-4"}, {"a.mov", "com.apple.quicktime-movie"},
        {"a.mpg", "public.mpeg"},  {"a.xyz", ""},
    };
    for (const Row& row : rows) {
        const PhotoPickerResult item = PhotoPickerResult::forFile(dir + QLatin1Char('/') + row.file);
        // A row without a type expects an empty list, not a list that holds one empty string.
        EXPECT_EQ(item.registeredTypeIdentifiers(), row.type.isEmpty() ? QStringList() : QStringList{row.type})
            << row.file;
    }
    // The folder exists but is not a regular file, so existence alone is not enough for an item to
    // load.
    EXPECT_FALSE(PhotoPickerResult::forFile(dir).loadFileRepresentation());
    EXPECT_FALSE(PhotoPickerResult::forFile(dir + QStringLiteral("/none.png")).loadData());
    const QString bytes = writeFile(dir + QStringLiteral("/b.bin"), "abc");
    // If loading fails, the fallback turns the missing value into empty bytes, so the comparison
    // fails plainly.
    EXPECT_EQ(PhotoPickerResult::forFile(bytes).loadData().value_or(QByteArray()), QByteArray("abc"));
}

} // namespace
