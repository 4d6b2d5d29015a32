// The prompt-to-image screen: idle with a typed prompt, busy while the fake
// backend holds the Flux prediction (placeholder under the word sphere,
// cancel button, spinning create button), and with a result in its output
// view.
#include "Fixtures.h"
#include "ScreenRegistry.h"

#include "BackendFixture.h"
#include "FakeBackend.h"

#include "ai/image/KestruneController.h"
#include "ai/image/KestruneUser.h"
#include "common/KestruneConfig.h"
#include "platform/Services.h"
#include "platform/settings/Settings.h"

#include <memory>

namespace screenshots {

namespace {

const QString kPrompt = QStringLiteral("a lighthouse on a basalt cliff at dusk, long exposure, sea spray, "
                                       "warm lamp light against a violet sky");

std::unique_ptr<KestruneController> screenOverBackend(bool holdPredictions)
{
    std::unique_ptr<fake_backend::FakeBackend> backend = startBackend();
    if (!backend)
        return nullptr;
    if (holdPredictions)
        backend->stallName(QStringLiteral("predictions"), 60);
    useBackend(*backend);
    KestruneConfig::resetShared();
    auto screen = std::make_unique<KestruneController>();
    keepBackend(std::move(backend), screen.get(), [] { KestruneConfig::resetShared(); });
    screen->loadViewIfNeeded();
    return screen;
}

std::unique_ptr<QWidget> imageIdle()
{
    auto screen = screenOverBackend(false);
    if (screen)
        screen->setPromptText(kPrompt);
    return screen;
}

std::unique_ptr<QWidget> imageBusy()
{
    auto screen = screenOverBackend(true);
    if (!screen)
        return nullptr;
    screen->setPromptText(kPrompt);
    // The tap; the request and its busy look start 0.3 s after the screen shows.
    screen->onSend();
    return screen;
}

std::unique_ptr<QWidget> imageResult()
{
    auto screen = screenOverBackend(false);
    if (!screen)
        return nullptr;
    screen->setPromptText(kPrompt);
    screen->frame().prompt = kPrompt;
    KestruneUser::shared().lastPrompt = kPrompt;
    screen->showResult(scenePicture(1792, 1024, 5));
    return screen;
}

} // namespace

void registerImageScreens(ScreenRegistry& registry)
{
    registry.registerScreen(
        QStringLiteral("image-idle"), [](ScreenContext&) { return imageIdle(); }, QSize(1500, 1200), 1.0);
    registry.registerScreen(
        QStringLiteral("image-busy"), [](ScreenContext&) { return imageBusy(); }, QSize(1500, 1200), 1.5);
    registry.registerScreen(
        QStringLiteral("image-result"), [](ScreenContext&) { return imageResult(); }, QSize(1500, 1200), 1.0);
}

} // namespace screenshots
