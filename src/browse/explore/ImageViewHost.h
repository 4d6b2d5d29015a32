// The screen that shows the gallery pager (`ImageView`) as a sheet. Its
// presenter fills in the list, the picture to start on and the delegate,
// then presents it. "Try this" closes the sheet without animation and, once
// it has gone, hands the stored prompt to the delegate.
#pragma once

#include "settings/GalleryImage.h"

#include <QList>
#include <QWidget>

#include <optional>

class DemoImageDelegate;
class ImageView;

class ImageViewHost : public QWidget {
    Q_OBJECT
public:
    explicit ImageViewHost(QWidget* parent = nullptr);
    ~ImageViewHost() override;

    // Set by the presenter before the host shows.
    int currentIndex = 0;
    std::optional<GalleryImage> currentImage;
    std::optional<QList<GalleryImage>> images;
    DemoImageDelegate* delegate = nullptr;

    // Builds the pager from the fields above; runs once, on the first showing.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return view_ != nullptr; }
    ImageView* view() const { return view_; }

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void recreate();

    ImageView* view_ = nullptr;
};
