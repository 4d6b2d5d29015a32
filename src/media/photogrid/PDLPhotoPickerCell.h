// One thumbnail of the photo grid: the photo cut to its top, a heart for a
// favourite, a depth badge for a photo that carries depth, and a tick for a
// chosen photo. The thumbnail and the depth check are read off the main
// thread; a result that arrives after the cell moved on to another asset is
// dropped. The cell takes no mouse input: the grid handles presses.
#pragma once

#include "platform/photos/PhotoLibrary.h"

#include <QWidget>

#include <optional>

class QLabel;

class PDLPhotoPickerCell : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* reuseIdentifier = "PDLPhotoPickerCell";

    explicit PDLPhotoPickerCell(QWidget* parent = nullptr);

    QLabel* photoImageView = nullptr;
    QLabel* tickView = nullptr;
    QWidget* depthLabel = nullptr;
    QLabel* favoriteIcon = nullptr;
    const std::optional<platform::PhotoAsset>& asset() const { return asset_; }

    QLabel* getImageView() const { return photoImageView; }
    void showTick();
    void hideTick();
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    void performSelectionAnimations() {}

    // Hides the heart and the badge and clears the picture.
    void prepareForReuse();
    // Shows `asset` (none is ignored): the heart at once, the thumbnail and
    // the badge once they are read. `thumbnailSize` is in pixels.
    void setAsset(const std::optional<platform::PhotoAsset>& asset, QSize thumbnailSize);
    // Forgets the asset, so that results still on their way are dropped.
    void clearAsset();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<platform::PhotoAsset> asset_;
    QImage image_;
    quint64 generation_ = 0;
};

// The camera tile: registered with the grid but never placed in it.
class PDLCameraCell : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* reuseIdentifier = "PDLCameraCell";

    explicit PDLCameraCell(QWidget* parent = nullptr);

    QLabel* photoImageView = nullptr;
    QLabel* tickView = nullptr;

    QLabel* getImageView() const { return photoImageView; }
    void showTick();
    void hideTick();
};
