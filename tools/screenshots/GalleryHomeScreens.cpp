// The gallery home over the fake backend's published pictures: the header,
// the feature strip and the waterfall with the floating create button, and
// the same while a pull to refresh is running.
#include "BackendFixture.h"
#include "FakeBackend.h"
#include "FakeRecords.h"
#include "ScreenRegistry.h"

#include "browse/home/ImageGalleryView.h"
#include "platform/Services.h"
#include "platform/settings/Settings.h"
#include "settings/CloudManager.h"
#include "widgets/controls/RefreshControl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace screenshots {

namespace {

std::unique_ptr<QWidget> galleryHome(ScreenContext& context, QSize size, bool refreshing)
{
    std::unique_ptr<fake_backend::FakeBackend> backend = startBackend(true);
    if (!backend)
        return nullptr;
    useBackend(*backend);
    CloudManager::resetShared();

    auto window = std::make_unique<QWidget>();
    keepBackend(std::move(backend), window.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    if (!context.virtualTime()) {
        // Shown live: the gallery starts empty; a pull fills it.
        layout->addWidget(new ImageGalleryView(window.get()));
        return window;
    }
    // The page the gallery takes on its first appearance: the published pictures.
    const int expected = fake_backend::demo_records::galleryCount;
    CloudManager::shared().fetchGallery();
    if (!waitUntil(context, [expected] { return CloudManager::shared().cloudImages.size() == expected; })) {
        std::fprintf(stderr, "gallery home: %d of %d pictures arrived\n",
                     int(CloudManager::shared().cloudImages.size()), expected);
        return nullptr;
    }
    auto* gallery = new ImageGalleryView(window.get());
    layout->addWidget(gallery);
    window->resize(size);
    window->show();
    context.advance(ImageGalleryView::firstFillDelay + 0.05);
    if (refreshing)
        gallery->refreshControl->beginRefreshing();
    return window;
}

} // namespace

void registerGalleryHomeScreens(ScreenRegistry& registry)
{
    registry.registerScreen(
        QStringLiteral("gallery-home"),
        [](ScreenContext& context) { return galleryHome(context, QSize(1500, 1200), false); }, QSize(1500, 1200));
    registry.registerScreen(
        QStringLiteral("gallery-home-refreshing"),
        [](ScreenContext& context) { return galleryHome(context, QSize(1300, 900), true); }, QSize(1300, 900));
}

} // namespace screenshots
