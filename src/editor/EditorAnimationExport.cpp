// The animation export of the editor ("EXPORT TIMELAPSE"): the options sheet,
// sampling one play-through of the sky video into canvas frames, writing them
// as an H.264 video, and delivering the result as a video file (export
// picker), a GIF (export picker) or a paired photo (photo library). A progress
// HUD shows "ENCODING..." throughout and a check or error mark at the end;
// every way the export can stop ends with that mark.
#include "editor/MainViewController.h"

#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "common/UIDeviceHardware.h"
#include "editor/EditorCanvasGeometry.h"
#include "editor/skyvideo/SkyFrameSampler.h"
#include "editor/skyvideo/SkyVideoPlayer.h"
#include "editor/skyvideo/SkyVideoTiming.h"
#include "media/AnimationFrameOrder.h"
#include "media/AnimationVideoWriter.h"
#include "media/DocumentSaveViewController.h"
#include "media/ExportFileNames.h"
#include "media/ExportViewController.h"
#include "media/LivePhoto.h"
#include "media/PairedMovieWriter.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"
#include "platform/media/GifWriter.h"
#include "platform/media/VideoReader.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/resources/Resources.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/DeviceIdiom.h"
#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/ReflectionFilter.h"
#include "storage/DocumentManager.h"
#include "widgets/feedback/helpers/PDLSlider.h"
#include "widgets/feedback/helpers/ViewHelpers.h"
#include "widgets/feedback/hud/PDLProgressHUD.h"
#include "widgets/feedback/hud/ProgressHUDMessages.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QToolButton>

using platform::media::MediaTime;
using platform::ui::localizedString;

namespace {

// Where the export writes a file it offers or hands on: a folder of its own
// in `base`, the file named `stem` (as the save dialog should propose it)
// with `extension`.
QString exportFilePath(const QString& base, const QString& stem, const QString& extension)
{
    const QString folder = QDir(base).filePath(QStringLiteral("Export"));
    QDir().mkpath(folder);
    return QDir(folder).filePath(stem + QLatin1Char('.') + extension);
}

constexpr int kGifFrames = 50;
constexpr int kGifDelayCentiseconds = 10;

double nowSeconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

OEImageProperties* renderCoreProperties()
{
    RenderCoreInterface* core = RenderCoreInterface::shared();
    return core && core->image() && core->image()->ip ? core->image()->ip.get() : nullptr;
}

} // namespace

void MainViewController::presentExportOptions()
{
    auto* sheet = new ExportViewController;
    sheet->delegate = this;
    if (ElementView* selected = selectedElement()) {
        selected->setShowEditingHandlers(false);
        selected->updateEditingHandlers();
    }
    const QImage preview = thumbnailSize();
    if (!preview.isNull())
        sheet->videoPreview = preview;
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    options.preferredContentSize = QSize(700, 890);
    options.animated = false;
    platform::ui::Presenter::present(sheet, this, options);
}

void MainViewController::exportVideo(const VideoProperties& properties)
{
    videoProperties = properties;
    exportAnimation();
}

void MainViewController::exportAnimation()
{
    // One export at a time: a second would write the same caches file while
    // the first is still encoding into it.
    if (hud2 && !hud2->isHidden()) {
        platform::debugLog(QStringLiteral("export refused: another one is encoding"));
        return;
    }
    const DocumentManager& library = DocumentManager::sharedDocumentManager();
    exportFileStem = export_names::fileStem(library.imageName, library.currentDocName);
    double baseWidth = 1280;
    if (UIDeviceHardware().resolutionSupported() < 3) {
        baseWidth = 800;
        videoProperties.frameCount = 50;
        videoProperties.crossFadeLength = 12;
        platform::debugLog(QStringLiteral("h.resolutionSupported() != FULL_RESOLUTION"));
    }
    if (videoProperties.outputFormat == 2)
        baseWidth = 1000;
    exportWidth = baseWidth;
    if (imageView && !imageView->image().isNull()) {
        const QSizeF size = imageView->image().deviceIndependentSize();
        if (size.height() > size.width())
            exportWidth = baseWidth * size.width() / size.height();
    }
    platform::debugLog(QStringLiteral("video export width %1").arg(exportWidth));

    auto* hud = new PDLProgressHUD(rect(), this);
    hud->removeFromSuperViewOnHide = true;
    hud->label->setText(QStringLiteral("ENCODING..."));
    hud->show(true);
    hud2 = hud;
    update();
    hud->offset.setY(150);
    // The bezel was placed when the HUD showed; place it again with the offset.
    hud->updateConstraints();
    hud->update();

    const QString failed = localizedString(QStringLiteral("Error saving video"));
    ElementView* sky = skyElementView();
    if (!sky || !sky->skyVideoView || !player1)
        return finishExport(failed, false);

    if (skyVideoSlider)
        skyVideoSlider->setHidden(true);
    isSeekInProgress = false;
    sky->skyVideoView->setHidden(false);
    deselectElements();
    if (slidersIcon)
        ViewHelpers::setAlpha(slidersIcon, 0.3);
    refreshElementTools(false);

    if (player1->path().isEmpty()) {
        platform::debugLog(QStringLiteral("error getting self.player1.currentItem?.asset "));
        return finishExport(failed, false);
    }
    exportAsset = player1->path();
    auto reader = std::make_shared<platform::media::VideoReader>();
    if (!reader->open(exportAsset)) {
        platform::debugLog(QStringLiteral("error getting self.player1.currentItem?.asset ") + reader->errorString());
        return finishExport(failed, false);
    }
    exportImageGenerator = std::move(reader);
    start = nowSeconds();
    QPointer<MainViewController> self(this);
    platform::Dispatch::mainAfter(0.2, [self] {
        if (self)
            self->renderSkyFrames();
    });
}

std::optional<QImage> MainViewController::captureExportFrame(ElementView* element)
{
    const std::optional<QImage> picture = videoFrameImage();
    if (!picture)
        return std::nullopt;
    if (element && element->contentView)
        element->contentView->setImage(*picture);
    if (imageView)
        imageView->setNeedsDisplay();
    isSeekInProgress = false;
    if (OEImageProperties* ip = renderCoreProperties(); ip && ip->reflectionHorizon > 0.1f) {
        // Each frame's water reflects that frame's sky at that frame's phase
        // of the ripples: it is drawn here, before the snapshot, rather than
        // left to the editor's next render.
        renderExportWater(*ip);
        if (imageView3)
            imageView3->setNeedsDisplay();
        if (imageView)
            imageView->setNeedsDisplay();
    }
    return snapshotCanvasForExport();
}

void MainViewController::renderExportWater(const OEImageProperties& ip)
{
    if (!imageView || !imageView3 || !reflectionFilter || !editor_canvas::waterPassRuns(ip.reflectionHorizon))
        return;
    const KernelImage recipe = waterRecipe(ip);
    if (recipe.isNull())
        return;
    const std::optional<RenderPlan> plan = preparePlan(recipe);
    if (!plan)
        return;
    if (!context)
        context = std::make_shared<RenderContext>();
    const QImage water = context->render(*plan);
    if (water.isNull())
        return;
    imageView3->setHidden(false);
    showWater(water);
}

QImage MainViewController::snapshotCanvasForExport()
{
    return renderSkyExportFrame();
}

void MainViewController::restoreSkyVideoPosition(ElementView* element, float value, double duration)
{
    if (!player1)
        return;
    if (skyVideoSlider)
        skyVideoSlider->setValue(value);
    QPointer<MainViewController> self(this);
    QPointer<ElementView> sky(element);
    player1->seek(sky_video::sliderTime(value, duration), [self, sky](bool) {
        if (!self || !sky)
            return;
        const std::optional<QImage> frame = self->getSkyVideoImage();
        if (!frame)
            return;
        if (sky->contentView)
            sky->contentView->setImage(*frame);
        self->isSeekInProgress = false;
        if (sky->skyVideoView)
            sky->skyVideoView->setHidden(true);
        // The water shows the sky where the user had it again.
        self->runWaterPass();
    });
}

void MainViewController::renderSkyFrames()
{
    ElementView* sky = skyElementView();
    if (!sky || !player1)
        return finishExport(localizedString(QStringLiteral("Error saving video")), false);
    const double duration = sky->videoDuration;
    const float value = skyVideoSlider ? skyVideoSlider->value() : 0.f;
    QPointer<MainViewController> self(this);
    QPointer<ElementView> element(sky);

    sky_frames::Steps steps;
    steps.setReflectionFrame = [](float t) {
        if (OEImageProperties* ip = renderCoreProperties())
            ip->reflectionFrame = t;
    };
    steps.seek = [self](MediaTime time, std::function<void()> done) {
        if (!self || !self->player1)
            return done();
        self->player1->seek(time, [done](bool) { done(); });
    };
    steps.frame = [self, element]() -> std::optional<QImage> {
        if (!self)
            return std::nullopt;
        return self->captureExportFrame(element);
    };
    // The helper hands the list over after the last seek has completed, so
    // the writer reads a complete list; it works on its own copy.
    steps.finished = [self, element, value, duration](QList<QImage> frames) {
        if (!self)
            return;
        const VideoProperties properties = self->videoProperties;
        platform::Dispatch::global([self, frames = std::move(frames), properties]() mutable {
            // Runs on a global queue; the editor is only read back on the main queue.
            if (self)
                self->buildVideoFromImageArray(std::move(frames), qint32(properties.frameRate),
                                               properties.repetitions, properties.boomerang,
                                               properties.crossFadeLength);
        });
        platform::Dispatch::mainAfter(0.2, [self, element, value, duration] {
            if (self)
                self->restoreSkyVideoPosition(element, value, duration);
        });
    };
    sky_frames::sample(videoProperties.frameCount, duration, videoProperties.direction, videoProperties.boomerang,
                       std::move(steps));
}

void MainViewController::buildVideoFromImageArray(QList<QImage> frames, qint32 frameRate, int repetitions,
                                                  bool boomerang, int crossFadeLength)
{
    QPointer<MainViewController> self(this);
    if (frames.isEmpty()) {
        platform::Dispatch::main([self] {
            if (self)
                self->finishExport(std::nullopt, true);
        });
        return;
    }
    const QImage first = frames.first();
    platform::Dispatch::main([self, first] {
        if (self)
            self->videoFrame = first;
    });
    const QString output =
        exportFilePath(platform::Services::current().folders().caches(), exportFileStem, QStringLiteral("mp4"));
    media::AnimationVideoWriter::buildVideoFromImageArray(
        std::move(frames), media::AnimationSettings{frameRate, repetitions, boomerang, crossFadeLength}, output,
        [self](media::AnimationVideoWriter::Outcome outcome, const QString& path, const QString& error) {
            platform::Dispatch::main([self, outcome, path, error] {
                if (!self)
                    return;
                using Outcome = media::AnimationVideoWriter::Outcome;
                if (outcome == Outcome::written)
                    self->exportVideoFinished(path);
                else if (outcome == Outcome::noFrames)
                    self->finishExport(std::nullopt, true);
                else {
                    platform::debugLog(QStringLiteral("AVAssetWriter error ") + error);
                    self->finishExport(localizedString(QStringLiteral("Error saving video")), false);
                }
            });
        });
}

void MainViewController::exportVideoFinished(const QString& file)
{
    platform::debugLog(QStringLiteral("Video render time: %1 seconds").arg(nowSeconds() - start));
    QPointer<MainViewController> self(this);
    const int format = videoProperties.outputFormat;
    if (format == 2) {
        convertVideoToGIF(file);
        return;
    }
    if (format == 0) {
        platform::Dispatch::mainAfter(0.3, [self, file] {
            if (!self)
                return;
            auto* picker = new DocumentSaveViewController(file, self);
            picker->allowsMultipleSelection = false;
            picker->onPick = [self, picker, file](const QString& destination) {
                platform::debugLog(QStringLiteral("image saved url : ") + destination);
                picker->dismiss(true);
                if (self)
                    self->finishExport(localizedString(QStringLiteral("VIDEO SAVED")), true);
                QFile::remove(file);
            };
            picker->onDismiss = [self] {
                platform::debugLog(QStringLiteral("image save dismiss"));
                if (self)
                    self->finishExport(std::nullopt, true);
            };
            picker->onFailure = [self](const QString&, const QString& error) {
                platform::debugLog(QStringLiteral("video export failed: ") + error);
                if (self)
                    self->finishExport(localizedString(QStringLiteral("Error saving video")), false);
            };
            picker->present(self, false);
        });
        return;
    }

    // A paired photo. Its still is the frame shown where the movie's still
    // time points: the middle of the video.
    const QString failed = localizedString(QStringLiteral("Error saving live wallpaper"));
    const std::optional<QImage> still = media::LivePhoto::frameImage(file, 0.5);
    std::optional<QString> stillPath;
    if (still) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!still->save(&buffer, "JPEG", 100))
            return finishExport(failed, false);
        // A scratch file of the program's own, never in the user's folders;
        // the pair is made from a copy of it, so it goes once the pair is made.
        const QString path = exportFilePath(platform::Services::current().folders().temporary(), exportFileStem,
                                          QStringLiteral("jpg"));
        platform::writeFileAtomically(path, jpeg);
        stillPath = path;
    }
    media::LivePhoto::workQueue([self, stillPath, file, failed] {
        media::LivePhoto::makePair(
            stillPath, file, [](double) {},
            [self, failed, stillPath](std::optional<media::LivePhotoObject>,
                                      std::optional<media::LivePhotoResources> pair) {
                if (stillPath)
                    QFile::remove(*stillPath);
                if (!pair) {
                    if (self)
                        self->finishExport(failed, false);
                    return;
                }
                media::LivePhoto::savePair(*pair, [self, failed](bool saved) {
                    platform::Dispatch::main([self, saved, failed] {
                        if (!self)
                            return;
                        if (saved) {
                            // Says where the pair went: the program's picture folder.
                            self->finishExport(
                                localizedString(ProgressHUDMessages::liveWallpaperSaved)
                                    .arg(export_names::shownFolder(platform::PhotoLibrary::shared().folder())),
                                true);
                            platform::debugLog(QStringLiteral("Live Wallpaper Saved"));
                        } else {
                            self->finishExport(failed, false);
                            platform::debugLog(QStringLiteral("ERROR! Live Photo Not Saved"));
                        }
                    });
                });
            });
    });
}

void MainViewController::convertVideoToGIF(const QString& video)
{
    const int frameRate = qMax(1, videoProperties.frameRate);
    const QString gif =
        exportFilePath(platform::Services::current().folders().temporary(), exportFileStem, QStringLiteral("gif"));
    QPointer<MainViewController> self(this);
    platform::debugLog(QStringLiteral("Converting to GIF…"));
    platform::Dispatch::global([self, video, gif, frameRate] {
        // Each frame the writer wrote, once and in order, at 10 cs each.
        const double began = platform::Dispatch::now();
        QList<QImage> frames;
        platform::media::VideoReader reader;
        const int written = qMin(kGifFrames, media::PairedMovieWriter::countVideoPackets(video));
        if (reader.open(video)) {
            for (int k = 0; k < written; ++k) {
                const std::optional<QImage> frame =
                    reader.frameAt(MediaTime{media::AnimationFrameOrder::presentationTime(k), frameRate});
                if (frame)
                    frames.append(*frame);
            }
        }
        QString error;
        const bool saved = !frames.isEmpty() &&
                           platform::media::GifWriter::write(gif, frames,
                                                             platform::media::GifWriter::Options{kGifDelayCentiseconds, 0},
                                                             &error);
        platform::debugLog(QStringLiteral("Done converting to GIF! Frames processed: %1 • Total time: %2s")
                               .arg(frames.size())
                               .arg(platform::Dispatch::now() - began));
        platform::debugLog(QStringLiteral("Did it succeed? %1 %2").arg(saved).arg(error));
        if (!saved) {
            platform::Dispatch::main([self] {
                if (self)
                    self->finishExport(localizedString(QStringLiteral("Error saving video")), false);
            });
            return;
        }
        platform::debugLog(QStringLiteral("Saving to Photos…"));
        platform::Dispatch::mainAfter(0.3, [self, gif] {
            if (!self)
                return;
            auto* picker = new DocumentSaveViewController(gif, self);
            picker->allowsMultipleSelection = false;
            picker->onPick = [self, picker](const QString&) {
                picker->dismiss(true);
                if (self)
                    self->finishExport(localizedString(QStringLiteral("GIF VIDEO SAVED")), true);
            };
            picker->onDismiss = [self] {
                if (self)
                    self->finishExport(std::nullopt, true);
            };
            picker->onFailure = [self](const QString&, const QString&) {
                if (self)
                    self->finishExport(localizedString(QStringLiteral("Error saving video")), false);
            };
            picker->present(self, false);
        });
    });
}

void MainViewController::finishExport(const std::optional<QString>& text, bool success)
{
    QPointer<MainViewController> self(this);
    platform::Dispatch::main([self, text, success] {
        if (!self)
            return;
        const QImage mark = platform::Services::current().resources().image(
            success ? QStringLiteral("checkmark") : QStringLiteral("errormark"));
        if (self->hud2)
            self->hud2->showStatus(text.value_or(QString()), mark);
        platform::Dispatch::mainAfter(1.6, [self] {
            if (!self)
                return;
            if (self->hud2)
                self->hud2->hide(false);
            if (self->skyVideoSlider)
                self->skyVideoSlider->setHidden(false);
        });
    });
}
