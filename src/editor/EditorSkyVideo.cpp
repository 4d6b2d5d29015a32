// The sky video of a sky element: its player and video view, the sky video
// slider (a drag shows the frames live; a press beside the handle steps one
// frame), the chased seeks, the frame step, the chosen frame put into the sky
// as one element step, and the canvas pictures of the animated export. Every
// frame that reaches the sky (chosen, exported, or kept in a saved state) is
// cut to the shape of the sky's picture first, so it covers the sky as the
// sky's still picture does, whatever the clip's own shape.
//
// The player only ever seeks (the end handler aside); the chosen frame is
// read by a reader of its own at the player's time, so a background update
// never touches the player's reader.
#include "editor/MainViewController.h"

#include "canvas/element/ElementView.h"
#include "common/PngEncoding.h"
#include "editor/skyvideo/SkyFrameFill.h"
#include "editor/skyvideo/SkyFrameSampler.h"
#include "editor/skyvideo/SkyVideoLayer.h"
#include "editor/skyvideo/SkyVideoPlayer.h"
#include "editor/skyvideo/SkyVideoTiming.h"
#include "model/OEElementProperties.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"
#include "model/SessionManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/log/LogCategories.h"
#include "platform/media/VideoReader.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"
#include "render/KestruneCore.h"
#include "storage/DocumentManager.h"
#include "widgets/feedback/helpers/PDLSlider.h"

#include <QEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

using platform::media::MediaTime;

namespace {

// The frame at `time` of the video at `path`, read by a reader of its own;
// safe on any thread.
std::optional<QImage> frameOfVideo(const QString& path, MediaTime time)
{
    platform::media::VideoReader reader;
    QString error;
    std::optional<QImage> frame;
    if (reader.open(path))
        frame = reader.frameAt(time, &error);
    else
        error = reader.errorString();
    if (!frame)
        qCInfo(lcEditor).noquote() << "*** Error generating video image: " + error;
    return frame;
}

// A video frame cut to the shape of the sky's picture, so that it fills the
// sky as its still picture does (the clip's shape need not be the still's).
QImage filledForSky(const QImage& frame, const ElementView* sky)
{
    if (!sky || !sky->contentView)
        return frame;
    return sky_video::filledFrame(frame, sky->contentView->bounds().size());
}

// The sky picture the render core's sky histogram reads: the content view's
// picture at 0.2 of its size.
void updateSkyHistogram(ElementView* sky)
{
    auto* core = dynamic_cast<KestruneCore*>(RenderCoreInterface::shared());
    if (!core || !sky || !sky->contentView)
        return;
    const QImage picture = sky->contentView->image();
    if (picture.isNull())
        return;
    core->skyHistogram = picture.scaled(std::max(1, int(picture.width() * 0.2)),
                                        std::max(1, int(picture.height() * 0.2)), Qt::IgnoreAspectRatio,
                                        Qt::SmoothTransformation);
}

// Presses on the sky video slider's track beside its handle become taps.
class SkySliderTapFilter : public QObject {
public:
    SkySliderTapFilter(MainViewController* editor, PDLSlider* slider) : QObject(slider), editor_(editor), slider_(slider) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != slider_ || event->type() != QEvent::MouseButtonPress || !editor_)
            return false;
        const auto* press = static_cast<QMouseEvent*>(event);
        const double x = slider_->mapTo(editor_, press->position().toPoint()).x();
        if (!MainViewController::skySliderStep(x, QRectF(slider_->geometry()), slider_->value(),
                                               slider_->maximumValue()))
            return false; // on the handle: the drag begins
        editor_->skySliderTapped(x);
        return true;
    }

private:
    QPointer<MainViewController> editor_;
    QPointer<PDLSlider> slider_;
};

} // namespace

// Set-up ---------------------------------------------------------------------------------

void MainViewController::setupSkyVideo(ElementView* element, const QString& videoName)
{
    isVideoBusy = false;
    player1.reset();
    if (skyVideoSlider)
        skyVideoSlider->setValue(0);
    if (!element || !element->contentView)
        return;

    if (element->skyVideoView) {
        element->skyVideoView->removeFromSuperview();
        element->skyVideoView->deleteLater();
    }
    auto* videoView = new CanvasView(element->contentView->frame());
    element->addSubview(videoView);
    element->skyVideoView = videoView;

    // The name comes from a catalogue table: a plain resource name only.
    if (!platform::Resources::isPlainName(videoName)) {
        qCInfo(lcEditor).noquote() << "sky video not a plain resource name " + videoName;
        return;
    }
    const QString path =
        platform::Resources::shared().path(QFileInfo(videoName).completeBaseName(), QStringLiteral("mp4"));
    if (path.isEmpty())
        return;

    player1 = std::make_unique<SkyVideoPlayer>(path);
    if (!player1->hasCurrentItem()) {
        qCInfo(lcEditor).noquote() << "sky video " + player1->errorString();
        return;
    }
    // A video that plays to its end starts again from the beginning.
    connect(player1.get(), &SkyVideoPlayer::didPlayToEndTime, this, &MainViewController::playerItemDidReachEnd1);
    if (const std::optional<double> duration = sky_video::sliderDuration(player1->duration()))
        element->videoDuration = *duration;

    const QRectF layerFrame(0, 0, videoView->bounds().width(), videoView->bounds().height());
    auto* playerLayer = new SkyVideoLayer(player1.get());
    playerLayer->setFrame(layerFrame);
    if (player1->hasVideoTrack() && player1->nominalFrameRate() > 0) {
        element->frameRate = float(player1->nominalFrameRate());
        qCInfo(lcEditor).noquote() << QStringLiteral("frameRate %1").arg(element->frameRate);
    }
    videoView->addSubview(playerLayer);
    playerLayer->setFrame(layerFrame);

    // A sky rebuilt from a captured frame (not the 100 × 100 blank of a new
    // state) goes back to its stored position.
    if (element->elementState && element->ep && skyVideoSlider) {
        const QImage stored = QImage::fromData(element->elementState->image);
        if (stored.width() > 100 && stored.height() > 100)
            skyVideoSlider->setValue(element->ep->videoTime);
    }
    // A frame kept in its clip's own shape fills the sky as a new one does.
    if (element->elementState && element->ep && element->ep->videoLayer) {
        const QImage shown = element->contentView->image();
        const QImage filled = filledForSky(shown, element);
        if (filled.size() != shown.size()) {
            element->contentView->setImage(filled);
            element->contentCIImage();
        }
    }

    videoView->setHidden(true);
    if (skyVideoSlider)
        skyVideoSlider->show();
}

// The slider ------------------------------------------------------------------------------

void MainViewController::connectSkyVideoSlider()
{
    PDLSlider* bar = skyVideoSlider;
    if (!bar)
        return;
    bar->setAccessibleName(QStringLiteral("Sky Video"));
    bar->installEventFilter(new SkySliderTapFilter(this, bar));
    connect(bar, &QSlider::sliderPressed, this, [this, bar] { skySliderDidChange(bar, SkySliderPhase::began); });
    // The value while the handle is held (sliderMoved comes before the value changes).
    connect(bar, &QSlider::valueChanged, this, [this, bar] {
        if (bar->isSliderDown())
            skySliderDidChange(bar, SkySliderPhase::moved);
    });
    connect(bar, &QSlider::sliderReleased, this, [this, bar] { skySliderDidChange(bar, SkySliderPhase::ended); });
}

void MainViewController::skySliderDidChange(PDLSlider* bar, SkySliderPhase phase)
{
    ElementView* sky = skyElementView();
    if (!bar || !sky || !sky->skyVideoView || !player1)
        return;
    switch (phase) {
    case SkySliderPhase::began:
        sky->skyVideoView->setHidden(false);
        isSeekInProgress = false;
        break;
    case SkySliderPhase::moved: {
        const MediaTime target = sky_video::sliderTime(bar->value(), sky->videoDuration);
        if (!(target == chaseTime)) {
            chaseTime = target;
            if (!isSeekInProgress && player1->status() == SkyVideoPlayer::Status::readyToPlay)
                seekToChaseTime();
        }
        if (sky->ep)
            sky->ep->videoTime = bar->value();
        break;
    }
    case SkySliderPhase::ended: {
        const std::optional<QImage> frame = getSkyVideoImage();
        if (!frame) {
            qCInfo(lcEditor).noquote() << "ERROR -> getSkyVideoImage returned nil";
            return;
        }
        setSkyVideoFrame(*frame);
        sky->skyVideoView->setHidden(true);
        isSeekInProgress = false;
        updateSkyHistogram(sky);
        renderImage();
        isVideoBusy = false;
        break;
    }
    case SkySliderPhase::other:
        break;
    }
}

// Seeks -----------------------------------------------------------------------------------

void MainViewController::seekToChaseTime()
{
    isSeekInProgress = true;
    if (!player1)
        return;
    const MediaTime target = chaseTime;
    QPointer<MainViewController> self(this);
    player1->seek(target, [self, target](bool) {
        if (!self)
            return;
        if (!(target == self->chaseTime)) {
            if (self->player1 && self->player1->status() == SkyVideoPlayer::Status::readyToPlay)
                self->seekToChaseTime();
        } else {
            self->isSeekInProgress = false;
        }
    });
}

// The frame step --------------------------------------------------------------------------

void MainViewController::stepSkyVideo(SkyVideoStep direction)
{
    ElementView* sky = skyElementView();
    if (!sky || !sky->skyVideoView || !player1 || !skyVideoSlider)
        return;
    const float v = skyVideoSlider->value();
    if ((v == 0.f && direction == SkyVideoStep::backward) || (v == 1.f && direction == SkyVideoStep::forward))
        return;
    sky->skyVideoView->setHidden(false);
    const float step = sky_video::frameStep(sky->frameRate, sky->videoDuration);
    const float moved = direction == SkyVideoStep::forward ? v + step : v - step;
    skyVideoSlider->setValue(std::clamp(moved, 0.f, 1.f));
    const MediaTime target = sky_video::sliderTime(skyVideoSlider->value(), sky->videoDuration);
    if (!(target == chaseTime)) {
        chaseTime = target;
        if (!isSeekInProgress && player1->status() == SkyVideoPlayer::Status::readyToPlay)
            seekToChaseTime();
    }
    if (sky->ep)
        sky->ep->videoTime = skyVideoSlider->value();
    updateSkyVideoFrame();
}

void MainViewController::updateSkyVideoFrame()
{
    qCInfo(lcEditor).noquote() << QStringLiteral("self.isVideoBusy %1").arg(isVideoBusy ? "TRUE" : "FALSE");
    if (isVideoBusy) {
        qCInfo(lcEditor).noquote() << "video busy";
        return;
    }
    if (!player1)
        return;
    // Set here and cleared here, on the main thread, so a second step cannot
    // start a second update while the first is out.
    isVideoBusy = true;
    const QString path = player1->path();
    const MediaTime time = player1->currentTime();
    QPointer<MainViewController> self(this);
    platform::Dispatch::global([self, path, time] {
        std::optional<QImage> frame = frameOfVideo(path, time);
        platform::Dispatch::main([self, frame = std::move(frame)] {
            if (!self)
                return;
            if (!frame) {
                qCInfo(lcEditor).noquote() << "ERROR -> getSkyVideoImage returned nil";
                self->isVideoBusy = false;
                return;
            }
            self->setSkyVideoFrame(*frame);
            ElementView* sky = self->skyElementView();
            if (sky && sky->skyVideoView)
                sky->skyVideoView->setHidden(true);
            updateSkyHistogram(sky);
            // The base photo and the water render through the scheduler.
            self->renderImage();
            self->isVideoBusy = false;
        });
    });
}

void MainViewController::setSkyVideoFrame(const QImage& image)
{
    ElementView* sky = skyElementView();
    if (!sky || !sky->contentView)
        return;
    const QImage frame = filledForSky(image, sky);
    sky->contentView->setImage(frame);
    sky->contentCIImage();
    sky->applyFilters();
    if (sky->elementState)
        sky->elementState->image = pngBytes(frame);
    sky->captureElementState(false);
}

// Frame pictures --------------------------------------------------------------------------

std::optional<QImage> MainViewController::getSkyVideoImage()
{
    if (!player1 || player1->path().isEmpty())
        return std::nullopt;
    const std::optional<QImage> frame = frameOfVideo(player1->path(), player1->currentTime());
    if (!frame)
        return std::nullopt;
    return filledForSky(*frame, skyElementView());
}

std::optional<QImage> MainViewController::videoFrameImage()
{
    if (!player1 || player1->path().isEmpty() || !exportImageGenerator)
        return std::nullopt;
    QString error;
    const std::optional<QImage> frame = exportImageGenerator->frameAt(player1->currentTime(), &error);
    if (!frame) {
        qCInfo(lcEditor).noquote() << "*** Error generating video image: " + error;
        return std::nullopt;
    }
    return filledForSky(*frame, skyElementView());
}

// Handlers --------------------------------------------------------------------------------

void MainViewController::playerItemDidReachEnd1()
{
    if (!player1)
        return;
    player1->seek(MediaTime{0, 600});
    player1->play();
}

void MainViewController::predictionComplete()
{
    if (const std::optional<QString>& name = DocumentManager::sharedDocumentManager().currentDocName)
        SessionManager::shared().projectFilename = *name;
    if (RenderCoreInterface* core = RenderCoreInterface::shared())
        SessionManager::shared().maskImage = core->maskImage();
    SessionManager::shared().saveMask();
    QPointer<MainViewController> self(this);
    platform::Dispatch::main([self] {
        if (self)
            self->saveProject();
    });
}

// Export frames ---------------------------------------------------------------------------

QImage MainViewController::renderSkyExportFrame()
{
    if (!imageView || imageView->bounds().width() <= 0 || imageView->image().isNull())
        return {};
    const double width = exportWidth;
    double factor = width / imageView->bounds().width();
    if (platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad)
        factor *= 2;
    const QImage snapshot = imageView->snapshotImage(factor, contentClippingRect(*imageView));
    const QSizeF imageSize = imageView->image().deviceIndependentSize();
    const int height = int(std::lround(width * imageSize.height() / imageSize.width()));
    QImage frame(int(std::lround(width)), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    {
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(frame.size())), snapshot);
    }
    platform::debugLog(QStringLiteral("video size %1 x %2").arg(frame.width()).arg(frame.height()));
    return frame;
}

void MainViewController::renderSkyFramesX()
{
    qCInfo(lcEditor).noquote() << "renderSkyFramesX";
    ElementView* sky = skyElementView();
    if (!sky || !player1)
        return;
    const double duration = sky->videoDuration;
    const float start = skyVideoSlider ? skyVideoSlider->value() : 0.f;
    QPointer<MainViewController> self(this);
    QPointer<ElementView> element(sky);

    sky_frames::Steps steps;
    steps.setReflectionFrame = [](float t) {
        RenderCoreInterface* core = RenderCoreInterface::shared();
        if (core && core->image() && core->image()->ip)
            core->image()->ip->reflectionFrame = t;
    };
    steps.seek = [self](MediaTime time, std::function<void()> done) {
        if (!self || !self->player1) {
            done();
            return;
        }
        self->player1->seek(time, [done](bool) { done(); });
    };
    steps.frame = [self, element]() -> std::optional<QImage> {
        if (!self || !element)
            return std::nullopt;
        const std::optional<QImage> picture = self->videoFrameImage();
        if (!picture)
            return std::nullopt;
        if (element->contentView)
            element->contentView->setImage(*picture);
        if (self->imageView)
            self->imageView->setNeedsDisplay();
        self->isSeekInProgress = false;
        RenderCoreInterface* core = RenderCoreInterface::shared();
        if (core && core->image() && core->image()->ip && core->image()->ip->reflectionHorizon > 0.1f) {
            if (self->imageView3)
                self->imageView3->setNeedsDisplay();
        }
        return self->renderSkyExportFrame();
    };
    // After the last frame: the writer gets the list off the main thread, and
    // the sky goes back to where the slider stood.
    steps.finished = [self, element, start, duration](QList<QImage> frames) {
        if (!self)
            return;
        const VideoProperties properties = self->videoProperties;
        platform::Dispatch::global([self, frames = std::move(frames), properties] {
            platform::Dispatch::main([self, frames, properties] {
                if (self)
                    self->buildVideoFromImageArray(frames, qint32(properties.frameRate), properties.repetitions,
                                                   properties.boomerang, properties.crossFadeLength);
            });
        });
        platform::Dispatch::mainAfter(0.2, [self, element, start, duration] {
            if (!self || !self->player1)
                return;
            if (self->skyVideoSlider)
                self->skyVideoSlider->setValue(start);
            self->player1->seek(sky_video::sliderTime(start, duration), [self, element](bool) {
                if (!self || !element)
                    return;
                const std::optional<QImage> frame = self->getSkyVideoImage();
                if (!frame)
                    return;
                if (element->contentView)
                    element->contentView->setImage(*frame);
                self->isSeekInProgress = false;
                if (element->skyVideoView)
                    element->skyVideoView->setHidden(true);
            });
        });
    };
    sky_frames::sample(videoProperties.frameCount, duration, videoProperties.direction, videoProperties.boomerang,
                       std::move(steps));
}
