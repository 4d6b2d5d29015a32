// The camera screen as a window shows it, on the offscreen platform and on
// an X server: without a camera the picture area stays black and the
// shutter is drawn faded; with one, the preview fills the picture area and
// the shutter is white. Both pictures are saved as PNGs for a reviewer.
#include "media/camera/CameraBarButton.h"
#include "media/camera/CameraImageView.h"
#include "media/camera/PDLYCameraViewController.h"

#include "platform/media/CameraSourceFake.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

using platform::media::CameraDeviceFake;
using platform::media::CameraPosition;
using platform::media::CameraSourceFake;

namespace {

class CameraScreenGrab : public testing_support::ServicesTest {
protected:
    QImage grabWith(const QList<CameraDeviceFake::Description>& devices, const QString& name)
    {
        window.resize(1300, 900);
        window.show();
        screen = PDLYCameraViewController::presentOver(&window, nullptr, std::make_shared<CameraSourceFake>(devices));
        clock().runAll();
        QApplication::processEvents();
        const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString folder = QStringLiteral(VISTALOOM_GRAB_DIR);
        QDir().mkpath(folder);
        picture.save(folder + QLatin1Char('/') + name);
        return picture;
    }

    // The brightest pixel of `area`, and the mean colour.
    static int brightest(const QImage& image, const QRect& area)
    {
        int top = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                top = std::max(top, qGray(image.pixel(x, y)));
        return top;
    }

    QRect inWindow(QWidget* widget, const QRect& rect) const
    {
        return QRect(widget->mapTo(&window, rect.topLeft()), rect.size());
    }

    QWidget window;
    QPointer<PDLYCameraViewController> screen;
};

TEST_F(CameraScreenGrab, WithoutACameraThePictureStaysBlackAndTheShutterFaded)
{
    const QImage picture = grabWith({}, QStringLiteral("camera-nodevice.png"));
    ASSERT_TRUE(screen);
    ASSERT_EQ(picture.size(), QSize(1300, 900));
    // A patch of the picture area between the grid lines.
    const QRect patch = inWindow(screen->imagePreview, QRect(40, 40, 120, 120));
    EXPECT_LT(brightest(picture, patch), 20);
    // The shutter's disc: white drawn at about a third.
    const QPoint shutter = screen->photoCaptureButton->mapTo(&window, screen->photoCaptureButton->rect().center());
    const int disc = qGray(picture.pixel(shutter));
    EXPECT_GT(disc, 50);
    EXPECT_LT(disc, 140);
    // "Cancel" is written in white.
    EXPECT_GT(brightest(picture, inWindow(screen->cancelButton, screen->cancelButton->rect())), 180);
}

TEST_F(CameraScreenGrab, WithACameraThePreviewFillsThePictureArea)
{
    CameraDeviceFake::Description back;
    back.uniqueID = QStringLiteral("back");
    back.position = CameraPosition::back;
    const QImage picture = grabWith({back}, QStringLiteral("camera-preview.png"));
    ASSERT_TRUE(screen);
    // The scene's sky at the top of the picture area, its hills at the bottom.
    const QPoint sky = screen->imagePreview->mapTo(&window, QPoint(screen->imagePreview->width() / 6, 20));
    const QColor top = picture.pixelColor(sky);
    EXPECT_GT(top.blue(), top.red() + 60);
    const QPoint hill = screen->imagePreview->mapTo(
        &window, QPoint(screen->imagePreview->width() / 6, screen->imagePreview->height() - 20));
    const QColor bottom = picture.pixelColor(hill);
    EXPECT_GT(bottom.green(), bottom.blue() + 20);
    const QPoint shutter = screen->photoCaptureButton->mapTo(&window, screen->photoCaptureButton->rect().center());
    EXPECT_GT(qGray(picture.pixel(shutter)), 230);
}

} // namespace
