/*
 * Supplies the pager with gallery records, turning each into a picture and its prompt when the
 * pager asks for it.
 */
#include "browse/explore/ImageView.h"

namespace {

PagerPicture pagerPicture(const GalleryImage& record) { return {record.icon.value_or(QImage()), record.prompt}; }

} // namespace

ImageView::ImageView(std::function<void()> onRecreate, int currentIndex, std::optional<GalleryImage> currentImage,
                     QList<GalleryImage> images, QWidget* parent)
    : ImageViewPager(std::move(onRecreate), currentIndex, parent), currentImage(std::move(currentImage)),
      images(std::move(images))
{
    setObjectName(QStringLiteral("ImageView"));
}

int ImageView::imageCount() const { return int(images.size()); }

// The index must be inside the list; the pager asks only after pageStep has checked it against the
// count.
PagerPicture ImageView::pictureAt(int index) const { return pagerPicture(images.at(index)); }

std::optional<PagerPicture> ImageView::currentPicture() const
{
    if (!currentImage)
        return std::nullopt;
    return pagerPicture(*currentImage);
}
