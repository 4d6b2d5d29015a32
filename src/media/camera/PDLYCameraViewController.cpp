// See PDLYCameraViewController.h.
#include "media/camera/PDLYCameraViewController.h"

#include "media/camera/CameraBarButton.h"
#include "media/camera/CameraCaptureLogic.h"
#include "media/camera/CameraImageView.h"
#include "media/camera/PDLCameraFocusSquare.h"
#include "media/camera/PDLYCameraViewControllerDelegate.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/media/CameraSourceQt.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/ui/PopupContentSize.h"
#include "platform/ui/Presenter.h"
#include "widgets/feedback/helpers/DispatchTween.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

using platform::Dispatch;
using platform::platformLog;
using platform::media::CameraDevice;
using platform::media::CameraFlashMode;
using platform::media::CameraFocusMode;
using platform::media::CameraPosition;

namespace {

// The rule-of-thirds lines laid over the preview.
class CameraGridView : public QWidget {
public:
    explicit CameraGridView(QWidget* parent) : QWidget(parent)
    {
        // The grid is raised above the preview, so without this it would swallow the clicks that
        // set the focus.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QPen(QColor(255, 255, 255, 150), 1));
        // The two passes draw at one third and two thirds. The division is in whole pixels: a view
        // 100 wide gets its upright lines at x = 33 and 66.
        for (int i = 1; i < 3; ++i) {
            const int x = width() * i / 3;
            const int y = height() * i / 3;
            painter.drawLine(x, 0, x, height());
            painter.drawLine(0, y, width(), y);
        }
    }
};

// Builds a bar with an opaque black ground. The opacity matters for the photo bar, which covers
// the result bar exactly: without the fill, Retake and Use Photo would show through between its
// buttons.
QWidget* makeBar(QWidget* parent, const char* name)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, Qt::black);
    bar->setPalette(palette);
    return bar;
}

const QString kLibraryNotLoaded = QStringLiteral("The picture chosen in the library could not be read");

} // namespace

// Builds the screen without touching a camera: `showEvent` does that, so a screen that is never
// shown starts no session. A null source is replaced here, and later code uses `source_` without a
// check.
PDLYCameraViewController::PDLYCameraViewController(std::shared_ptr<platform::media::CameraSource> source,
                                                   QWidget* parent)
    : QWidget(parent), source_(std::move(source))
{
    if (!source_)
        source_ = std::make_shared<platform::media::CameraSourceQt>();
    setObjectName(QStringLiteral("PDLYCameraViewController"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    controlsTween_ = new feedback_anim::DispatchTween(this);
    gridTween_ = new feedback_anim::DispatchTween(this);
    buildControls();

    // As loaded: the back camera wanted, no still, the flash off; the camera
    // is set up on the first appearance.
    FrontCamera = false;
    captureImage->hide();
    initializeCameraPending_ = true;
    flashToggleButton->setSelected(false);
}

// A running session is stopped before the members go. After Use Photo there is no session left,
// hence the check.
PDLYCameraViewController::~PDLYCameraViewController()
{
    if (session_)
        session_->stopRunning();
}

// Creates the screen and hands it to the presenter. If it does not end up presented, it is deleted
// here and the caller gets null, so a caller must check the result before using it.
PDLYCameraViewController* PDLYCameraViewController::presentOver(QWidget* presenter,
                                                                PDLYCameraViewControllerDelegate* delegate,
                                                                std::shared_ptr<platform::media::CameraSource> source)
{
    auto* screen = new PDLYCameraViewController(std::move(source));
    screen->delegate = delegate;
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::fullScreen;
    // Leaving goes through Cancel, Skip or Use Photo, which tell the delegate;
    // Escape is Cancel.
    options.userDismissible = false;
    // The escape action is stored in the options and may outlive the screen, so it holds a guarded
    // pointer that turns null once the screen is deleted.
    QPointer<PDLYCameraViewController> shown(screen);
    options.escapeAction = [shown] {
        if (shown)
            shown->cancel();
    };
    platform::ui::Presenter::present(screen, presenter, options);
    if (!platform::ui::Presenter::isPresented(screen)) {
        delete screen;
        return nullptr;
    }
    return screen;
}

// ---- layout ------------------------------------------------------------------

void PDLYCameraViewController::buildControls()
{
    using Glyph = CameraBarButton::Glyph;

    // The picture views, the grid and the label are children of the screen itself and are placed
    // by `layoutControls`, because they overlap and no Qt layout holds them.
    imagePreview = new CameraImageView(CameraImageView::ContentMode::aspectFill, this);
    imagePreview->setObjectName(QStringLiteral("imagePreview"));
    captureImage = new CameraImageView(CameraImageView::ContentMode::aspectFit, this);
    captureImage->setObjectName(QStringLiteral("captureImage"));
    ImgViewGrid = new CameraGridView(this);
    ImgViewGrid->setObjectName(QStringLiteral("ImgViewGrid"));
    noCameraLabel = new QLabel(QStringLiteral("No camera is connected"), this);
    noCameraLabel->setObjectName(QStringLiteral("noCameraLabel"));
    noCameraLabel->setAlignment(Qt::AlignCenter);
    noCameraLabel->setWordWrap(true);
    noCameraLabel->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.8); background: transparent;"));
    noCameraLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    noCameraLabel->hide();

    // Retake and Use Photo lie under the photo bar: they show once the bar
    // moves away for a still.
    resultBar = makeBar(this, "resultBar");
    retakeButton = new CameraBarButton(Glyph::text, QStringLiteral("Retake"), resultBar);
    retakeButton->setObjectName(QStringLiteral("retakeButton"));
    doneButton = new CameraBarButton(Glyph::text, QStringLiteral("Use Photo"), resultBar);
    doneButton->setObjectName(QStringLiteral("doneButton"));
    auto* results = new QHBoxLayout(resultBar);
    results->setContentsMargins(24, 0, 24, 0);
    results->addWidget(retakeButton);
    results->addStretch();
    results->addWidget(doneButton);

    topBar = makeBar(this, "topBar");
    cancelButton = new CameraBarButton(Glyph::text, QStringLiteral("Cancel"), topBar);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    flashToggleButton = new CameraBarButton(Glyph::flash, QStringLiteral("Flash"), topBar);
    flashToggleButton->setObjectName(QStringLiteral("flashToggleButton"));
    gridButton = new CameraBarButton(Glyph::grid, QStringLiteral("Grid"), topBar);
    gridButton->setObjectName(QStringLiteral("gridButton"));
    cameraToggleButton = new CameraBarButton(Glyph::switchCamera, QStringLiteral("Switch Camera"), topBar);
    cameraToggleButton->setObjectName(QStringLiteral("cameraToggleButton"));
    auto* top = new QHBoxLayout(topBar);
    top->setContentsMargins(12, 0, 12, 0);
    top->setSpacing(16);
    top->addWidget(cancelButton);
    top->addStretch();
    top->addWidget(flashToggleButton);
    top->addWidget(gridButton);
    top->addWidget(cameraToggleButton);

    photoBar = makeBar(this, "photoBar");
    auto* slider = new QSlider(Qt::Horizontal, photoBar);
    slider->setObjectName(QStringLiteral("zoomFactor"));
    // Zoom 1× to 5×, in hundredths.
    slider->setRange(0, 400);
    slider->setValue(0);
    slider->setFixedWidth(280);
    zoomFactor = slider;
    libraryToggleButton = new CameraBarButton(Glyph::library, QStringLiteral("Photo Library"), photoBar);
    libraryToggleButton->setObjectName(QStringLiteral("libraryToggleButton"));
    photoCaptureButton = new CameraBarButton(Glyph::shutter, QStringLiteral("Take Photo"), photoBar);
    photoCaptureButton->setObjectName(QStringLiteral("photoCaptureButton"));
    photoCaptureButton->setFixedSize(72, 72);
    skipButton = new CameraBarButton(Glyph::text, QStringLiteral("Skip"), photoBar);
    skipButton->setObjectName(QStringLiteral("skipButton"));
    auto* sliderRow = new QHBoxLayout;
    sliderRow->addStretch();
    sliderRow->addWidget(slider);
    sliderRow->addStretch();
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(24, 0, 24, 0);
    // The two side buttons get equal stretch and the shutter none, so the spare width is shared
    // between the sides and the shutter stays near the middle even though the buttons differ in
    // width.
    buttonRow->addWidget(libraryToggleButton, 1, Qt::AlignLeft | Qt::AlignVCenter);
    buttonRow->addWidget(photoCaptureButton, 0, Qt::AlignCenter);
    buttonRow->addWidget(skipButton, 1, Qt::AlignRight | Qt::AlignVCenter);
    auto* bottom = new QVBoxLayout(photoBar);
    bottom->setContentsMargins(0, 4, 0, 8);
    bottom->setSpacing(2);
    bottom->addLayout(sliderRow);
    bottom->addLayout(buttonRow);

    // Each button goes straight to a public action, so code that calls the action behaves as a
    // click does, except that the action does not look at whether its button is enabled.
    connect(photoCaptureButton, &QAbstractButton::clicked, this, [this] { snapImage(); });
    connect(retakeButton, &QAbstractButton::clicked, this, [this] { retakePhoto(); });
    connect(doneButton, &QAbstractButton::clicked, this, [this] { donePhotoCapture(); });
    connect(cancelButton, &QAbstractButton::clicked, this, [this] { cancel(); });
    connect(skipButton, &QAbstractButton::clicked, this, [this] { skipped(); });
    connect(cameraToggleButton, &QAbstractButton::clicked, this, [this] { switchCamera(); });
    connect(flashToggleButton, &QAbstractButton::clicked, this, [this] { toogleFlash(); });
    connect(gridButton, &QAbstractButton::clicked, this, [this] { gridToogle(); });
    connect(libraryToggleButton, &QAbstractButton::clicked, this, [this] { switchToLibrary(); });
    connect(slider, &QSlider::valueChanged, this, [this] { zoomChanged(); });
    // This comes last because `layoutControls` uses the views and bars without null checks.
    layoutControls();
}

// Places everything from the current size and `controlsShift_`. It runs on each resize and on each
// animation step, so it must depend on nothing else, and a resize in mid-animation keeps the bars
// where they had got to.
void PDLYCameraViewController::layoutControls()
{
    const int w = width();
    const int h = height();
    // The picture area lies between the bars as they stand when shown.
    const QRect picture(0, topBarHeight, w, std::max(0, h - topBarHeight - photoBarHeight));
    // The picture area ignores the shift, so the picture does not jump while the bars move. In a
    // screen 800 high it is 800 - 44 - 116 = 640 high; the lower limit of 0 covers a window too
    // small for both bars.
    imagePreview->setGeometry(picture);
    captureImage->setGeometry(picture);
    ImgViewGrid->setGeometry(picture);
    noCameraLabel->setGeometry(picture.adjusted(24, 0, -24, 0));
    noCameraLabel->raise();
    resultBar->setGeometry(0, h - photoBarHeight, w, photoBarHeight);
    // The bars leave in opposite directions, each by its own height times the shift. At a shift of
    // 0.5 the top bar stands at y = -22 and the photo bar 58 below its resting place, which
    // uncovers the upper half of the result bar.
    topBar->setGeometry(0, -int(std::lround(topBarHeight * controlsShift_)), w, topBarHeight);
    photoBar->setGeometry(0, h - photoBarHeight + int(std::lround(photoBarHeight * controlsShift_)), w,
                          photoBarHeight);
    // The grid lies over the preview but under a still.
    ImgViewGrid->raise();
    captureImage->raise();
    // The result bar must be raised before the photo bar, which has the same rectangle when the
    // controls are on show and has to hide it and take its clicks.
    resultBar->raise();
    photoBar->raise();
    topBar->raise();
}

void PDLYCameraViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

// Gives the slider's hundredths as a number from 0 to 4: a slider value of 150 gives 1.5. This is
// not yet the zoom factor; `zoomChanged` converts it. A slider that is gone counts as 0.
double PDLYCameraViewController::zoomSliderValue() const { return zoomFactor ? zoomFactor->value() / 100.0 : 0.0; }

// ---- appearance --------------------------------------------------------------

void PDLYCameraViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, and are not an appearance of the screen.
    if (event->spontaneous())
        return;
    if (initializeCameraPending_) {
        // The flag is cleared before the set-up, so a further show event cannot start it a second
        // time.
        initializeCameraPending_ = false;
        initializeCamera();
    }
}

void PDLYCameraViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hiding by the program stops the session, which is also how Cancel and Skip come to stop it.
    // Minimising the window is spontaneous and leaves it running.
    if (!event->spontaneous())
        stopSession();
}

void PDLYCameraViewController::stopSession()
{
    if (session_)
        session_->stopRunning();
}

PDLCameraFocusSquare* PDLYCameraViewController::focusSquare() const { return focusSquare_; }

platform::ui::PhotoLibraryGrid* PDLYCameraViewController::libraryPicker() const { return libraryPicker_; }

std::shared_ptr<CameraDevice> PDLYCameraViewController::currentDevice() const
{
    // The device is read from the session each time and not kept, so it follows a camera switch by
    // itself. It is null before the first set-up and after Use Photo has dropped the session, and
    // callers must check for that.
    return session_ ? session_->inputDevice() : nullptr;
}

// ---- camera set-up -----------------------------------------------------------

void PDLYCameraViewController::initializeCamera()
{
    // A new session and, with it, a new preview.
    if (session_)
        session_->stopRunning();
    // A fresh session is made on every call, so a switch need not take the old camera's input and
    // output out of the old session.
    session_ = source_->makeSession();
    session_->setSessionPreset(sessionPreset());
    // The last picture of the previous camera is wiped, and its size with it. Until a new frame
    // arrives, `tapToFocus` falls back on the preset size.
    imagePreview->setImage(QImage());
    lastFrameSize_ = QSize();
    QPointer<PDLYCameraViewController> self(this);
    // The session keeps this handler and may call it after the screen has gone, so the screen is
    // reached through a guarded pointer.
    session_->setPreviewHandler([self](const QImage& frame) {
        if (self)
            self->onPreviewFrame(frame);
    });

    // The label is settled before the early return, so it is right on both paths: shown without
    // devices, hidden again if a later set-up finds one.
    noCameraLabel->setHidden(!source_->devices().isEmpty());
    if (source_->devices().isEmpty()) {
        platformLog(QStringLiteral("No Camera Available"));
        disableCameraDeviceControls();
        // With no device the set-up ends here: the session exists but gets no input, and the
        // preview gets neither a tap handler nor a focus square from this call.
        return;
    }

    // Both cameras are looked up, but `FrontCamera` alone decides which is used. There is no
    // fallback to the other: if the wanted one is missing, `device` stays null and the error
    // branch logs it.
    const std::shared_ptr<CameraDevice> back = camera_logic::chooseBackCamera(*source_);
    const std::shared_ptr<CameraDevice> front = camera_logic::chooseFrontCamera(*source_);

    std::shared_ptr<CameraDevice> device;
    if (!FrontCamera) {
        if (back && back->hasFlash()) {
            if (back->lockForConfiguration()) {
                // The flash button holds the user's choice across switches, so coming back from
                // the front camera puts the device in line with the button again.
                back->setFlashMode(flashToggleButton->isSelected() ? CameraFlashMode::on : CameraFlashMode::off);
                back->unlockForConfiguration();
            }
            flashToggleButton->setEnabled(true);
        } else {
            flashToggleButton->setEnabled(false);
        }
        device = back;
    } else {
        // The flash is not offered for the front camera; `toogleFlash` also returns at once in
        // that case.
        flashToggleButton->setEnabled(false);
        device = front;
    }

    QString error;
    if (!device)
        error = QStringLiteral("No camera faces that way.");
    // The photo output and the start depend on the input being accepted. If it is refused, the
    // session stays stopped, the reason goes to the log, and the shutter is left as it was.
    if (device && session_->addInput(device, &error)) {
        session_->addPhotoOutput(true);
        session_->startRunning();
    } else {
        platformLog(QStringLiteral("ERROR: trying to open camera: ") + error);
    }

    imagePreview->setTapHandler([self](const QPointF& location) {
        if (self)
            self->tapToFocus(location);
    });
    // A square in the middle of the preview fades over one second as a first hint of where the
    // focus lies. Its centre is in the preview's own coordinates, like a tap's: for a preview of
    // 900 × 640 it is (450, 320).
    replaceFocusSquare(QPointF(imagePreview->width() / 2.0, imagePreview->height() / 2.0), 1.0);
}

void PDLYCameraViewController::disableCameraDeviceControls()
{
    cameraToggleButton->setEnabled(false);
    flashToggleButton->setEnabled(false);
    photoCaptureButton->setEnabled(false);
}

void PDLYCameraViewController::onPreviewFrame(const QImage& frame)
{
    // The frame size is needed to map taps. The preview crops its frames to fill the view, so the
    // view's size alone does not tell which part of the frame lies under a click.
    lastFrameSize_ = frame.size();
    imagePreview->setImage(frame);
}

// Keeps at most one square, a child of the preview. The earlier one is deleted at once, even in
// mid-fade, and its tween goes with it. A faded square is fully transparent but is not deleted
// here; it stays until the next call replaces it or the preview goes.
void PDLYCameraViewController::replaceFocusSquare(const QPointF& centre, double fadeSeconds)
{
    if (focusSquare_)
        delete focusSquare_.data();
    auto* square = new PDLCameraFocusSquare(centre, imagePreview);
    focusSquare_ = square;
    square->show();
    // The tween is a child of the square, so it cannot outlive it; that is why the step may hold
    // the plain pointer.
    auto* tween = new feedback_anim::DispatchTween(square);
    tween->start(fadeSeconds, [square](double t) { ViewHelpers::setAlpha(square, 1.0 - t); });
}

// ---- actions -----------------------------------------------------------------

void PDLYCameraViewController::tapToFocus(const QPointF& location)
{
    const QSizeF frame = lastFrameSize_.isEmpty() ? QSizeF(sessionPreset()) : QSizeF(lastFrameSize_);
    const QPointF point = camera_logic::devicePointOfInterest(location, QSizeF(imagePreview->size()), frame);
    replaceFocusSquare(location, 1.5);
    const std::shared_ptr<CameraDevice> device = currentDevice();
    if (!device || !device->isFocusPointOfInterestSupported() || !device->isFocusModeSupported(CameraFocusMode::autoFocus))
        return;
    // The settings may be changed only while the configuration lock is held. If it is refused the
    // tap has no effect on the device, and each successful lock must be matched by an unlock.
    if (!device->lockForConfiguration())
        return;
    device->setFocusPointOfInterest(point);
    device->setFocusMode(CameraFocusMode::autoFocus);
    device->unlockForConfiguration();
    platformLog(QStringLiteral("Changed Focus"));
}

// Runs on every movement of the slider. Without a device, or if the lock is refused, the movement
// is dropped and not repeated later.
void PDLYCameraViewController::zoomChanged()
{
    const std::shared_ptr<CameraDevice> device = currentDevice();
    if (!device || !device->lockForConfiguration())
        return;
    device->setVideoZoomFactor(camera_logic::zoomFactorForSliderValue(zoomSliderValue()));
    device->unlockForConfiguration();
}

void PDLYCameraViewController::toogleFlash()
{
    if (FrontCamera)
        return;
    // The button changes first and the device follows it, so `isSelected` is the one record of
    // whether the flash is wanted.
    flashToggleButton->setSelected(!flashToggleButton->isSelected());
    const bool on = flashToggleButton->isSelected();
    // Looks for a back camera that has a flash and sets that one, then stops at the `break`. Front
    // cameras, null entries and back cameras without a flash are passed over.
    for (const std::shared_ptr<CameraDevice>& device : source_->devices()) {
        if (!device || device->position() != CameraPosition::back)
            continue;
        platformLog(QStringLiteral("Device position : back"));
        if (!device->hasFlash())
            continue;
        if (device->lockForConfiguration()) {
            device->setFlashMode(on ? CameraFlashMode::on : CameraFlashMode::off);
            device->unlockForConfiguration();
        }
        break;
    }
}

// The old session stops at once, and the new choice is stored before the delay because
// `initializeCamera` reads `FrontCamera` when it runs. The delay lets this click finish first; the
// guarded pointer covers a screen deleted in between.
void PDLYCameraViewController::switchCamera()
{
    stopSession();
    cameraToggleButton->setSelected(!cameraToggleButton->isSelected());
    FrontCamera = cameraToggleButton->isSelected();
    QPointer<PDLYCameraViewController> self(this);
    Dispatch::mainAfter(0.001, [self] {
        if (self)
            self->initializeCamera();
    });
}

void PDLYCameraViewController::gridToogle()
{
    const bool wasSelected = gridButton->isSelected();
    gridButton->setSelected(!wasSelected);
    // The fade starts from the present opacity, not from 0 or 1, so a click in mid-fade turns
    // round without a jump. Going from 0.4 to 1, the opacity at t = 0.5 is 0.4 + 0.6 × 0.5 = 0.7.
    const double from = ViewHelpers::alpha(ImgViewGrid);
    const double to = wasSelected ? 1.0 : 0.0;
    QPointer<QWidget> grid(ImgViewGrid);
    gridTween_->start(0.2, [grid, from, to](double t) {
        if (grid)
            ViewHelpers::setAlpha(grid, from + (to - from) * t);
    });
}

void PDLYCameraViewController::snapImage()
{
    // The shutter is disabled before the request goes out, since the picture arrives through a
    // callback and a second click meanwhile would ask for another. `retakePhoto` enables it again.
    photoCaptureButton->setEnabled(false);
    if (!haveImage_) {
        // An earlier still is cleared before the view is shown, so the old picture does not appear
        // while the new one is awaited.
        captureImage->setImage(QImage());
        captureImage->show();
        imagePreview->hide();
        capImage();
    } else {
        captureImage->hide();
        imagePreview->show();
        haveImage_ = false;
    }
}

void PDLYCameraViewController::capImage()
{
    if (!session_)
        return;
    platform::media::CameraPhotoSettings settings;
    settings.highResolutionPhotoEnabled = true;
    QPointer<PDLYCameraViewController> self(this);
    // The result comes through a callback, perhaps after the screen has closed, hence the guarded
    // pointer. From there `onPhotoCaptured` carries on.
    session_->capturePhoto(settings, [self](const platform::media::CapturedPhoto& photo) {
        if (self)
            self->onPhotoCaptured(photo);
    });
}

void PDLYCameraViewController::onPhotoCaptured(const platform::media::CapturedPhoto& photo)
{
    // An error is logged but does not decide the path; the image does. Without an image the
    // session still stops and the bars still move away, so Retake can be reached.
    if (photo.hasError())
        platformLog(QStringLiteral("error : ") + photo.errorDescription);
    if (!photo.image.isNull())
        processImage(photo.image);
    else
        setCapturedImage();
}

QImage PDLYCameraViewController::imageWithImage(const QImage& image, float width)
{
    return camera_logic::imageScaledToWidth(image, width);
}

// Prepares a captured still: scale, turn, show. `haveImage_` is set first, and from then on
// `libraryFinished` will not restart the preview behind the still.
void PDLYCameraViewController::processImage(const QImage& image)
{
    haveImage_ = true;
    const QImage scaled = imageWithImage(image, stillWidth);
    const QString line = camera_logic::orientationLogLine(orientationLast_);
    if (!line.isEmpty())
        platformLog(line);
    // The turn follows the scaling, so the 720 pixels are the width before turning. The
    // orientation is the one known now; a later reading does not turn a still already on show.
    const QImage turned =
        camera_logic::applyStillOrientation(scaled, camera_logic::stillOrientationFor(orientationLast_));
    captureImage->setImage(turned);
    setCapturedImage();
}

// The common end of a capture, with or without an image, and of a library choice: the preview
// stops and the bars give way to Retake and Use Photo.
void PDLYCameraViewController::setCapturedImage()
{
    stopSession();
    hideControllers();
}

void PDLYCameraViewController::hideControllers() { animateControls(1.0); }

void PDLYCameraViewController::showControllers() { animateControls(0.0); }

// Moves the bars to a target of 1 (hidden) or 0 (shown), starting from wherever they stand, so a
// reversal in mid-movement does not jump.
void PDLYCameraViewController::animateControls(double target)
{
    const double from = controlsShift_;
    QPointer<PDLYCameraViewController> self(this);
    controlsTween_->start(0.2, [self, from, target](double t) {
        if (!self)
            return;
        // Position and opacity follow the same value. Hiding from rest, at t = 0.25 the shift is
        // 0.25: the top bar is 11 points up, the photo bar 29 down, and both are at 0.75 opacity.
        self->controlsShift_ = from + (target - from) * t;
        ViewHelpers::setAlpha(self->topBar, 1.0 - self->controlsShift_);
        ViewHelpers::setAlpha(self->photoBar, 1.0 - self->controlsShift_);
        self->layoutControls();
    });
}

// Leaves the still and returns to the live preview. The session was stopped, not dropped, so it is
// started again with the input it already has; no new set-up is needed.
void PDLYCameraViewController::retakePhoto()
{
    photoCaptureButton->setEnabled(true);
    captureImage->setImage(QImage());
    captureImage->hide();
    imagePreview->show();
    showControllers();
    haveImage_ = false;
    FrontCamera = false;
    if (session_)
        session_->startRunning();
}

void PDLYCameraViewController::switchToLibrary()
{
    stopSession();
    // One picker at a time: a further call while one is open does nothing more than stop the
    // session.
    if (libraryPicker_)
        return;
    auto* picker = new platform::ui::PhotoLibraryGrid;
    platform::ui::PhotoPickerConfiguration configuration;
    configuration.filter = platform::ui::PhotoPickerConfiguration::Filter::images;
    configuration.selectionLimit = 1;
    picker->setConfiguration(configuration);
    libraryPicker_ = picker;
    QPointer<PDLYCameraViewController> self(this);
    // `libraryFinished` also handles an empty result, which is how the preview comes back after
    // the picker closes with nothing chosen.
    connect(picker, &platform::ui::PhotoLibraryGrid::finishedPicking, this,
            [self](const QList<platform::ui::PhotoPickerResult>& results) {
                if (self)
                    self->libraryFinished(results);
            });
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    options.preferredContentSize = kPopupContentSize;
    options.animated = true;
    platform::ui::Presenter::present(picker, this, options);
}

// Sorts out three outcomes: a readable picture becomes the still; an unreadable one is logged and
// treated like no choice; an empty list just brings the preview back.
void PDLYCameraViewController::libraryFinished(const QList<platform::ui::PhotoPickerResult>& results)
{
    const QImage picked = results.isEmpty() ? QImage() : results.first().loadImage();
    if (libraryPicker_)
        platform::ui::Presenter::dismiss(libraryPicker_, true);
    // The pointer is cleared without waiting for the picker to be deleted, so the library can be
    // opened again straight away.
    libraryPicker_ = nullptr;
    if (!picked.isNull()) {
        showStill(picked);
        return;
    }
    if (!results.isEmpty())
        platformLog(kLibraryNotLoaded);
    // Nothing chosen: the live preview comes back.
    if (!haveImage_ && session_ && session_->inputDevice())
        session_->startRunning();
}

void PDLYCameraViewController::showStill(const QImage& still)
{
    // A library picture is shown as a capture is, but keeps the way it was
    // stored: the device's orientation says nothing about it.
    haveImage_ = true;
    photoCaptureButton->setEnabled(false);
    captureImage->setImage(imageWithImage(still, stillWidth));
    captureImage->show();
    imagePreview->hide();
    setCapturedImage();
}

// Hands over the still on show. The session is stopped and dropped first, so the camera is no
// longer in use by this screen while the delegate deals with the picture.
void PDLYCameraViewController::donePhotoCapture()
{
    if (leaving_)
        return;
    // The flag is set before the delegate is called, so if the delegate calls `cancel` or
    // `skipped` in turn, that call returns at once and nothing is reported twice.
    leaving_ = true;
    stopSession();
    session_.reset();
    if (delegate)
        delegate->didFinishPickingImage(captureImage->image(), QVariantMap());
    platform::ui::Presenter::dismiss(this, false);
}

// Also the Escape action. The session is not stopped here; that happens when the screen is hidden,
// or at the latest in the destructor.
void PDLYCameraViewController::cancel()
{
    if (leaving_)
        return;
    leaving_ = true;
    if (delegate)
        delegate->yCameraControllerDidCancel();
    platform::ui::Presenter::dismiss(this, true);
}

// Works as `cancel` does but tells the delegate that the step was skipped, so the two ways of
// leaving without a picture can be told apart.
void PDLYCameraViewController::skipped()
{
    if (leaving_)
        return;
    leaving_ = true;
    if (delegate)
        delegate->yCameraControllerdidSkipped();
    platform::ui::Presenter::dismiss(this, true);
}

void PDLYCameraViewController::outputAccelertionData(double x, double y, double z)
{
    // The previous orientation goes in with the reading, and the answer replaces it.
    // `processImage` uses the value that stands when a capture arrives.
    orientationLast_ = camera_logic::orientationForAcceleration(x, y, z, orientationLast_);
}

void PDLYCameraViewController::displayErrorOnMainQueue(int errorCode, const QString& errorDescription,
                                                       const QString& message)
{
    QPointer<PDLYCameraViewController> self(this);
    // The alert is built inside the queued call, because widgets belong to the main thread. The
    // texts are captured by value since the caller's strings may be gone by then, and a closed
    // screen shows nothing.
    Dispatch::main([self, errorCode, errorDescription, message] {
        if (!self)
            return;
        // For the message "Capture failed" and code 7 the title reads "Capture failed (7)".
        auto* alert = new platform::ui::ActionSheet(QStringLiteral("%1 (%2)").arg(message).arg(errorCode),
                                                    errorDescription, platform::ui::ActionSheet::Style::alert);
        alert->addAction(QStringLiteral("Dismiss"), platform::ui::ActionSheet::ActionStyle::cancel);
        alert->present(self);
    });
}
