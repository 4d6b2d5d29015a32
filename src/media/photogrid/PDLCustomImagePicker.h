// The photo grid: a full-screen chooser over the photo library, newest first,
// a page of up to 100 photos at a time (the next page when the grid is
// scrolled to its end), optionally only photos taken at a known place or only
// photos that carry depth. Each thumbnail shows a heart for a favourite and a
// badge for depth; a long press shows the photo large over a dimmed backdrop,
// which a tap or a drag away closes. The bar above the grid cancels, opens
// the library picker as a popover, the camera screen and, when enabled, the
// demo samples.
//
// Choosing a photo loads it at full quality (at most `maxAssetSize` pixels on
// its longest side) with its metadata and depth map off the main thread and
// hands it to the delegate: through `setNewImage` when it carries depth,
// through `singleImageSelected` otherwise. The picker then closes itself; it
// also closes when the photo cannot be loaded, after saying so.
//
// Only the main thread changes the list, the paging state and the grid. A
// page is scanned on a global queue; while one is being scanned a further
// scroll to the end is ignored, and a restart of the list drops the page of
// the pass it interrupted. Timing goes through the dispatch layer.
#pragma once

#include "media/SamplePhotosViewDelegate.h"
#include "media/camera/PDLYCameraViewControllerDelegate.h"
#include "media/photogrid/PhotoGridModel.h"
#include "platform/photos/PhotoLibrary.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <memory>
#include <optional>

class PDLCustomImagePickerDelegate;
namespace platform::media {
class CameraSource;
}
class PDLDepthData;
class PDLPhotoPickerCell;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace photo_grid {
struct ChosenPhoto;
class ContentView;
class DimmedView;
class PreviewView;
}

class PDLCustomImagePicker : public QWidget,
                             public SamplePhotosViewDelegate,
                             public PDLYCameraViewControllerDelegate {
    Q_OBJECT
public:
    enum class GestureState { began, changed, ended, cancelled };

    explicit PDLCustomImagePicker(QWidget* parent = nullptr);
    ~PDLCustomImagePicker() override;

    // Presents a new picker full screen over `presenter`'s window, without animation.
    static PDLCustomImagePicker* presentOver(QWidget* presenter, PDLCustomImagePickerDelegate* delegate);

    // Not owned; the owner outlives the picker or clears this first.
    PDLCustomImagePickerDelegate* delegate = nullptr;

    QScrollArea* collectionView = nullptr;
    QProgressBar* progressView = nullptr;
    QWidget* vDimmed() const;
    QLabel* ivPreview() const;
    QPushButton* epicPhotoButton = nullptr;
    QPushButton* nextButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* photoLibraryButton = nullptr;
    QPushButton* cameraButton = nullptr;
    // Where the camera screen takes pictures from; none: the machine's cameras.
    std::shared_ptr<platform::media::CameraSource> cameraSource;
    QCheckBox* depthCheckBox = nullptr;

    QList<platform::PhotoAsset> assets;
    QList<platform::PhotoAsset> highLightThese;
    bool multiSelect = false;
    float maxAssetSize = 4096;
    bool showOnlyPhotosWithGPS = false;
    bool showOnlyPhotosWithDepth = false;
    bool hideNextButton = true;
    std::unique_ptr<PDLDepthData> pdlDepthData;
    int lastNumber = 0;
    bool hasReachedEnd = false;

    // The size of a grid item, and the backdrop's alpha (may leave 0…1 while dragged).
    QSizeF itemSize() const { return itemSize_; }
    double dimmedAlpha() const;
    // True while a page is being scanned.
    bool isScanning() const { return scanning_; }

    // Grid.
    int numberOfItems() const { return int(assets.size()); }
    PDLPhotoPickerCell* cellForItem(int row) const;
    // The row whose frame contains `point` (grid content coordinates, edges included), or −1.
    int rowAt(QPointF point) const;
    void didSelectItem(int row);
    void scrollViewDidEndDecelerating();
    void reloadData();

    // Paging.
    void loadPhotos();
    void resetPhotos();

    // Choosing.
    void returnAsset(const std::optional<platform::PhotoAsset>& asset);
    void returnImages();
    static std::optional<QVariantMap> metadataFromImageData(const QByteArray& data);

    // Controls and alerts.
    void enableEpicPhotos(bool enabled);
    void photoRollAccessDisabled();
    void displayErrorOnMainQueue(const QString& title, const QString& message);
    void showProgressView();
    void hideProgressView();
    void setLoaderProgress(double progress);

    // Preview.
    void showPreview(int row);
    void hidePreview();

    // Actions.
    void cancelPressed();
    void donePressed();
    void onPhotoLibrary();
    void onEpicPhotos();
    void showPhotosWithDepth(bool on);
    // `location` in grid content coordinates.
    void onLongTapForPreview(GestureState state, QPointF location);
    void onTapOnDimmedView();
    // `translationY`: the vertical movement since the previous step.
    void onPanToClosePreview(GestureState state, double translationY);

    // The demo samples' answer.
    void samplePhoto(const QImage& photo, const QImage& depthMap) override;

    // The camera screen's answer and hooks: a taken picture is delivered and
    // the picker stays open. `showCamera` (the Camera button) presents the
    // camera screen full screen over the picker.
    void didFinishPickingImage(const QImage& image, const QVariantMap& metadata) override;
    void showCamera();
    void addLiveCamera() {}
    void cameraAccessDisabled() {}
    bool checkForCamera() const { return true; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void viewDidLoad();
    void pageScanned(quint64 generation, const photo_grid::Page& page, int albumCount);
    void deliverChosenPhoto(const photo_grid::ChosenPhoto& chosen);
    void closePicker();
    void layoutGrid();
    void libraryPicked(const QString& path);

    photo_grid::ContentView* content_ = nullptr;
    photo_grid::DimmedView* dimmed_ = nullptr;
    QPointer<photo_grid::PreviewView> preview_;
    QList<PDLPhotoPickerCell*> cells_;
    QSizeF itemSize_;
    QPointer<QWidget> libraryPicker_;
    bool scanning_ = false;
    // A chosen photo is loading.
    bool choosing_ = false;
    quint64 generation_ = 0;
    bool closing_ = false;
    // Where the preview's centre is, in the backdrop's coordinates, while it is dragged.
    QPointF previewCentre_;
};
