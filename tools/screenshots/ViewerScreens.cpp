// Screens of the result viewers: the before/after viewer as the upscale
// screen shows it (an upscaled picture and the one it came from, no prompt)
// and as it looks toggled to the original.
#include "Fixtures.h"
#include "ScreenRegistry.h"

#include "ai/image/UpscaleImageHost.h"
#include "ai/image/UpscaleImageView.h"

namespace screenshots {

namespace {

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
        QStringLiteral("before-after-viewer"), [](ScreenContext&) { return beforeAfterViewer(false); }, popup);
    registry.registerScreen(
        QStringLiteral("before-after-viewer-original"), [](ScreenContext&) { return beforeAfterViewer(true); },
        popup);
}

} // namespace screenshots
