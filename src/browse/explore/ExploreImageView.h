// The explore screen's full-screen pager over its gallery rows. It pages
// like the gallery pager; "Try this" stores the prompt, lets the explore
// screen's owner take it (`onRecreate`), then closes the pager itself.
#pragma once

#include "browse/explore/ExploreDocumentStore.h"
#include "browse/explore/ImageViewPager.h"

#include <QList>

class ExploreImageView : public ImageViewPager {
    Q_OBJECT
public:
    ExploreImageView(std::function<void()> onRecreate, int currentIndex, ExploreGalleryRow currentImage,
                     QList<ExploreGalleryRow> images, QWidget* parent = nullptr);

    ExploreGalleryRow currentImage;
    QList<ExploreGalleryRow> images;

protected:
    int imageCount() const override;
    PagerPicture pictureAt(int index) const override;
    std::optional<PagerPicture> currentPicture() const override;
    // The pager closes itself once the prompt has been handed on.
    void didTryThis() override;
};
