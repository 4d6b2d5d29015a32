/*
 * Feeds the pager's overrides from a row list fixed at construction, turning rows into icon and
 * prompt pairs.
 */
#include "browse/explore/ExploreImageView.h"

namespace {

PagerPicture pagerPicture(const ExploreGalleryRow& row)
{
    if (!row)
        return {};
    return {row->icon(), row->prompt()};
}

} // namespace

ExploreImageView::ExploreImageView(std::function<void()> onRecreate, int currentIndex,
                                   ExploreGalleryRow currentImage, QList<ExploreGalleryRow> images, QWidget* parent)
    : ImageViewPager(std::move(onRecreate), currentIndex, parent), currentImage(std::move(currentImage)),
      images(std::move(images))
{
    setObjectName(QStringLiteral("ExploreImageView"));
}

int ExploreImageView::imageCount() const { return int(images.size()); }

// `index` must lie in 0…imageCount()-1; `at` does no recovery for other values.
PagerPicture ExploreImageView::pictureAt(int index) const { return pagerPicture(images.at(index)); }

std::optional<PagerPicture> ExploreImageView::currentPicture() const
{
    // No current row gives no picture at all, unlike a null list row, which gives an empty one.
    if (!currentImage)
        return std::nullopt;
    return pagerPicture(currentImage);
}

void ExploreImageView::didTryThis() { close(); }
