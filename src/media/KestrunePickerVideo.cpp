/*
 * Presents a tab with the library's videos and hands the picked one to the delegate as a file in
 * the temporary folder. Showing the widget builds the tab, and a finished pick arrives in
 * libraryFinished(), which closes the picker before any copying starts. The copy runs on a global
 * queue, and its URL returns to the main queue for delivery. An item that is no known movie, or
 * whose copy fails, delivers nothing.
 */
#include "media/KestrunePickerVideo.h"

#include "media/KestrunePicker.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/ui/PhotoPickerResult.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "platform/ui/TypeIdentifiers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The movie types, each of which conforms to "public.movie".
bool conformsToMovie(const QString& type)
{
    // Types are compared by exact name, so a movie type that is not in this list is refused.
    static const QStringList movies = {QStringLiteral("public.movie"), QStringLiteral("public.video"),
                                       QStringLiteral("public.mpeg-4"), QStringLiteral("com.apple.quicktime-movie"),
                                       QStringLiteral("public.mpeg")};
    return movies.contains(type);
}

} // namespace

KestrunePickerVideo::KestrunePickerVideo(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KestrunePickerVideo"));
    tabs_ = KestrunePicker::buildDarkTabs(this);
}

void KestrunePickerVideo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The tab is built anew on each show. removeTab() does not delete the page, so that is done
    // separately, and deferred to the event loop in case the old page is still handling an event.
    while (tabs_->count() > 0) {
        QWidget* old = tabs_->widget(0);
        tabs_->removeTab(0);
        old->deleteLater();
    }
    library_ = new platform::ui::PhotoLibraryGrid(tabs_);
    library_->setConfiguration({platform::ui::PhotoPickerConfiguration::Filter::videos, 1});
    connect(library_, &platform::ui::PhotoLibraryGrid::finishedPicking, this, &KestrunePickerVideo::libraryFinished);
    tabs_->addTab(library_, platform::ui::systemSymbol(QStringLiteral("film"), Qt::white), QStringLiteral("Library"));
}

// Only the first registered type counts, both for accepting the item and for the extension. If the
// plain name is `clip`, `public.mpeg-4` gives `clip.mp4` and the other accepted types give
// `clip.mov`. No value means the item is not taken as a movie.
std::optional<QString> KestrunePickerVideo::destinationName(const platform::ui::PhotoPickerResult& item)
{
    if (item.registeredTypeIdentifiers().isEmpty())
        return std::nullopt;
    const QString type = item.registeredTypeIdentifiers().first();
    if (!platform::ui::typeIdentifierInfo(type) || !conformsToMovie(type))
        return std::nullopt;
    // The suggestion comes from outside: one plain component, never a path.
    QString name = platform::plainFileName(item.suggestedName());
    if (name.isEmpty())
        name = QStringLiteral("video");
    return name + (type == QLatin1String("public.mpeg-4") ? QStringLiteral(".mp4") : QStringLiteral(".mov"));
}

// Called on a global queue, so it works from its arguments alone and touches no widget. An empty
// result stands for any failure along the way.
std::optional<QString> KestrunePickerVideo::copyIntoFolder(const platform::ui::PhotoPickerResult& item,
                                                           const QString& folder)
{
    const std::optional<QString> name = destinationName(item);
    if (!name)
        return std::nullopt;
    const std::optional<QString> source = item.loadFileRepresentation();
    if (!source)
        return std::nullopt;
    // The copy does not create missing folders. An existing folder is left as it is.
    QDir().mkpath(folder);
    const QString destination = QDir(folder).filePath(*name);
    // An older file of the same name is replaced, never handed over instead.
    if (QFileInfo::exists(destination) && !QFile::remove(destination)) {
        platform::debugLog(QStringLiteral("cannot replace ") + destination);
        return std::nullopt;
    }
    QFile in(*source);
    // QFile::copy() refuses to overwrite, which is why the older file had to go first.
    if (!in.copy(destination)) {
        platform::debugLog(in.errorString());
        // Clears away whatever a failed copy may have left under the final name.
        QFile::remove(destination);
        return std::nullopt;
    }
    return destination;
}

// Delegate and folder are read into locals up front, because the queued work does not capture
// `this` and the picker may be gone by then. An empty result list still closes the picker.
void KestrunePickerVideo::libraryFinished(const QList<platform::ui::PhotoPickerResult>& results)
{
    KestrunePickerDelegate* delegate = photoDelegate;
    // Watched on the main thread; the copy may outlast the delegate.
    const QPointer<QObject> watched(dynamic_cast<QObject*>(delegate));
    // Tells a delegate that was never a QObject from one that has been destroyed since: `watched`
    // is null in both cases. The first kind is still called, so its owner must keep it alive until
    // the copy is done.
    const bool isWatched = !watched.isNull();
    // A picker embedded in another widget is not presented and has nothing to dismiss.
    if (platform::ui::Presenter::isPresented(this))
        platform::ui::Presenter::dismiss(this, true);
    const QString folder = platform::Services::current().folders().temporary();
    for (const platform::ui::PhotoPickerResult& item : results) {
        // Sorts out items that are no movies before any work is queued; copyIntoFolder() works out
        // the name again for itself.
        if (!destinationName(item))
            continue;
        platform::Dispatch::global([delegate, watched, isWatched, item, folder] {
            const std::optional<QString> copy = copyIntoFolder(item, folder);
            if (!copy)
                return;
            // The check for a vanished delegate belongs on the main queue, directly before the
            // call, as the delegate could still go away while the copy runs.
            platform::Dispatch::main([delegate, watched, isWatched, url = QUrl::fromLocalFile(*copy)] {
                if (isWatched && !watched)
                    return;
                platform::debugLog(QStringLiteral("import video url"));
                if (delegate)
                    delegate->importVideo(url);
            });
        });
    }
}
