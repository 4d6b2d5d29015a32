/*
 * Pure calculations for the photo grid, holding no state between calls. Paging is resumed by
 * handing the lastNumber of one page to the next scanPage. Layout rests on columnCount, which both
 * itemFrame and contentHeight use, so frames and total height agree as long as they get the same
 * width and item size.
 */
#include "media/photogrid/PhotoGridModel.h"

#include <algorithm>
#include <cmath>

namespace photo_grid {

bool hasLocation(const platform::PhotoAsset& asset)
{
    return asset.location && asset.location->isValid() && asset.location->latitude != 0 &&
           asset.location->longitude != 0;
}

Page scanPage(const QList<platform::PhotoAsset>& album, int lastNumber, const PageFilter& filter,
              const std::function<bool(const platform::PhotoAsset&)>& carriesDepth)
{
    Page page;
    page.lastNumber = lastNumber;
    const int count = int(album.size());
    for (int i = std::max(0, lastNumber); i < count; ++i) {
        // Counts from the end of the album: with 250 assets, position 0 is album[249]. Unfiltered
        // passes end at 100, 200 and 250.
        const platform::PhotoAsset& asset = album[count - 1 - i];
        // Advanced before filtering, so that the next pass does not examine rejected assets again.
        page.lastNumber = i + 1;
        bool accepted = !filter.onlyWithLocation || hasLocation(asset);
        // Runs after the location test, so the depth question is put only for assets still in
        // play. Without a callback nothing is accepted.
        if (accepted && filter.onlyWithDepth)
            accepted = carriesDepth && carriesDepth(asset);
        if (!accepted)
            continue;
        page.accepted.append(asset);
        if (page.accepted.size() == pageSize)
            break;
    }
    return page;
}

QList<platform::PhotoAsset> pictureAlbum(const QList<platform::PhotoAsset>& assets)
{
    QList<platform::PhotoAsset> pictures;
    for (const platform::PhotoAsset& asset : assets)
        if (asset.mediaType == QLatin1String("image") || asset.mediaType == QLatin1String("livePhoto"))
            pictures.append(asset);
    return pictures;
}

QSizeF itemSize(platform::ui::DeviceIdiom idiom, double screenWidth)
{
    if (idiom == platform::ui::DeviceIdiom::pad || idiom == platform::ui::DeviceIdiom::mac)
        return QSizeF(122, 92);
    // A width of 394 gives 130, leaving two gaps of 2 between three columns.
    const float width = float((screenWidth - 4) / 3);
    return QSizeF(width, width / 1.6f);
}

int columnCount(double width, QSizeF item)
{
    if (item.width() <= 0)
        return 1;
    // One spacing is added to the width because n items have only n − 1 gaps. Width 768 with items
    // of 122 gives 769 / 123, so 6 columns.
    return std::max(1, int(std::floor((width + minimumItemSpacing) / (item.width() + minimumItemSpacing))));
}

QRect itemFrame(int row, double width, QSizeF item)
{
    const int columns = columnCount(width, item);
    const int column = row % columns;
    const int line = row / columns;
    // A single column is centred, which also avoids dividing by zero below. With six columns in
    // 768 the step is 129.2, and the last item ends exactly at 768.
    double x = 0;
    if (columns == 1)
        x = std::max(0.0, (width - item.width()) / 2);
    else
        x = column * (item.width() + (width - columns * item.width()) / (columns - 1));
    const double y = line * (item.height() + lineSpacing);
    return QRect(int(std::lround(x)), int(std::lround(y)), int(std::lround(item.width())),
                 int(std::lround(item.height())));
}

int contentHeight(int count, double width, QSizeF item)
{
    if (count <= 0)
        return 0;
    // Rounds up to whole lines: 7 items in 6 columns take 2 lines, or 188 high at item height 92.
    const int lines = (count + columnCount(width, item) - 1) / columnCount(width, item);
    return int(std::lround(lines * item.height() + (lines - 1) * lineSpacing));
}

bool reachedEnd(double offset, double visibleHeight, double contentHeight)
{
    // Also true at offset 0 when the content is shorter than the view.
    return float(offset + visibleHeight + 2) >= float(contentHeight);
}

QRect thumbnailCrop(QSize pixelSize)
{
    if (pixelSize.isEmpty())
        return {};
    return QRect(0, 0, pixelSize.width(), std::min(pixelSize.height(), pixelSize.width()));
}

double previewAlpha(double previewCentreY, double dimmedCentreY, double viewHeight)
{
    if (viewHeight <= 0)
        return 0;
    // In a view 800 high, a drag of 100 gives 0.75 and snaps back; 200 gives 0.5 and is thrown.
    return 1 - std::abs(previewCentreY - dimmedCentreY) / (0.5 * viewHeight);
}

bool snapsBack(double alpha) { return alpha >= 0.7; }

double thrownCentreY(double previewCentreY, double dimmedCentreY, double viewHeight)
{
    return previewCentreY > dimmedCentreY ? 1.5 * viewHeight : -1.5 * viewHeight;
}

int depthOrientation(int exifOrientation)
{
    // The mirrored orientations 2, 4, 5 and 7 also become 1, as does 0.
    return exifOrientation == 3 || exifOrientation == 6 || exifOrientation == 8 ? exifOrientation : 1;
}

} // namespace photo_grid
