// The video sky on the canvas of the real editor in the sky state: a mouse
// drag on the sky video slider from its start to its middle shows another
// frame of the sample video in the sky and records one element step. The
// window is grabbed for a reviewer, and its pixels checked: the sky on the
// canvas changed with the drag and shows a blue sky.
#include "editor/collections/EditorWithCore.h"
#include "support/ImageProbes.h"
#include "../EditorSingletons.h"
#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "editor/skyvideo/SkyVideoPlayer.h"
#include "model/OEElementProperties.h"
#include "platform/media/VideoReader.h"
#include "platform/resources/Resources.h"
#include "render/KestruneCore.h"
#include "model/RenderCoreInterface.h"
#include "widgets/feedback/helpers/PDLSlider.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testing_support::meanColour;

int difference(const QImage& a, const QImage& b, const QRect& area)
{
    qint64 sum = 0;
    const QRect inside = area & a.rect() & b.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return inside.isEmpty() ? 0 : int(sum / (qint64(inside.width()) * inside.height()));
}

// The editor with the render core installed, as the program starts it.
class SkyVideoGrab : public editor_test::EditorWithCore {
protected:
};

TEST_F(SkyVideoGrab, aDragOnTheSliderShowsAnotherFrameOfTheVideoSky)
{
    editor = std::make_unique<MainViewController>();
    editor->resize(1200, 800);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    clock().advance(1.0);

    const QString path = platform::Resources::shared().path(QStringLiteral("sky_drifting_clouds"),
                                                            QStringLiteral("mp4"));
    ASSERT_FALSE(path.isEmpty());
    platform::media::VideoReader reader;
    ASSERT_TRUE(reader.open(path));
    const QImage first = *reader.frameAt({0, 600});

    // The sky over the upper part of the canvas, as a newly added video sky.
    const QRectF canvas = editor->imageView->bounds();
    const QImage picture = first.scaledToWidth(int(canvas.width()), Qt::SmoothTransformation);
    auto* sky = new ElementView(new CanvasImageView(picture), 200);
    sky->ep->skyLayer = true;
    sky->ep->videoLayer = true;
    sky->setTag(ElementView::elementTag);
    editor->imageView->insertSubview(sky, 0);
    sky->setCenter(QPointF(canvas.width() / 2, picture.height() / 2.0));
    sky->initElementState();
    editor->setupSkyVideo(sky, QStringLiteral("sky_drifting_clouds.mp4"));
    editor->setViewState(MainViewState::skyMode);
    editor->deselectElements();
    clock().advance(1.0);
    QCoreApplication::processEvents();
    PDLSlider* slider = editor->skyVideoSlider;
    ASSERT_FALSE(slider->isHidden());
    ASSERT_EQ(slider->value(), 0.f);
    const QImage before = editor->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // Drag the handle from the start to the middle of the track.
    const int steps = int(ElementStore::shared().undoStack.size());
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(6, y));
    EXPECT_FALSE(sky->skyVideoView->isHidden()) << "the drag shows the live video";
    for (int x = 40; x <= slider->width() / 2; x += 40) {
        QTest::mouseMove(slider, QPoint(x, y));
        clock().runAll();
    }
    QTest::mouseMove(slider, QPoint(slider->width() / 2, y));
    clock().runAll();
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, y));
    clock().runAll();
    QCoreApplication::processEvents();

    const float value = slider->value();
    EXPECT_GT(value, 0.35f);
    EXPECT_LT(value, 0.65f);
    EXPECT_FLOAT_EQ(sky->ep->videoTime, value);
    EXPECT_EQ(int(ElementStore::shared().undoStack.size()), steps + 1);
    EXPECT_TRUE(sky->skyVideoView->isHidden());
    const QImage chosen = *reader.frameAt(platform::media::MediaTime::fromSeconds(double(value) * 12, 600));
    EXPECT_EQ(sky->originalImage.convertToFormat(QImage::Format_RGB32), chosen);
    EXPECT_NE(chosen, first);

    const QImage shot = editor->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = QStringLiteral(VISTALOOM_GRAB_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/editor_sky_video_%1.png").arg(QGuiApplication::platformName())));

    // The sky on screen: a blue picture that changed with the drag.
    const QRectF skyInScene = sky->mapRectToScene(sky->contentView->frame());
    const QRect onScreen = editor->imageContainerView->mapFromScene(skyInScene).boundingRect().translated(
        editor->imageContainerView->mapTo(editor.get(), QPoint(0, 0)));
    const QRect area = onScreen.adjusted(10, 10, -10, -10);
    ASSERT_FALSE(area.isEmpty());
    const QColor mean = meanColour(shot, area);
    EXPECT_GT(mean.blue(), mean.red() + 30) << qPrintable(mean.name());
    EXPECT_GT(difference(before, shot, area), 2);
}

} // namespace
