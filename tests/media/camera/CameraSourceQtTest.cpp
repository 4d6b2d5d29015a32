// The machine's cameras through Qt Multimedia: a camera that does not say
// where it faces counts as the front one, a session asks for the picture
// size nearest to its preset, and on a machine without a camera (a build
// machine) the camera screen over the real source says "No Camera Available".
#include "media/camera/CameraBarButton.h"
#include "media/camera/PDLYCameraViewController.h"

#include "platform/media/CameraSourceQt.h"
#include "platform/ui/Presenter.h"
#include "support/TestEnvironment.h"

#include <QMediaDevices>
#include <QWidget>

#include <gtest/gtest.h>

using platform::media::CameraPosition;
using platform::media::CameraSourceQt;

namespace {

TEST(CameraSourceQt, ACameraThatDoesNotSayWhereItFacesCountsAsTheFrontOne)
{
    EXPECT_EQ(CameraSourceQt::positionFor(QCameraDevice::UnspecifiedPosition), CameraPosition::front);
    EXPECT_EQ(CameraSourceQt::positionFor(QCameraDevice::FrontFace), CameraPosition::front);
    EXPECT_EQ(CameraSourceQt::positionFor(QCameraDevice::BackFace), CameraPosition::back);
}

TEST(CameraSourceQt, TheSessionAsksForItsPresetOrTheSmallestSizeHoldingIt)
{
    const QSize preset(1280, 720);
    struct Row {
        const char* name;
        QList<QSize> sizes;
        int expected;
    };
    const QList<Row> rows = {
        {"none", {}, -1},
        {"the preset itself", {{640, 480}, {1920, 1080}, {1280, 720}}, 2},
        {"the smallest holding it", {{3840, 2160}, {640, 480}, {1920, 1080}, {1600, 1200}}, 3},
        {"none holds it: the largest", {{320, 240}, {1024, 576}, {640, 480}}, 1},
        {"taller is not enough", {{1024, 1024}, {800, 600}}, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CameraSourceQt::resolutionIndexFor(row.sizes, preset), row.expected) << row.name;
}

class CameraSourceQtScreenTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }
};

TEST_F(CameraSourceQtScreenTest, WithoutACameraTheScreenOverTheRealSourceDisablesItsCameraControls)
{
    if (!QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    CameraSourceQt source;
    EXPECT_TRUE(source.devices().isEmpty());

    QWidget window;
    window.resize(1280, 800);
    window.show();
    QPointer<PDLYCameraViewController> screen = PDLYCameraViewController::presentOver(&window, nullptr);
    ASSERT_TRUE(screen);
    clock().runAll();
    EXPECT_FALSE(screen->photoCaptureButton->isEnabled());
    EXPECT_FALSE(screen->cameraToggleButton->isEnabled());
    EXPECT_FALSE(screen->flashToggleButton->isEnabled());
    ASSERT_TRUE(screen->session());
    EXPECT_FALSE(screen->session()->isRunning());
    screen->cancel();
    clock().runAll();
}

} // namespace
