// The upscale screen while it works: a picture sent to the fake backend's
// upscaler, which holds the request, so the screen stays busy (blurred
// picture under the loader, cancel button, spinning create button).
#include "Fixtures.h"
#include "ScreenRegistry.h"

#include "BackendFixture.h"
#include "FakeBackend.h"

#include "ai/edit/KestruneUpscale.h"
#include "platform/Services.h"
#include "platform/settings/Settings.h"

#include <memory>

namespace screenshots {

namespace {

std::unique_ptr<QWidget> upscaleBusy()
{
    std::unique_ptr<fake_backend::FakeBackend> backend = startBackend();
    if (!backend)
        return nullptr;
    backend->stallName(QStringLiteral("clarity_upscaler"), 60);
    useBackend(*backend);

    auto screen = std::make_unique<KestruneUpscale>();
    keepBackend(std::move(backend), screen.get());
    screen->image = scenePicture(1024, 683, 2);
    screen->imageLoaded = true;
    screen->loadViewIfNeeded();
    // The tap; the request and its busy look start 0.3 s after the screen shows.
    screen->onSend();
    return screen;
}

} // namespace

void registerUpscaleScreens(ScreenRegistry& registry)
{
    registry.registerScreen(
        QStringLiteral("upscale-busy"), [](ScreenContext&) { return upscaleBusy(); }, QSize(1500, 1200), 1.0);
}

} // namespace screenshots
