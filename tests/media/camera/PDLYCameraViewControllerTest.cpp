// The camera screen over described cameras: presented full screen over a
// window, driven by clicks, with time on the virtual clock. A machine
// without a camera; a webcam alone (it counts as the front camera); a back
// camera with a flash beside a front one; zoom, focus and grid; a still
// taken, shown and handed on by Use Photo; retake; a failed capture; a
// picture chosen in the real photo library; leaving by Cancel or Skip.
#include "media/camera/CameraBarButton.h"
#include "media/camera/CameraImageView.h"
#include "media/camera/PDLCameraFocusSquare.h"
#include "media/camera/PDLYCameraViewController.h"
#include "media/camera/PDLYCameraViewControllerDelegate.h"

#include "media/pickers/PickerFixture.h"
#include "platform/media/CameraSourceFake.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/ui/Presenter.h"
#include "widgets/feedback/helpers/ViewHelpers.h"
#include "support/LogLines.h"

#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QSlider>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using platform::media::CameraDeviceFake;
using platform::media::CameraDeviceType;
using platform::media::CameraFlashMode;
using platform::media::CameraFocusMode;
using platform::media::CameraPosition;
using platform::media::CameraSessionFake;
using platform::media::CameraSourceFake;
using platform::ui::PresentationRecorder;
using platform::ui::Presenter;

namespace {

QStringList& loggedLines()
{
    static QStringList lines;
    return lines;
}

void captureLog(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtInfoMsg)
        loggedLines().append(text);
}

struct Delivery {
    QImage image;
    QVariantMap metadata;
    bool screenStillPresented = false;
};

class RecordingDelegate final : public PDLYCameraViewControllerDelegate {
public:
    void yCameraControllerdidSkipped() override { ++skips; }
    void yCameraControllerDidCancel() override { ++cancels; }
    void didFinishPickingImage(const QImage& image, const QVariantMap& metadata) override
    {
        deliveries.append({image, metadata, screen && Presenter::isPresented(screen)});
    }
    int skips = 0;
    int cancels = 0;
    QList<Delivery> deliveries;
    QPointer<QWidget> screen;
};

CameraDeviceFake::Description device(const char* id, CameraPosition position, bool flash = false)
{
    CameraDeviceFake::Description d;
    d.uniqueID = QString::fromLatin1(id);
    d.name = d.uniqueID;
    d.position = position;
    d.hasFlash = flash;
    return d;
}

class CameraScreenTest : public picker_test::PickerTest {
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        loggedLines().clear();
        previousHandler_ = qInstallMessageHandler(captureLog);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler_);
        PickerTest::TearDown();
    }

    PDLYCameraViewController* open(const QList<CameraDeviceFake::Description>& devices)
    {
        source = std::make_shared<CameraSourceFake>(devices);
        screen = PDLYCameraViewController::presentOver(host.get(), &delegate, source);
        delegate.screen = screen;
        clock().runAll();
        return screen;
    }

    void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        clock().runAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CameraSessionFake* session() const { return static_cast<CameraSessionFake*>(screen->session()); }
    std::shared_ptr<CameraDeviceFake> fakeDevice(const char* id) const { return source->device(QString::fromLatin1(id)); }
    QString inputID() const
    {
        return session() && session()->inputDevice() ? session()->inputDevice()->uniqueID() : QString();
    }

    PresentationRecorder recorder{true};
    RecordingDelegate delegate;
    std::shared_ptr<CameraSourceFake> source;
    QPointer<PDLYCameraViewController> screen;

private:
    QtMessageHandler previousHandler_ = nullptr;
    // The program's own lines are captured too.
    testing_support::ProgramLogLines programLogLines;
};

TEST_F(CameraScreenTest, WithoutACameraItSaysSoAndOffersOnlyCancelAndSkip)
{
    ASSERT_TRUE(open({}));
    ASSERT_EQ(recorder.presentations.size(), 1);
    EXPECT_EQ(recorder.presentations.first().style, platform::ui::PresentationStyle::fullScreen);
    EXPECT_TRUE(loggedLines().contains(QStringLiteral("No Camera Available")));
    // The black picture area says why it is black.
    ASSERT_TRUE(screen->noCameraLabel);
    EXPECT_TRUE(screen->noCameraLabel->isVisible());
    EXPECT_FALSE(screen->noCameraLabel->text().isEmpty());
    EXPECT_TRUE(screen->imagePreview->geometry().contains(screen->noCameraLabel->geometry().center()));
    EXPECT_FALSE(screen->photoCaptureButton->isEnabled());
    EXPECT_FALSE(screen->cameraToggleButton->isEnabled());
    EXPECT_FALSE(screen->flashToggleButton->isEnabled());
    EXPECT_TRUE(screen->cancelButton->isEnabled());
    EXPECT_TRUE(screen->skipButton->isEnabled());
    ASSERT_TRUE(screen->session());
    EXPECT_FALSE(screen->session()->inputDevice());
    EXPECT_FALSE(screen->session()->isRunning());
    // No camera, no focusing: a click on the preview leaves no square.
    EXPECT_FALSE(screen->imagePreview->hasTapHandler());
    QTest::mouseClick(screen->imagePreview, Qt::LeftButton, {}, QPoint(200, 200));
    clock().runAll();
    EXPECT_FALSE(screen->focusSquare());

    click(screen->cancelButton);
    EXPECT_EQ(delegate.cancels, 1);
    EXPECT_EQ(delegate.skips, 0);
    EXPECT_TRUE(delegate.deliveries.isEmpty());
    ASSERT_EQ(recorder.dismissals.size(), 1);
    EXPECT_TRUE(recorder.dismissals.first().animated);
    EXPECT_FALSE(screen);
}

TEST_F(CameraScreenTest, AWebcamAloneIsTheBackFallbackAndTheFrontCameraWithoutAFlash)
{
    ASSERT_TRUE(open({device("webcam", CameraPosition::front)}));
    EXPECT_EQ(inputID(), QStringLiteral("webcam"));
    EXPECT_TRUE(session()->isRunning());
    EXPECT_EQ(session()->sessionPreset(), QSize(1280, 720));
    EXPECT_TRUE(session()->hasPhotoOutput());
    EXPECT_TRUE(session()->highResolutionOutput());
    EXPECT_FALSE(screen->flashToggleButton->isEnabled());
    EXPECT_TRUE(screen->photoCaptureButton->isEnabled());
    EXPECT_EQ(screen->imagePreview->image().size(), QSize(1280, 720)) << "the preview shows the camera";
    EXPECT_FALSE(screen->noCameraLabel->isVisible());
    EXPECT_TRUE(loggedLines().contains(QStringLiteral("Device position : front")));

    // The set-up square marks the middle of the preview and fades in a second.
    ASSERT_TRUE(screen->focusSquare());
    EXPECT_EQ(screen->focusSquare()->geometry().center(), screen->imagePreview->rect().center());
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(screen->focusSquare()), 0.0);

    // Switching wants the front camera: the same webcam, in a new session.
    const int before = source->sessionsMade();
    click(screen->cameraToggleButton);
    EXPECT_TRUE(screen->cameraToggleButton->isSelected());
    EXPECT_TRUE(screen->frontCamera());
    EXPECT_EQ(source->sessionsMade(), before + 1);
    EXPECT_EQ(source->liveSessions().size(), 1) << "the old session is let go";
    EXPECT_EQ(inputID(), QStringLiteral("webcam"));
    EXPECT_TRUE(session()->isRunning());
    EXPECT_FALSE(screen->flashToggleButton->isEnabled());

    // The flash cannot be toggled while the front camera is wanted.
    const int locks = fakeDevice("webcam")->lockCount();
    screen->toogleFlash();
    EXPECT_FALSE(screen->flashToggleButton->isSelected());
    EXPECT_EQ(fakeDevice("webcam")->lockCount(), locks);
}

TEST_F(CameraScreenTest, TheFlashFollowsItsToggleOnTheBackCameraOnly)
{
    ASSERT_TRUE(open({device("user", CameraPosition::front), device("rear", CameraPosition::back, true)}));
    const auto rear = fakeDevice("rear");
    EXPECT_EQ(inputID(), QStringLiteral("rear"));
    EXPECT_TRUE(screen->flashToggleButton->isEnabled());
    EXPECT_FALSE(screen->flashToggleButton->isSelected());
    EXPECT_EQ(rear->flashMode(), CameraFlashMode::off);
    EXPECT_EQ(rear->lockCount(), 1) << "the set-up writes the flash under a lock";

    click(screen->flashToggleButton);
    EXPECT_TRUE(screen->flashToggleButton->isSelected());
    EXPECT_EQ(rear->flashMode(), CameraFlashMode::on);
    click(screen->flashToggleButton);
    EXPECT_EQ(rear->flashMode(), CameraFlashMode::off);
    click(screen->flashToggleButton);
    EXPECT_EQ(rear->flashMode(), CameraFlashMode::on);
    EXPECT_EQ(rear->unlockedChanges(), 0);
    EXPECT_FALSE(rear->locked());
    EXPECT_EQ(fakeDevice("user")->lockCount(), 0);

    // The front camera has no flash: the toggle is disabled and does nothing.
    click(screen->cameraToggleButton);
    EXPECT_EQ(inputID(), QStringLiteral("user"));
    EXPECT_FALSE(screen->flashToggleButton->isEnabled());
    screen->toogleFlash();
    EXPECT_TRUE(screen->flashToggleButton->isSelected());
    EXPECT_EQ(rear->flashMode(), CameraFlashMode::on);

    // Back again, the flash is set from the toggle as it stands.
    rear->setFlashMode(CameraFlashMode::off);
    click(screen->cameraToggleButton);
    EXPECT_EQ(inputID(), QStringLiteral("rear"));
    EXPECT_TRUE(screen->flashToggleButton->isEnabled());
    EXPECT_EQ(rear->flashMode(), CameraFlashMode::on);
}

TEST_F(CameraScreenTest, TheZoomIsTheSliderValuePlusOneWhenTheDeviceCanBeLocked)
{
    ASSERT_TRUE(open({device("rear", CameraPosition::back)}));
    const auto rear = fakeDevice("rear");
    struct Row {
        int sliderValue;  // hundredths
        double zoom;
    };
    for (const Row& row : {Row{150, 2.5}, Row{0, 1.0}, Row{37, 1.37}, Row{400, 5.0}}) {
        screen->zoomFactor->setValue(row.sliderValue);
        EXPECT_DOUBLE_EQ(rear->videoZoomFactor(), row.zoom) << row.sliderValue;
    }
    EXPECT_EQ(rear->unlockedChanges(), 0);
    rear->description().refusesLock = true;
    screen->zoomFactor->setValue(200);
    EXPECT_DOUBLE_EQ(rear->videoZoomFactor(), 5.0) << "a device that cannot be locked keeps its zoom";
}

TEST_F(CameraScreenTest, AClickFocusesWhereItFallsAndMovesTheSquareThere)
{
    auto noFocusPoint = device("fixed", CameraPosition::front);
    noFocusPoint.focusPointOfInterestSupported = false;
    ASSERT_TRUE(open({device("rear", CameraPosition::back), noFocusPoint}));
    const auto rear = fakeDevice("rear");
    CameraImageView* preview = screen->imagePreview;
    ASSERT_GT(preview->width(), 0);

    // A quarter in from the top left of a preview whose shape crops the
    // picture's sides: the point is found through the crop.
    const QPoint at(preview->width() / 4, preview->height() / 4);
    QTest::mouseClick(preview, Qt::LeftButton, {}, at);
    const QRectF picture = preview->imageRect();
    const QPointF expected((at.x() - picture.left()) / picture.width(), (at.y() - picture.top()) / picture.height());
    EXPECT_NEAR(rear->focusPointOfInterest().x(), expected.x(), 1e-6);
    EXPECT_NEAR(rear->focusPointOfInterest().y(), expected.y(), 1e-6);
    EXPECT_EQ(rear->focusMode(), CameraFocusMode::autoFocus);
    EXPECT_EQ(rear->unlockedChanges(), 0);
    EXPECT_EQ(loggedLines().count(QStringLiteral("Changed Focus")), 1);
    ASSERT_TRUE(screen->focusSquare());
    EXPECT_EQ(screen->focusSquare()->geometry(), QRect(at - QPoint(40, 40), QSize(80, 80)));
    clock().advance(0.75);
    EXPECT_NEAR(ViewHelpers::alpha(screen->focusSquare()), 0.5, 0.05) << "it fades over 1.5 s";
    clock().runAll();
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(screen->focusSquare()), 0.0);

    // A device that cannot be locked keeps its focus; the square moves all the same.
    rear->description().refusesLock = true;
    QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(10, 10));
    clock().runAll();
    EXPECT_NEAR(rear->focusPointOfInterest().x(), expected.x(), 1e-6);
    EXPECT_EQ(screen->focusSquare()->geometry(), QRect(-30, -30, 80, 80));
    EXPECT_EQ(loggedLines().count(QStringLiteral("Changed Focus")), 1);

    // A camera without a focus point is not touched.
    click(screen->cameraToggleButton);
    ASSERT_EQ(inputID(), QStringLiteral("fixed"));
    QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(30, 30));
    clock().runAll();
    EXPECT_EQ(fakeDevice("fixed")->lockCount(), 0);
    EXPECT_EQ(fakeDevice("fixed")->focusPointOfInterest(), QPointF(0.5, 0.5));
}

TEST_F(CameraScreenTest, ACapturedStillIsShownAtSevenHundredTwentyAndUsePhotoHandsItOn)
{
    ASSERT_TRUE(open({device("rear", CameraPosition::back, true)}));
    EXPECT_FALSE(screen->resultBar->isHidden());
    click(screen->photoCaptureButton);

    ASSERT_EQ(session()->captures().size(), 1);
    EXPECT_TRUE(session()->captures().first().highResolutionPhotoEnabled);
    EXPECT_TRUE(screen->haveImage());
    EXPECT_FALSE(screen->photoCaptureButton->isEnabled());
    EXPECT_FALSE(screen->session()->isRunning()) << "the session stops while a still is on show";
    EXPECT_TRUE(screen->captureImage->isVisible());
    EXPECT_FALSE(screen->imagePreview->isVisible());
    // The high-resolution still (2560 x 1440 from this camera), scaled to 720 wide.
    const QImage still = screen->captureImage->image();
    ASSERT_EQ(still.size(), QSize(720, 405));
    // The bars are out of the way: Retake and Use Photo show.
    EXPECT_DOUBLE_EQ(screen->controlsShift(), 1.0);
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(screen->photoBar), 0.0);
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(screen->topBar), 0.0);
    EXPECT_EQ(screen->photoBar->y(), screen->height());
    EXPECT_EQ(screen->topBar->y(), -PDLYCameraViewController::topBarHeight);
    // The still is the camera's picture: the sky of the rear camera's scene.
    const QColor sky = still.pixelColor(360, 10);
    EXPECT_GT(sky.blue(), sky.red() + 60);

    click(screen->doneButton);
    ASSERT_EQ(delegate.deliveries.size(), 1);
    EXPECT_EQ(delegate.deliveries.first().image, still);
    EXPECT_TRUE(delegate.deliveries.first().metadata.isEmpty());
    EXPECT_TRUE(delegate.deliveries.first().screenStillPresented) << "the delegate hears before the screen goes";
    ASSERT_EQ(recorder.dismissals.size(), 1);
    EXPECT_FALSE(recorder.dismissals.first().animated);
    EXPECT_FALSE(screen);
    EXPECT_TRUE(source->liveSessions().isEmpty()) << "the session is released";
}

TEST_F(CameraScreenTest, AStillIsTurnedTheWayTheDeviceWasLastHeld)
{
    ASSERT_TRUE(open({device("rear", CameraPosition::back)}));
    screen->outputAccelertionData(0.9, 0.0, 0.0);   // landscape left: a quarter turn clockwise
    screen->outputAccelertionData(0.3, 0.2, -0.9);  // nearly flat: no change
    EXPECT_EQ(screen->orientationLast(), 4);
    click(screen->photoCaptureButton);
    EXPECT_EQ(screen->captureImage->image().size(), QSize(405, 720));
    EXPECT_TRUE(loggedLines().contains(QStringLiteral("UIInterfaceOrientationLandscapeLeft")));
    // Turned clockwise, the sky (the scene's top) is now on the right.
    const QImage still = screen->captureImage->image();
    const QColor right = still.pixelColor(400, 360);
    const QColor left = still.pixelColor(5, 360);
    EXPECT_GT(right.blue(), right.green());
    EXPECT_GT(left.green(), left.blue());
}

TEST_F(CameraScreenTest, RetakeBringsThePreviewBackAndUsePhotoWithoutAStillSendsNoPicture)
{
    ASSERT_TRUE(open({device("rear", CameraPosition::back)}));
    click(screen->photoCaptureButton);
    ASSERT_TRUE(screen->haveImage());
    const int starts = session()->startCount();

    click(screen->retakeButton);
    EXPECT_FALSE(screen->haveImage());
    EXPECT_TRUE(screen->photoCaptureButton->isEnabled());
    EXPECT_TRUE(screen->imagePreview->isVisible());
    EXPECT_FALSE(screen->captureImage->isVisible());
    EXPECT_TRUE(screen->captureImage->image().isNull());
    EXPECT_DOUBLE_EQ(screen->controlsShift(), 0.0);
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(screen->photoBar), 1.0);
    EXPECT_EQ(screen->photoBar->y(), screen->height() - PDLYCameraViewController::photoBarHeight);
    EXPECT_TRUE(session()->isRunning());
    EXPECT_EQ(session()->startCount(), starts + 1);
    EXPECT_EQ(inputID(), QStringLiteral("rear")) << "the session keeps its input";

    screen->donePhotoCapture();
    clock().runAll();
    ASSERT_EQ(delegate.deliveries.size(), 1);
    EXPECT_TRUE(delegate.deliveries.first().image.isNull());
}

TEST_F(CameraScreenTest, AFailedCaptureIsLoggedAndLeavesRetakeAndUsePhotoWithNoStill)
{
    ASSERT_TRUE(open({device("rear", CameraPosition::back)}));
    session()->captureErrorCode = -11803;
    session()->captureErrorDescription = QStringLiteral("The capture was interrupted.");
    click(screen->photoCaptureButton);
    EXPECT_TRUE(loggedLines().contains(QStringLiteral("error : The capture was interrupted.")));
    EXPECT_FALSE(screen->haveImage());
    EXPECT_TRUE(screen->captureImage->image().isNull());
    EXPECT_DOUBLE_EQ(screen->controlsShift(), 1.0) << "the controls go all the same";
    EXPECT_TRUE(screen->retakeButton->isVisible());
    click(screen->retakeButton);
    EXPECT_TRUE(session()->isRunning());
    EXPECT_TRUE(screen->photoCaptureButton->isEnabled());
}

TEST_F(CameraScreenTest, ACameraThatDoesNotOpenIsLoggedAndNotStarted)
{
    auto busy = device("busy", CameraPosition::back);
    busy.openError = QStringLiteral("The device is busy.");
    ASSERT_TRUE(open({busy}));
    EXPECT_TRUE(loggedLines().contains(QStringLiteral("ERROR: trying to open camera: The device is busy.")));
    EXPECT_FALSE(session()->inputDevice());
    EXPECT_FALSE(session()->isRunning());
    EXPECT_FALSE(session()->hasPhotoOutput());
}

TEST_F(CameraScreenTest, APictureChosenInTheLibraryBecomesTheStillThatUsePhotoHandsOn)
{
    addPhoto(picker_test::solid(QColor(200, 40, 40), 1600, 1200));
    ASSERT_TRUE(open({device("rear", CameraPosition::back)}));
    screen->outputAccelertionData(0.0, 0.9, 0.0);  // upside down: says nothing about a library picture

    click(screen->libraryToggleButton);
    EXPECT_FALSE(session()->isRunning());
    platform::ui::PhotoLibraryGrid* picker = screen->libraryPicker();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(Presenter::isPresented(picker));
    ASSERT_EQ(picker->assets().size(), 1);

    // Cancel brings the live preview back.
    click(picker->cancelButton());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(screen->libraryPicker());
    EXPECT_TRUE(session()->isRunning());
    EXPECT_FALSE(screen->haveImage());

    click(screen->libraryToggleButton);
    picker = screen->libraryPicker();
    ASSERT_TRUE(picker);
    click(picker->tileButton(0));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(screen->libraryPicker());
    EXPECT_TRUE(screen->haveImage());
    EXPECT_FALSE(session()->isRunning());
    EXPECT_FALSE(screen->photoCaptureButton->isEnabled());
    EXPECT_DOUBLE_EQ(screen->controlsShift(), 1.0);
    const QImage still = screen->captureImage->image();
    ASSERT_EQ(still.size(), QSize(720, 540)) << "scaled to 720 wide and not turned";
    const QColor middle = still.pixelColor(360, 270);
    EXPECT_NEAR(middle.red(), 200, 3);
    EXPECT_NEAR(middle.green(), 40, 3);
    EXPECT_NEAR(middle.blue(), 40, 3);

    click(screen->doneButton);
    ASSERT_EQ(delegate.deliveries.size(), 1);
    EXPECT_EQ(delegate.deliveries.first().image, still);
}

TEST_F(CameraScreenTest, TheGridToggleFadesTheGridOutAndBackIn)
{
    ASSERT_TRUE(open({device("rear", CameraPosition::back)}));
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(screen->ImgViewGrid), 1.0);
    click(screen->gridButton);
    EXPECT_TRUE(screen->gridButton->isSelected());
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(screen->ImgViewGrid), 0.0);
    QTest::mouseClick(screen->gridButton, Qt::LeftButton);
    clock().advance(0.1);
    EXPECT_NEAR(ViewHelpers::alpha(screen->ImgViewGrid), 0.5, 0.1) << "over 0.2 s";
    clock().runAll();
    EXPECT_FALSE(screen->gridButton->isSelected());
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(screen->ImgViewGrid), 1.0);
}

TEST_F(CameraScreenTest, SkipTellsTheDelegateOnceAndLeavesAnimated)
{
    ASSERT_TRUE(open({device("rear", CameraPosition::back)}));
    QPointer<PDLYCameraViewController> guard(screen);
    screen->skipped();
    screen->skipped();
    screen->cancel();
    clock().runAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(delegate.skips, 1);
    EXPECT_EQ(delegate.cancels, 0);
    ASSERT_EQ(recorder.dismissals.size(), 1);
    EXPECT_TRUE(recorder.dismissals.first().animated);
    EXPECT_FALSE(guard);
    EXPECT_TRUE(source->liveSessions().isEmpty());
}

TEST_F(CameraScreenTest, AnErrorAlertIsTitledWithItsCodeAndDismissedByItsOneButton)
{
    ASSERT_TRUE(open({}));
    platform::ui::ActionSheetRecorder sheets;
    screen->displayErrorOnMainQueue(-11800, QStringLiteral("The operation could not be completed."),
                                    QStringLiteral("Capture failed"));
    EXPECT_TRUE(sheets.presented.isEmpty()) << "it waits for the main queue";
    clock().runAll();
    ASSERT_EQ(sheets.presented.size(), 1);
    const platform::ui::ActionSheetRecord& alert = sheets.presented.first();
    ASSERT_TRUE(alert.title.has_value());
    ASSERT_TRUE(alert.message.has_value());
    EXPECT_EQ(*alert.title, QStringLiteral("Capture failed (-11800)"));
    EXPECT_EQ(*alert.message, QStringLiteral("The operation could not be completed."));
    EXPECT_EQ(alert.style, platform::ui::ActionSheet::Style::alert);
    EXPECT_EQ(alert.actionTitles, QStringList({QStringLiteral("Dismiss")}));
}

} // namespace

// Escape is Cancel: the owner hears of it and the screen goes.
TEST_F(CameraScreenTest, EscapeLeavesAsCancelDoes)
{
    ASSERT_TRUE(open({}));
    QTest::keyClick(screen, Qt::Key_Escape);
    clock().runAll();
    EXPECT_EQ(delegate.cancels, 1);
    EXPECT_EQ(delegate.skips, 0);
    ASSERT_EQ(recorder.dismissals.size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(screen);
}
