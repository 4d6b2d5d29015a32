// The pager over gallery pictures (`GalleryImage`), as the gallery host
// shows it. The first picture is the current image's; the arrows then page
// through `images`. A record without a picture shows an empty picture.
#pragma once

#include "browse/explore/ImageViewPager.h"
#include "settings/GalleryImage.h"

#include <QList>

#include <optional>

class ImageView : public ImageViewPager {
    Q_OBJECT
public:
    ImageView(std::function<void()> onRecreate, int currentIndex, std::optional<GalleryImage> currentImage,
              QList<GalleryImage> images, QWidget* parent = nullptr);

    std::optional<GalleryImage> currentImage;
    QList<GalleryImage> images;

protected:
    int imageCount() const override;
    PagerPicture pictureAt(int index) const override;
    std::optional<PagerPicture> currentPicture() const override;
};
