// The picture picker (its Photos and Files tabs) and the generated-video viewer.
#include "Fixtures.h"
#include "ScreenRegistry.h"

#include "ai/screens/KestruneVideoView.h"
#include "media/KestrunePicker.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/media/VideoWriter.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/ImagePickerViewController.h"

#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QPointer>
#include <QTabWidget>

namespace screenshots {

namespace {

// Fills the photo library with `count` scenes and lets the adds finish.
void fillLibrary(ScreenContext& context, int count)
{
    platform::PhotoLibrary& library = platform::PhotoLibrary::shared();
    library.setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
    for (int k = 0; k < count; ++k)
        library.performChangesCreatingAsset(scenePicture(k % 3 == 1 ? 800 : 1200, k % 3 == 1 ? 1200 : 800, k),
                                            [](std::optional<platform::PhotoAsset>, QString) {});
    context.advance(0.1);
}

// A two-second clip of a scene with a sun that moves, in the temporary folder.
QString writeClip()
{
    const QString path = platform::Services::current().folders().temporary() + QStringLiteral("/generated.mp4");
    QDir().mkpath(QFileInfo(path).absolutePath());
    platform::media::VideoWriter writer;
    if (!writer.open(path, 640, 384, 12))
        return {};
    const QImage scene = scenePicture(640, 384, 4);
    for (int i = 0; i < 24; ++i) {
        QImage& canvas = writer.canvas();
        QPainter painter(&canvas);
        painter.drawImage(0, 0, scene);
        painter.setBrush(QColor(255, 230, 150));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(80 + i * 20, 90), 28, 28);
        painter.end();
        if (!writer.appendCanvas(i))
            return {};
    }
    return writer.finish() ? path : QString();
}

} // namespace

void registerPickerScreens(ScreenRegistry& registry)
{
    // The Photos tab over a library of a dozen pictures.
    registry.registerScreen(QStringLiteral("picker-photos"), [](ScreenContext& context) -> std::unique_ptr<QWidget> {
        fillLibrary(context, 12);
        return std::make_unique<KestrunePicker>();
    });

    // The Files tab: the embedded file dialog in a folder of pictures.
    registry.registerScreen(QStringLiteral("picker-files"), [](ScreenContext& context) -> std::unique_ptr<QWidget> {
        fillLibrary(context, 3);
        const QString folder = platform::Services::current().folders().documents() + QStringLiteral("/Pictures");
        QDir().mkpath(folder);
        for (int k = 0; k < 5; ++k)
            scenePicture(600, 400, k).save(folder + QStringLiteral("/scene-%1.png").arg(k + 1));
        auto picker = std::make_unique<KestrunePicker>();
        QPointer<KestrunePicker> guard(picker.get());
        // The tabs are built once the picker is on screen.
        platform::Dispatch::mainAfter(0.3, [guard, folder] {
            if (!guard || !guard->filesTab())
                return;
            guard->tabs()->setCurrentIndex(1);
            guard->filesTab()->fileDialog()->setDirectory(folder);
        });
        return picker;
    }, ScreenRegistry::defaultSize, 1.5);

    // The viewer of a generated video, its saved line still showing.
    registry.registerScreen(QStringLiteral("video-viewer"), [](ScreenContext&) -> std::unique_ptr<QWidget> {
        const QString clip = writeClip();
        if (clip.isEmpty())
            return nullptr;
        auto viewer = std::make_unique<KestruneVideoView>();
        viewer->videoURL = QUrl::fromLocalFile(clip);
        return viewer;
    }, ScreenRegistry::defaultSize, 1.0);
}

} // namespace screenshots
