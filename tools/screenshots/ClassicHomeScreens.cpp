// The classic home screen over twelve projects of the throw-away library and
// the fake backend's demo records: the news text its fetch brings, the six
// feature pictures, the strip of the ten newest projects, the shortcuts and
// the four promotion buttons.
#include "BackendFixture.h"
#include "FakeBackend.h"
#include "FakeRecords.h"
#include "Fixtures.h"
#include "ScreenRegistry.h"

#include "browse/home/HomeProjectsViewController.h"
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/settings/Settings.h"
#include "settings/CloudManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>

namespace screenshots {

namespace {

std::unique_ptr<QWidget> classicHome(ScreenContext& context)
{
    if (writeProjects(12) != 12)
        return nullptr;
    std::unique_ptr<fake_backend::FakeBackend> backend = startBackend(true);
    if (!backend)
        return nullptr;
    useBackend(*backend);
    for (int k = 1; k <= 4; ++k)
        platform::Services::current().settings().set(QStringLiteral("promo_app%1_url").arg(k),
                                                     QStringLiteral("https://example.com/apps/%1").arg(k));
    CloudManager::resetShared();
    // The what's-new sheet of the first appearance is a screen of its own.
    platform::Services::current().defaults().setBool(
        QString::fromLatin1(HomeProjectsViewController::newsShownKey), true);

    auto window = std::make_unique<QWidget>();
    keepBackend(std::move(backend), window.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* home = new HomeProjectsViewController(window.get());
    layout->addWidget(home);
    if (!context.virtualTime())
        return window;

    window->resize(ScreenRegistry::defaultSize);
    window->show();
    // The news fetch starts a second after the screen appears and comes
    // back over the loopback network.
    context.advance(1.05);
    const QString expected = fake_backend::demo_records::news().value(0).description;
    QElapsedTimer timer;
    timer.start();
    while (home->newsTextView->text() != expected && timer.elapsed() < 10000) {
        context.advance(0);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (home->newsTextView->text() != expected) {
        std::fprintf(stderr, "classic-home: the news did not arrive\n");
        return nullptr;
    }
    return window;
}

} // namespace

void registerClassicHomeScreens(ScreenRegistry& registry)
{
    registry.registerScreen(QStringLiteral("classic-home"), classicHome, ScreenRegistry::defaultSize, 0.5);
}

} // namespace screenshots
