// The remix screen with a picture imported and the hair-colour style chosen,
// idle and busy (the fake backend holds the remix callable), and the
// thesaurus with a word looked up in the built words database.
#include "Fixtures.h"
#include "ScreenRegistry.h"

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

// Owns the fake backend for as long as the screen lives.
class RemixBackendHolder : public QObject {
public:
    RemixBackendHolder(std::unique_ptr<fake_backend::FakeBackend> backend, QObject* parent)
        : QObject(parent), backend_(std::move(backend))
    {
    }

private:
    std::unique_ptr<fake_backend::FakeBackend> backend_;
};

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
    auto backend = std::make_unique<fake_backend::FakeBackend>();
    if (!backend->start())
        return nullptr;
    backend->stallName(QStringLiteral("create_image_flux_kontext"), 60);
    platform::Settings& settings = platform::Services::current().settings();
    for (const auto& [key, value] : backend->settings())
        settings.set(key, value);
    std::unique_ptr<KestruneRemix> screen = remixWithPicture();
    new RemixBackendHolder(std::move(backend), screen.get());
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
