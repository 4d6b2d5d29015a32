// The sound screen with a video brought in: a short clip of a landscape,
// handed over as the video picker hands one over, its first frame in the
// image view, its name under it and a prompt typed.
#include "Fixtures.h"
#include "ScreenRegistry.h"

#include "ai/screens/KestruneAudio.h"
#include "platform/Services.h"
#include "platform/files/Folders.h"
#include "platform/media/VideoWriter.h"

#include <QDir>
#include <QPlainTextEdit>

#include <memory>

namespace screenshots {

namespace {

// A two-second clip drifting across a landscape; its path, or an empty text.
QString writeClip(const QString& path)
{
    const QImage scene = scenePicture(1440, 720, 5).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    platform::media::VideoWriter writer;
    constexpr int frameRate = 12;
    if (!writer.open(path, 1280, 720, frameRate, "mov"))
        return QString();
    for (int i = 0; i < 2 * frameRate; ++i) {
        if (!writer.append(scene.copy(i * 6, 0, 1280, 720), i)) {
            writer.cancel();
            return QString();
        }
    }
    return writer.finish() ? path : QString();
}

std::unique_ptr<QWidget> audioWithVideo()
{
    const QString folder = platform::Services::current().folders().temporary();
    QDir().mkpath(folder);
    const QString clip = writeClip(QDir(folder).filePath(QStringLiteral("Harbour Evening.MOV")));
    if (clip.isEmpty())
        return nullptr;
    auto screen = std::make_unique<KestruneAudio>();
    screen->loadViewIfNeeded();
    screen->importVideo(QUrl::fromLocalFile(clip));
    screen->setPromptText(QStringLiteral("gulls over a quiet harbour, rigging clinking in a light wind"));
    return screen;
}

} // namespace

void registerAudioScreens(ScreenRegistry& registry)
{
    registry.registerScreen(
        QStringLiteral("audio-video"), [](ScreenContext&) { return audioWithVideo(); }, QSize(1500, 1200), 1.0);
}

} // namespace screenshots
