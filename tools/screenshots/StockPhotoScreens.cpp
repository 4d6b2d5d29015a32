// Screens of the stock-photo picker, over the fake stock-photo service of the
// fake backend, started on 127.0.0.1 for the screen and stopped with it.
#include "ScreenRegistry.h"

#include "BackendFixture.h"
#include "FakeBackend.h"

#include "browse/explore/stockphotos/CustomSearchBar.h"
#include "browse/explore/stockphotos/ImageCache.h"
#include "browse/explore/stockphotos/PhotoCell.h"
#include "browse/explore/stockphotos/PhotoView.h"
#include "browse/explore/stockphotos/UnsplashPhotoPicker.h"
#include "platform/Services.h"
#include "platform/settings/Settings.h"
#include "platform/ui/StringsTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QVBoxLayout>

#include <functional>

namespace screenshots {

namespace {

// Runs due dispatch work and the event loop until `done` holds (at most five
// seconds of real time: the fake answers over the loopback network).
bool waitFor(ScreenContext& context, const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) {
        context.advance(0);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

bool picturesShown(UnsplashPhotoPickerViewController* screen)
{
    const QList<CollectionViewCell*> cells = screen->collectionView()->visibleCells();
    return !cells.isEmpty() && std::all_of(cells.begin(), cells.end(), [](CollectionViewCell* cell) {
        auto* photo = qobject_cast<PhotoCell*>(cell);
        return photo && !photo->photoView()->image().isNull();
    });
}

// The picker over the fake service, shown at the screen's size; `prepare`
// brings it to the state to picture once the first page has arrived.
std::unique_ptr<QWidget> picker(ScreenContext& context, bool multipleSelection,
                                const std::function<bool(UnsplashPhotoPickerViewController*)>& prepare)
{
    std::unique_ptr<fake_backend::FakeBackend> backend = startBackend();
    if (!backend)
        return nullptr;
    useBackend(*backend);
    platform::ui::loadLocalizationTable(platform::Services::current().resources());
    ImageCache::resetShared();

    auto host = std::make_unique<QWidget>();
    keepBackend(std::move(backend), host.get());
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* photoPicker = new UnsplashPhotoPicker(UnsplashPhotoPickerConfiguration(QString(), multipleSelection));
    layout->addWidget(photoPicker);
    if (!context.virtualTime())
        return host;

    UnsplashPhotoPickerViewController* screen = photoPicker->photoPickerViewController();
    host->resize(1024, 768);
    host->show();
    if (!waitFor(context, [screen] { return screen->dataSource()->items().size() == 30; }) || !prepare(screen))
        return nullptr;
    return host;
}

} // namespace

void registerStockPhotoScreens(ScreenRegistry& registry)
{
    // The collection grid with the photographers' names and one chosen photo
    // (multiple selection, so Done shows).
    registry.registerScreen(
        QStringLiteral("stockphotos"),
        [](ScreenContext& context) {
            return picker(context, true, [&context](UnsplashPhotoPickerViewController* screen) {
                screen->collectionView()->layoutIfNeeded();
                screen->collectionView()->selectItem({0, 1});
                screen->updateDoneButtonState();
                return waitFor(context, [screen] { return picturesShown(screen); });
            });
        },
        QSize(1024, 768));

    // A search without results: the notice over the grid.
    registry.registerScreen(
        QStringLiteral("stockphotos-no-results"),
        [](ScreenContext& context) {
            return picker(context, false, [&context](UnsplashPhotoPickerViewController* screen) {
                screen->searchBar()->setText(QStringLiteral("velvet"));
                screen->searchBarSearchButtonClicked();
                return waitFor(context, [screen] { return screen->isEmptyViewShown(); });
            });
        },
        QSize(1024, 768));
}

} // namespace screenshots
