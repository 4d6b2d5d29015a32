// The video effects screen as Create › Video Effects… shows it (with its
// close button) ready — a first frame from the job model, a camera preset
// chosen and centred in the row — and busy (a
// create whose pixverse job the fake backend holds, so the frame stays
// blurred under the dot cloud with its cancel button), and the presets grid
// with the current preset outlined. The shipped preset and prompt tables
// are read as the editor reads them at start-up.
#include "Fixtures.h"
#include "ScreenRegistry.h"

#include "BackendFixture.h"
#include "FakeBackend.h"

#include "ai/screens/CreateVideoView.h"
#include "ai/screens/CreateVideoViewHost.h"
#include "ai/screens/VideoPresetsView.h"
#include "ai/video/ModelManager.h"
#include "catalogue/KestruneData.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/settings/Settings.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

namespace screenshots {

namespace {

void loadTables()
{
    KestruneData& data = KestruneData::shared();
    data.loadVideoPresetTypes();
    data.loadPromptDetails();
}

// The id of the shipped preset named `name`, or 0.
int presetNamed(const QString& name)
{
    for (const VideoPresetType& preset : KestruneData::shared().videoPresetTypes)
        if (preset.name == name)
            return int(preset.presetID);
    return 0;
}

std::unique_ptr<QWidget> videoFxScreen(bool busy)
{
    std::unique_ptr<fake_backend::FakeBackend> backend = startBackend();
    if (!backend)
        return nullptr;
    backend->stallName(QStringLiteral("create_video_pixverse_replicate"), 60);
    useBackend(*backend);
    loadTables();

    auto host = std::make_unique<CreateVideoViewHost>();
    host->setClosable(true);
    keepBackend(std::move(backend), host.get());
    CreateVideoView* view = host->createVideoView();
    // As another screen hands a picture and a preset over: through the job model.
    ModelManager& model = ModelManager::shared();
    model.setTempImage(scenePicture(1280, 768, 5));
    model.setPresetID(presetNamed(QStringLiteral("Crane Up")));
    view->appendCameraMovement(QStringLiteral("slow motion"));
    if (busy) {
        // Once the screen is shown, as a click would.
        platform::Dispatch::main([view] { view->createButton->click(); });
    }
    return host;
}

std::unique_ptr<QWidget> presetsGrid()
{
    loadTables();
    ModelManager::shared().setPresetID(presetNamed(QStringLiteral("Orbit")));
    return std::make_unique<VideoPresetsView>(QStringLiteral("VIDEO FX"));
}

} // namespace

void registerVideoFxScreens(ScreenRegistry& registry)
{
    registry.registerScreen(
        QStringLiteral("videofx-ready"), [](ScreenContext&) { return videoFxScreen(false); },
        ScreenRegistry::defaultSize, 1.0);
    registry.registerScreen(
        QStringLiteral("videofx-busy"), [](ScreenContext&) { return videoFxScreen(true); },
        ScreenRegistry::defaultSize, 1.0);
    registry.registerScreen(
        QStringLiteral("videofx-presets"), [](ScreenContext&) { return presetsGrid(); }, ScreenRegistry::defaultSize,
        1.0);
}

} // namespace screenshots
