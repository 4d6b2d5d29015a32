// The photo grid's arithmetic: which positions a page takes (newest first,
// 100 at a time, the place and depth filters), the flow of thumbnails, the
// end of a scroll, the thumbnail crop and the drag that closes the preview.
#include "media/photogrid/PhotoGridModel.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::PhotoAsset;
using platform::PhotoLocation;

namespace {

// An album of `count` pictures "P0" (oldest) … "P<count-1>" (newest); `located`
// says which carry which coordinate.
QList<PhotoAsset> album(int count, const std::function<std::optional<PhotoLocation>(int)>& located = {})
{
    // Index 0 is the oldest and stands first, while the scan counts from the other end: position 0
    // of an album of 250 is P249.
    QList<PhotoAsset> assets;
    for (int i = 0; i < count; ++i) {
        PhotoAsset asset;
        asset.identifier = QStringLiteral("P%1").arg(i);
        asset.fileName = asset.identifier + QStringLiteral(".jpg");
        asset.mediaType = QStringLiteral("image");
        // An empty function converts to false, so without a `located` argument the pictures carry
        // no place at all.
        if (located)
            asset.location = located(i);
        assets.append(asset);
    }
    return assets;
}

// Keeps the order of the list, so a comparison checks the order as well as the choice.
QStringList identifiers(const QList<PhotoAsset>& assets)
{
    QStringList names;
    for (const PhotoAsset& asset : assets)
        names.append(asset.identifier);
    return names;
}

// Shows how pages chain: lastNumber counts the positions examined from the newest on, and is what
// the next call takes as its start.
TEST(PhotoGridPaging, PagesOfAHundredNewestFirstUntilTheLibraryEnds)
{
    const QList<PhotoAsset> library = album(250);
    struct Row {
        int from;
        int accepted;
        QString first, last;
        int lastNumber;
    };
    // From 100 the walk begins at index 249 - 100 = 149 and takes P149 down to P50. From 200 only
    // 50 pictures are left, so the page is short and ends at 250.
    const Row rows[] = {
        {0, 100, "P249", "P150", 100},
        {100, 100, "P149", "P50", 200},
        {200, 50, "P49", "P0", 250},
        {250, 0, "", "", 250},  // nothing left: the position stays
    };
    for (const Row& row : rows) {
        const photo_grid::Page page = photo_grid::scanPage(library, row.from, {});
        SCOPED_TRACE(row.from);
        ASSERT_EQ(page.accepted.size(), row.accepted);
        // An empty list has no first or last element, and asking for one is not allowed, so the
        // row with nothing accepted skips these checks.
        if (row.accepted > 0) {
            EXPECT_EQ(page.accepted.first().identifier, row.first);
            EXPECT_EQ(page.accepted.last().identifier, row.last);
        }
        EXPECT_EQ(page.lastNumber, row.lastNumber);
    }
    // An empty library gives an empty page at position 0 and not an error.
    EXPECT_TRUE(photo_grid::scanPage({}, 0, {}).accepted.isEmpty());
    EXPECT_EQ(photo_grid::scanPage({}, 0, {}).lastNumber, 0);
}

TEST(PhotoGridPaging, ThePlaceFilterKeepsOnlyValidNonZeroCoordinates)
{
    struct Row {
        const char* name;
        std::optional<PhotoLocation> location;
        bool kept;
    };
    // Zero in either coordinate rejects the picture, even if the other is good. The limits of 90
    // and 180 belong to the valid range, while 91, -181 and a value that is not a number fall
    // outside.
    const Row rows[] = {
        {"no location", std::nullopt, false},
        {"a place", PhotoLocation{48.85, 2.35}, true},
        {"south and west", PhotoLocation{-33.9, -70.6}, true},
        {"zero latitude", PhotoLocation{0, 12}, false},
        {"zero longitude", PhotoLocation{51.5, 0}, false},
        {"latitude beyond the pole", PhotoLocation{91, 10}, false},
        {"longitude beyond the date line", PhotoLocation{10, -181}, false},
        {"not a number", PhotoLocation{std::nan(""), 10}, false},
        {"at the pole", PhotoLocation{90, 180}, true},
    };
    for (const Row& row : rows) {
        // The lambda refers to the loop's row, which is fine because album() calls it before
        // returning and does not keep it.
        const QList<PhotoAsset> one = album(1, [&](int) { return row.location; });
        EXPECT_EQ(photo_grid::hasLocation(one.first()), row.kept) << row.name;
        const photo_grid::Page page = photo_grid::scanPage(one, 0, {true, false});
        EXPECT_EQ(page.accepted.size(), row.kept ? 1 : 0) << row.name;
        // A rejected picture still counts as examined, so the position moves on by 1 whether or
        // not it was kept.
        EXPECT_EQ(page.lastNumber, 1) << row.name;
    }
}

TEST(PhotoGridPaging, FilteredPagesWalkOnUntilAHundredAreAccepted)
{
    // Every third picture has a place: 100 of them end at position 299 of 400.
    const QList<PhotoAsset> library = album(400, [](int i) -> std::optional<PhotoLocation> {
        // 399 - i is the position from the newest end, so the located ones stand at 2, 5, 8 and so
        // on. The first is P397 and the hundredth is at 2 + 3 × 99 = 299.
        if ((399 - i) % 3 == 2)
            return PhotoLocation{10, 20};
        return std::nullopt;
    });
    const photo_grid::Page first = photo_grid::scanPage(library, 0, {true, false});
    EXPECT_EQ(first.accepted.size(), 100);
    EXPECT_EQ(first.lastNumber, 300);
    EXPECT_EQ(first.accepted.first().identifier, "P397");
    const photo_grid::Page second = photo_grid::scanPage(library, first.lastNumber, {true, false});
    // Positions 302 to 398 in steps of three make 33, and the walk still goes on to the end, so
    // the position becomes 400.
    EXPECT_EQ(second.accepted.size(), 33);
    EXPECT_EQ(second.lastNumber, 400);

    // Nothing located at all: one pass walks everything and accepts nothing.
    const QList<PhotoAsset> unlocated = album(250);
    const photo_grid::Page none = photo_grid::scanPage(unlocated, 0, {true, false});
    EXPECT_TRUE(none.accepted.isEmpty());
    EXPECT_EQ(none.lastNumber, 250);
}

TEST(PhotoGridPaging, TheDepthFilterAsksOnlyWhenItIsOn)
{
    const QList<PhotoAsset> library = album(10);
    QStringList asked;
    // The probe notes each picture it is asked about, so the test can count the costly questions
    // as well as check the answers.
    auto probe = [&asked](const PhotoAsset& asset) {
        asked.append(asset.identifier);
        return asset.identifier == "P2" || asset.identifier == "P7";
    };
    EXPECT_EQ(photo_grid::scanPage(library, 0, {}, probe).accepted.size(), 10);
    EXPECT_TRUE(asked.isEmpty());
    // The braces hold the place filter, then the depth filter. P7 comes before P2 since it is
    // newer.
    EXPECT_EQ(identifiers(photo_grid::scanPage(library, 0, {false, true}, probe).accepted),
              QStringList({"P7", "P2"}));
    EXPECT_EQ(asked.size(), 10);
    // Both filters: the place is checked first, so unlocated pictures are never opened.
    asked.clear();
    EXPECT_TRUE(photo_grid::scanPage(library, 0, {true, true}, probe).accepted.isEmpty());
    EXPECT_TRUE(asked.isEmpty());
}

TEST(PhotoGridPaging, TheAlbumHoldsPicturesOnly)
{
    // Only the video drops out. A live photo counts as a picture, and the rest stay oldest first,
    // the order in which scanPage expects its library.
    QList<PhotoAsset> assets = album(4);
    assets[1].mediaType = QStringLiteral("video");
    assets[2].mediaType = QStringLiteral("livePhoto");
    EXPECT_EQ(identifiers(photo_grid::pictureAlbum(assets)), QStringList({"P0", "P2", "P3"}));
}

TEST(PhotoGridLayout, ItemSizeByIdiom)
{
    using platform::ui::DeviceIdiom;
    // Tablet and desktop have one fixed size whatever the width; only the phone's size is taken at
    // a phone width here.
    EXPECT_EQ(photo_grid::itemSize(DeviceIdiom::pad, 1920), QSizeF(122, 92));
    EXPECT_EQ(photo_grid::itemSize(DeviceIdiom::mac, 1280), QSizeF(122, 92));
    const QSizeF phone = photo_grid::itemSize(DeviceIdiom::phone, 394);
    EXPECT_FLOAT_EQ(float(phone.width()), 130.0f);
    // The phone's thumbnails are 1.6 times as wide as high: 130 / 1.6 = 81.25.
    EXPECT_FLOAT_EQ(float(phone.height()), 81.25f);
}

TEST(PhotoGridLayout, RowsSpreadOverTheWidthFourPointsApart)
{
    const QSizeF item(122, 92);
    struct Row {
        const char* name;
        double width;
        int row;
        QRect frame;
    };
    // Item 19 is 2 × 8 + 3, so it is the fourth on the third line: x is 3 × (122 + 24/7) = 376.3,
    // cut to 376, and y is 2 × (92 + 4) = 192. Two items need 2 × 122 + 1 = 245 points. A single
    // column never drops below one item, and a lone item is centred: (200 - 122) / 2 = 39.
    const Row rows[] = {
        // 1000 points hold 8 items (8 × 122 + 7 = 983); the 24 spare points spread over 7 gaps.
        {"first", 1000, 0, QRect(0, 0, 122, 92)},
        {"last of the first line", 1000, 7, QRect(878, 0, 122, 92)},
        {"second line", 1000, 8, QRect(0, 96, 122, 92)},
        {"fourth of the third line", 1000, 19, QRect(376, 192, 122, 92)},
        // Exactly two with the minimum spacing.
        {"two side by side", 245, 1, QRect(123, 0, 122, 92)},
        {"narrower than an item", 100, 1, QRect(0, 96, 122, 92)},
        {"one centred", 200, 0, QRect(39, 0, 122, 92)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(photo_grid::itemFrame(row.row, row.width, item), row.frame) << row.name;
    EXPECT_EQ(photo_grid::columnCount(1000, item), 8);
    EXPECT_EQ(photo_grid::contentHeight(0, 1000, item), 0);
    EXPECT_EQ(photo_grid::contentHeight(8, 1000, item), 92);
    // Nine items take two lines, 92 + 4 + 92 = 188. The spacing lies between lines only, so a
    // single line is 92 and no items give 0.
    EXPECT_EQ(photo_grid::contentHeight(9, 1000, item), 188);
}

TEST(PhotoGridLayout, AScrollReachesTheEndTwoPointsEarly)
{
    struct Row {
        double offset, visible, content;
        bool end;
    };
    // The end is reached once offset plus visible height is at least the content height less 2:
    // 497 + 500 = 997 misses 998 and 498 + 500 meets it. Content that fits, or nearly fits as 502
    // does, is at its end without scrolling.
    const Row rows[] = {
        {0, 500, 1000, false}, {497, 500, 1000, false}, {498, 500, 1000, true},
        {600, 500, 1000, true}, {0, 500, 0, true},      {0, 500, 502, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(photo_grid::reachedEnd(row.offset, row.visible, row.content), row.end)
            << row.offset << " " << row.content;
}

// Only a portrait picture is cut, to a square at its top. A landscape one keeps its full frame,
// and a size with no area gives an empty rectangle.
TEST(PhotoGridLayout, ThumbnailsKeepTheTopSquare)
{
    EXPECT_EQ(photo_grid::thumbnailCrop(QSize(800, 1200)), QRect(0, 0, 800, 800));
    EXPECT_EQ(photo_grid::thumbnailCrop(QSize(1200, 800)), QRect(0, 0, 1200, 800));
    EXPECT_EQ(photo_grid::thumbnailCrop(QSize(500, 500)), QRect(0, 0, 500, 500));
    EXPECT_EQ(photo_grid::thumbnailCrop(QSize(0, 10)), QRect());
}

TEST(PhotoGridPreview, TheBackdropFadesOverHalfAViewHeightAndSnapsBackFromSeventyPercent)
{
    const double height = 1000, centre = 500;
    struct Row {
        const char* name;
        double drag;  // the preview's centre moved by this much
        double alpha;
        bool snapsBack;
    };
    // The alpha is 1 less the distance over half the height, in both directions: 150 of 500 leaves
    // 0.7, which still snaps back, and 151 does not. It is not held at zero, so 700 gives -0.4.
    const Row rows[] = {
        {"not moved", 0, 1.0, true},
        {"exactly seventy percent", 150, 1 - 150.0 / 500.0, true},
        {"exactly seventy percent upwards", -150, 1 - 150.0 / 500.0, true},
        {"just beyond", 151, 1 - 151.0 / 500.0, false},
        {"half a view height", 500, 0.0, false},
        {"further still", 700, -0.4, false},
    };
    for (const Row& row : rows) {
        const double alpha = photo_grid::previewAlpha(centre + row.drag, centre, height);
        EXPECT_DOUBLE_EQ(alpha, row.alpha) << row.name;
        EXPECT_EQ(photo_grid::snapsBack(alpha), row.snapsBack) << row.name;
    }
    // The preview leaves on the side it was dragged to: 700 lies below the centre of 500 and goes
    // to 1.5 × 1000, while 300 lies above and goes to the negative of that.
    EXPECT_EQ(photo_grid::thrownCentreY(700, centre, height), 1500);
    EXPECT_EQ(photo_grid::thrownCentreY(300, centre, height), -1500);
}

TEST(PhotoGridPreview, DepthMapsTurnOnlyForTheThreeRotations)
{
    // The EXIF rotations 3, 6 and 8 pass through unchanged. The mirrored orientations and the
    // values 0 and 9, outside the EXIF range, become 1, which is upright.
    const int expected[] = {1, 1, 1, 3, 1, 1, 6, 1, 8, 1};  // orientations 0 … 9
    for (int orientation = 0; orientation < 10; ++orientation)
        EXPECT_EQ(photo_grid::depthOrientation(orientation), expected[orientation]) << orientation;
}

} // namespace
