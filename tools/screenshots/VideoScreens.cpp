// The image-to-video screen ready (a start image, a motion prompt, an idea
// of the user's among the chips) and busy (a 5 s create whose job the fake
// backend holds, so the blurred start image stays under the dot cloud with
// the cancel button beside the spinning create button).
#include "Fixtures.h"
#include "ScreenRegistry.h"

#include "BackendFixture.h"
#include "FakeBackend.h"

#include "ai/image/KestruneUser.h"
#include "ai/screens/KestruneVideo.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/settings/Settings.h"

#include <QPushButton>

#include <memory>

namespace screenshots {

namespace {

std::unique_ptr<KestruneVideo> videoScreen(bool busy)
{
    std::unique_ptr<fake_backend::FakeBackend> backend = startBackend();
    if (!backend)
        return nullptr;
    backend->stallName(QStringLiteral("create_video_pixverse_replicate"), 60);
    useBackend(*backend);
    KestruneUser::shared().addIdea(QStringLiteral("slow dolly forward"));

    auto screen = std::make_unique<KestruneVideo>();
    keepBackend(std::move(backend), screen.get());
    screen->showCloseButton = true;
    screen->loadViewIfNeeded();
    screen->setImage(scenePicture(1280, 768, 3));
    screen->setPromptText(QStringLiteral("The clouds drift left as the camera slowly rises over the hills"));
    if (busy) {
        // The tap runs once the start image is in (both on the main queue);
        // the job and its busy look start 0.3 s later.
        KestruneVideo* video = screen.get();
        platform::Dispatch::main([video] { video->createButton->click(); });
    }
    return screen;
}

} // namespace

void registerVideoScreens(ScreenRegistry& registry)
{
    registry.registerScreen(
        QStringLiteral("video-ready"), [](ScreenContext&) -> std::unique_ptr<QWidget> { return videoScreen(false); },
        QSize(1500, 1200), 1.0);
    registry.registerScreen(
        QStringLiteral("video-busy"), [](ScreenContext&) -> std::unique_ptr<QWidget> { return videoScreen(true); },
        QSize(1500, 1200), 1.0);
}

} // namespace screenshots
