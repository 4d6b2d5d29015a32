// The camera screen, shown full screen: a live preview of one camera with
// click-to-focus, a zoom slider, a flash toggle, a front/back switch, a grid
// overlay, a shutter that takes one still, retake, a way into the photo
// library, and Skip, Cancel and Use Photo, which report to the delegate.
//
// The camera is set up on the first appearance and again on every switch;
// the session stops when the screen goes away, when the library opens and
// while a still is on show. A machine without a camera says "No Camera
// Available" in the log and disables the shutter, the switch and the flash.
// A captured still, and a picture chosen in the library, are shown scaled to
// 720 pixels wide; "Use Photo" hands the still on show to the delegate.
//
// There is no motion sensor here: the orientation a still is turned to
// changes only through `outputAccelertionData`. Main thread only.
#pragma once

#include "platform/media/CameraSource.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class CameraBarButton;
class CameraImageView;
class PDLCameraFocusSquare;
class PDLYCameraViewControllerDelegate;
class QLabel;
class QSlider;

namespace feedback_anim {
class DispatchTween;
}

namespace platform::ui {
class PhotoLibraryGrid;
class PhotoPickerResult;
}

class PDLYCameraViewController : public QWidget {
    Q_OBJECT
public:
    // Without a source the machine's cameras are used (Qt Multimedia).
    explicit PDLYCameraViewController(std::shared_ptr<platform::media::CameraSource> source = {},
                                      QWidget* parent = nullptr);
    ~PDLYCameraViewController() override;

    // Shows a new camera screen full screen over `presenter`'s window.
    static PDLYCameraViewController* presentOver(QWidget* presenter, PDLYCameraViewControllerDelegate* delegate,
                                                 std::shared_ptr<platform::media::CameraSource> source = {});

    // Not owned; the owner outlives the screen or clears it first.
    PDLYCameraViewControllerDelegate* delegate = nullptr;

    // Heights of the bars; hiding the controls moves them off by these.
    static constexpr int topBarHeight = 44;
    static constexpr int photoBarHeight = 116;
    // Width of a prepared still, in pixels.
    static constexpr float stillWidth = 720.0f;
    // The size of picture the session asks for.
    static QSize sessionPreset() { return {1280, 720}; }

    // Controls.
    CameraBarButton* photoCaptureButton = nullptr;
    CameraBarButton* cancelButton = nullptr;
    CameraBarButton* cameraToggleButton = nullptr;  // selected: the front camera
    CameraBarButton* libraryToggleButton = nullptr;
    CameraBarButton* flashToggleButton = nullptr;   // selected: flash on
    CameraBarButton* gridButton = nullptr;          // selected: grid hidden
    CameraBarButton* skipButton = nullptr;
    CameraBarButton* retakeButton = nullptr;
    CameraBarButton* doneButton = nullptr;
    QWidget* ImgViewGrid = nullptr;
    QWidget* photoBar = nullptr;
    QWidget* topBar = nullptr;
    QWidget* resultBar = nullptr;
    CameraImageView* imagePreview = nullptr;
    CameraImageView* captureImage = nullptr;
    // Says, over the black picture area, that there is no camera to show.
    QLabel* noCameraLabel = nullptr;
    QPointer<QSlider> zoomFactor;
    // The zoom the slider shows (its value counted in hundredths).
    double zoomSliderValue() const;

    // Actions.
    void snapImage();
    void retakePhoto();
    void donePhotoCapture();
    void cancel();
    void skipped();
    void switchCamera();
    void toogleFlash();
    void gridToogle();
    void switchToLibrary();
    void zoomChanged();
    void tapToFocus(const QPointF& location);

    // Operations.
    void initializeCamera();
    void capImage();
    void processImage(const QImage& image);
    static QImage imageWithImage(const QImage& image, float width);
    void setCapturedImage();
    void hideControllers();
    void showControllers();
    void disableCameraDeviceControls();
    // An accelerometer reading (in g): sets the orientation stills are turned to.
    void outputAccelertionData(double x, double y, double z);
    // Shows, on the main queue, an alert titled "<message> (<code>)" with the
    // description as its text and one button "Dismiss".
    void displayErrorOnMainQueue(int errorCode, const QString& errorDescription, const QString& message);

    // State.
    bool frontCamera() const { return FrontCamera; }
    bool haveImage() const { return haveImage_; }
    int orientationLast() const { return orientationLast_; }
    platform::media::CameraCaptureSession* session() const { return session_.get(); }
    PDLCameraFocusSquare* focusSquare() const;
    platform::ui::PhotoLibraryGrid* libraryPicker() const;
    // 0 with the controls on show, 1 with them hidden (in between while they move).
    double controlsShift() const { return controlsShift_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void layoutControls();
    void animateControls(double target);
    void replaceFocusSquare(const QPointF& centre, double fadeSeconds);
    void onPreviewFrame(const QImage& frame);
    void onPhotoCaptured(const platform::media::CapturedPhoto& photo);
    void libraryFinished(const QList<platform::ui::PhotoPickerResult>& results);
    void showStill(const QImage& still);
    void stopSession();
    std::shared_ptr<platform::media::CameraDevice> currentDevice() const;

    std::shared_ptr<platform::media::CameraSource> source_;
    std::shared_ptr<platform::media::CameraCaptureSession> session_;
    QPointer<PDLCameraFocusSquare> focusSquare_;
    QPointer<platform::ui::PhotoLibraryGrid> libraryPicker_;
    feedback_anim::DispatchTween* controlsTween_ = nullptr;
    feedback_anim::DispatchTween* gridTween_ = nullptr;

    bool FrontCamera = false;
    bool haveImage_ = false;
    // The camera is still to be set up on the next appearance.
    bool initializeCameraPending_ = true;
    int orientationLast_ = 0;
    // Cancel, Skip or Use Photo was chosen: a second click says nothing more.
    bool leaving_ = false;
    double controlsShift_ = 0.0;
    QSize lastFrameSize_;
};
