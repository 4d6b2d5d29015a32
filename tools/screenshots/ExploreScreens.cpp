// The explore screen in its host, over the fake backend's demo records: the
// top of the screen (title, banner, feature buttons, preset and style
// strips) and the INSPIRATION gallery with the 24 published pictures.
#include "BackendFixture.h"
#include "FakeBackend.h"
#include "FakeRecords.h"
#include "ScreenRegistry.h"

#include "browse/explore/ExploreDocumentStore.h"
#include "browse/explore/ExploreView.h"
#include "browse/explore/ExploreViewHost.h"
#include "catalogue/KestruneData.h"
#include "platform/Services.h"
#include "platform/settings/Settings.h"
#include "platform/ui/StringsTable.h"
#include "settings/CloudManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace screenshots {

namespace {

std::unique_ptr<QWidget> explore(ScreenContext& context, QSize size, bool atGallery)
{
    std::unique_ptr<fake_backend::FakeBackend> backend = startBackend(true);
    if (!backend)
        return nullptr;
    useBackend(*backend);
    platform::ui::loadLocalizationTable(platform::Services::current().resources());
    CloudManager::resetShared();
    KestruneData::resetShared();
    KestruneData::shared().loadVideoPresetTypes();
    KestruneData::shared().loadRemixStyleTypes();

    auto window = std::make_unique<QWidget>();
    keepBackend(std::move(backend), window.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* host = new ExploreViewHost(window.get());
    layout->addWidget(host);
    if (!context.virtualTime())
        return window;
    // The media backend the program itself chooses at start-up.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");

    window->resize(size);
    window->show();
    ExploreView* screen = host->exploreView();
    if (!screen)
        return nullptr;
    const int expected = fake_backend::demo_records::galleryCount;
    // A little past the appearance delay: frame-sized steps may fall just short of it.
    context.advance(ExploreView::appearDelay + 0.05);
    if (!waitUntil(context, [screen, expected] { return screen->store().images().size() == expected; })) {
        std::fprintf(stderr, "explore: %d of %d pictures arrived\n", int(screen->store().images().size()), expected);
        return nullptr;
    }
    context.advance(0.05);
    if (atGallery) {
        QScrollArea* scroll = screen->scrollArea();
        QWidget* gallery = scroll->widget()->findChild<QWidget*>(QStringLiteral("exploreGallery"));
        if (!gallery)
            return nullptr;
        // The INSPIRATION title just above the top edge.
        scroll->verticalScrollBar()->setValue(gallery->y() - 40);
    }
    return window;
}

} // namespace

void registerExploreScreens(ScreenRegistry& registry)
{
    registry.registerScreen(
        QStringLiteral("explore"), [](ScreenContext& context) { return explore(context, QSize(1300, 1300), false); },
        QSize(1300, 1300));
    registry.registerScreen(
        QStringLiteral("explore-gallery"),
        [](ScreenContext& context) { return explore(context, QSize(1300, 900), true); }, QSize(1300, 900));
}

} // namespace screenshots
