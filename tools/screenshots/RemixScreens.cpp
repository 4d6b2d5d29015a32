// The remix screen with a picture imported and the hair-colour style chosen,
// idle and busy (the fake backend holds the remix callable), and the
// thesaurus with a word looked up in the built words database.
#include "Fixtures.h"
#include "ScreenRegistry.h"

#include "BackendFixture.h"
#include "FakeBackend.h"

#include "ai/edit/KestruneRemix.h"
#include "ai/image/KestruneThesaurus.h"
#include "ai/video/ModelManager.h"
#include "catalogue/KestruneData.h"
#include "platform/Services.h"
#include "platform/settings/Settings.h"

#include <QLineEdit>

#include <memory>

namespace screenshots {

namespace {

std::unique_ptr<KestruneRemix> remixWithPicture()
{
    KestruneData::shared().loadRemixStyleTypes();
    ModelManager::shared().setStyleID(KestruneRemix::hairColourStyleID);
    auto screen = std::make_unique<KestruneRemix>();
    screen->loadViewIfNeeded();
    // As an opener does; the screen selects the style again when it shows.
    screen->selectStyle(KestruneRemix::hairColourStyleID);
    screen->setImportedImage(scenePicture(1500, 1000, 5));
    return screen;
}

std::unique_ptr<QWidget> remixBusy()
{
    std::unique_ptr<fake_backend::FakeBackend> backend = startBackend();
    if (!backend)
        return nullptr;
    backend->stallName(QStringLiteral("create_image_flux_kontext"), 60);
    useBackend(*backend);
    std::unique_ptr<KestruneRemix> screen = remixWithPicture();
    keepBackend(std::move(backend), screen.get());
    // The tap; the request and its busy look start 0.3 s after the screen shows.
    screen->onSend();
    return screen;
}

std::unique_ptr<QWidget> thesaurus()
{
    auto screen = std::make_unique<KestruneThesaurus>();
    screen->searchBar->setText(QStringLiteral("happy"));
    return screen;
}

} // namespace

void registerRemixScreens(ScreenRegistry& registry)
{
    registry.registerScreen(
        QStringLiteral("remix"), [](ScreenContext&) -> std::unique_ptr<QWidget> { return remixWithPicture(); },
        QSize(1500, 1200));
    registry.registerScreen(
        QStringLiteral("remix-busy"), [](ScreenContext&) { return remixBusy(); }, QSize(1500, 1200), 1.0);
    registry.registerScreen(
        QStringLiteral("thesaurus"), [](ScreenContext&) { return thesaurus(); }, QSize(1500, 1200));
}

} // namespace screenshots
