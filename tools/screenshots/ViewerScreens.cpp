// Screens of the result viewers: the generated-image viewer over a picture
// kept as a project (wide, with every action; tall, with its one-line
// prompt), and the before/after viewer as the upscale screen shows it (an
// upscaled picture and the one it came from, no prompt) and toggled to the
// original.
#include "Fixtures.h"
#include "ScreenRegistry.h"

#include "ai/image/OrvineImageHost.h"
#include "ai/image/UpscaleImageHost.h"
#include "ai/image/UpscaleImageView.h"
#include "app/KestruneManager.h"

namespace screenshots {

namespace {

std::unique_ptr<QWidget> generatedImageViewer(const QSize& size, int seed)
{
    const QString prompt = QStringLiteral(
        "a quiet valley at golden hour, low sun behind rolling hills, warm haze over the fields, soft clouds, "
        "wide angle, rich colour :: cinematic, photographic");
    const QImage generated = scenePicture(size.width(), size.height(), seed);
    auto host = std::make_unique<OrvineImageHost>();
    host->image = generated;
    host->prompt = prompt;
    // The prompt screen's autosave keeps every result as a project.
    if (const std::optional<QString> project = KestruneManager::shared().createProject(generated, prompt, QStringLiteral("flux")))
        host->fileURL = QUrl::fromLocalFile(*project);
    return host;
}

std::unique_ptr<QWidget> beforeAfterViewer(bool showOriginal)
{
    // The original is a quarter of the size and softer, as before an upscale.
    const QImage upscaled = scenePicture(1600, 1200, 4);
    const QImage original = scenePicture(400, 300, 4).scaled(200, 150).scaled(400, 300, Qt::IgnoreAspectRatio,
                                                                              Qt::FastTransformation);
    auto host = std::make_unique<UpscaleImageHost>(upscaled, QString(), original);
    host->loadViewIfNeeded();
    if (showOriginal)
        host->view()->toggleShowPrevious();
    return host;
}

} // namespace

void registerViewerScreens(ScreenRegistry& registry)
{
    const QSize popup(1500, 1200);
    registry.registerScreen(
        QStringLiteral("generated-image-viewer"),
        [](ScreenContext&) { return generatedImageViewer(QSize(1536, 1024), 2); }, popup);
    registry.registerScreen(
        QStringLiteral("generated-image-viewer-tall"),
        [](ScreenContext&) { return generatedImageViewer(QSize(1024, 1536), 5); }, popup);
    registry.registerScreen(
        QStringLiteral("before-after-viewer"), [](ScreenContext&) { return beforeAfterViewer(false); }, popup);
    registry.registerScreen(
        QStringLiteral("before-after-viewer-original"), [](ScreenContext&) { return beforeAfterViewer(true); },
        popup);
}

} // namespace screenshots
