// The arithmetic of the photo grid, apart from its widgets: which library
// positions one page accepts, where each thumbnail sits, when a scroll has
// reached the end, how a thumbnail is cropped, and how the long-press
// preview fades as it is dragged away.
#pragma once

#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/DeviceIdiom.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QSizeF>

#include <functional>

namespace photo_grid {

// How many photos one pass accepts at most.
constexpr int pageSize = 100;

struct PageFilter {
    // Only photos with a located coordinate (`hasLocation`).
    bool onlyWithLocation = false;
    // Only photos that carry depth; `carriesDepth` answers for each.
    bool onlyWithDepth = false;
};

// True for a coordinate that is valid with latitude and longitude both non-zero.
bool hasLocation(const platform::PhotoAsset& asset);

struct Page {
    // The accepted assets, newest first.
    QList<platform::PhotoAsset> accepted;
    // One past the last examined position; the starting position when the
    // pass examined nothing.
    int lastNumber = 0;
};

// One pass over `album` (library order, oldest first) from position
// `lastNumber`, where position i is album[count − 1 − i]: it accepts what the
// filter lets through and stops after the `pageSize`th accepted asset.
// `carriesDepth` is asked only when the filter wants depth.
Page scanPage(const QList<platform::PhotoAsset>& album, int lastNumber, const PageFilter& filter,
              const std::function<bool(const platform::PhotoAsset&)>& carriesDepth = {});

// The library's pictures as the grid lists them: images and paired photos,
// in library order.
QList<platform::PhotoAsset> pictureAlbum(const QList<platform::PhotoAsset>& assets);

// Size of one thumbnail: 122 × 92 on the tablet idiom; otherwise a third of
// the screen width less 4 points, 1.6 times as wide as high.
QSizeF itemSize(platform::ui::DeviceIdiom idiom, double screenWidth);

constexpr int lineSpacing = 4;
constexpr int minimumItemSpacing = 1;

// How many thumbnails fit side by side in `width` with the minimum spacing (at least one).
int columnCount(double width, QSizeF item);
// Frame of thumbnail `row` in a grid `width` wide: rows `lineSpacing` apart,
// the thumbnails of a full row spread over the whole width.
QRect itemFrame(int row, double width, QSizeF item);
// Height of a grid of `count` thumbnails.
int contentHeight(int count, double width, QSizeF item);

// A scroll has reached the end when offset + visible height + 2 reaches the content height.
bool reachedEnd(double offset, double visibleHeight, double contentHeight);

// The part of a photo of `pixelSize` a thumbnail shows before it fills its
// cell: the whole width and, from the top, at most a square.
QRect thumbnailCrop(QSize pixelSize);

// Alpha of the dimmed backdrop while the preview is dragged: 1 when centred,
// 0 half a view height away (negative further).
double previewAlpha(double previewCentreY, double dimmedCentreY, double viewHeight);
// Whether a drag that ends at `alpha` returns the preview (true) or throws it off the screen.
bool snapsBack(double alpha);
// Where a thrown preview's centre goes: 1.5 view heights below the backdrop's
// top when it was below the backdrop's centre, else as far above.
double thrownCentreY(double previewCentreY, double dimmedCentreY, double viewHeight);

// The orientation a photo's EXIF orientation stands for when its depth map is
// read: 3, 6 and 8 as they are, everything else upright (1).
int depthOrientation(int exifOrientation);

} // namespace photo_grid
