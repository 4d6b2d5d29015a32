/*
 * Lets the user choose pictures from a library grid or a file dialog and hands the loaded images
 * to a completion. Both tabs report to the Coordinator, which turns each choice into a list of
 * load functions and passes it to gather. gather closes the picker, runs the loads on the global
 * queue and lets the last one to end post the result to the main queue. The loads share one
 * Gathering, kept alive by shared pointers, so they do not depend on the picker still existing.
 */
#include "ai/screens/ImagePicker.h"

#include "media/KestrunePicker.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/FilePicker.h"
#include "platform/ui/ImagePickerViewController.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/ui/PhotoPickerResult.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "platform/ui/TypeIdentifiers.h"

#include <QFileDialog>
#include <QMutex>
#include <QMutexLocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// What the loads of one pick share until the last of them has ended.
struct Gathering {
    // Held for each access to `images` and `remaining` once the loads are running on their own
    // threads.
    QMutex mutex;
    QList<QImage> images;
    qsizetype remaining = 0;
};

} // namespace

ImagePicker::ImagePicker(Completion completion, QWidget* parent) : QWidget(parent), completion(std::move(completion))
{
    setObjectName(QStringLiteral("ImagePicker"));
    tabs_ = KestrunePicker::buildDarkTabs(this);
    library_ = new platform::ui::PhotoLibraryGrid(tabs_);
    library_->setConfiguration({platform::ui::PhotoPickerConfiguration::Filter::images, selectionLimit});
    tabs_->addTab(library_, platform::ui::systemSymbol(QStringLiteral("photo.on.rectangle"), Qt::white),
                  QStringLiteral("Photos"));
    auto* filesPage = new QWidget(tabs_);
    auto* filesColumn = new QVBoxLayout(filesPage);
    filesColumn->setContentsMargins(0, 0, 0, 0);
    files_ = platform::ui::embeddedOpenDialog(filesPage, platform::ui::ImagePickerViewController::documentTypes(),
                                              true);
    filesColumn->addWidget(files_);
    tabs_->addTab(filesPage, platform::ui::systemSymbol(QStringLiteral("folder"), Qt::white), QStringLiteral("Files"));
    coordinator_ = new Coordinator(this);
    connect(library_, &platform::ui::PhotoLibraryGrid::finishedPicking, coordinator_,
            [coordinator = coordinator_](const QList<platform::ui::PhotoPickerResult>& results) {
                coordinator->didFinishPicking(results);
            });
    connect(files_, &QFileDialog::filesSelected, coordinator_,
            [coordinator = coordinator_](const QStringList& paths) { coordinator->didPickFiles(paths); });
    // A cancel in the Files tab is a cancel of the picker, as in Photos.
    connect(files_, &QDialog::rejected, coordinator_,
            [coordinator = coordinator_] { coordinator->didFinishPicking({}); });
}

ImagePicker::~ImagePicker() = default;

ImagePicker::Coordinator::Coordinator(ImagePicker* parent) : QObject(parent), parent(parent) {}

bool ImagePicker::canLoadImage(const platform::ui::PhotoPickerResult& result)
{
    // One registered type that maps to an image MIME type is enough, whatever other types the item
    // offers.
    for (const QString& type : result.registeredTypeIdentifiers())
        if (platform::ui::mimeTypeForType(type).startsWith(QLatin1String("image/")))
            return true;
    return false;
}

void ImagePicker::Coordinator::didFinishPicking(const QList<platform::ui::PhotoPickerResult>& results)
{
    QList<std::function<QImage()>> loads;
    // Each load captures its own copy of the result, because it runs after this call has returned
    // and `results` may be gone.
    for (const platform::ui::PhotoPickerResult& result : results)
        if (canLoadImage(result))
            loads.append([result] { return result.loadImage(); });
    gather(std::move(loads));
}

void ImagePicker::Coordinator::didPickFiles(const QStringList& paths)
{
    QList<std::function<QImage()>> loads;
    // The dialog sets no limit of its own here, so the cut is made now: of 12 paths the first 10
    // are loaded.
    for (const QString& path : paths.mid(0, selectionLimit))
        loads.append([path] { return platform::ui::ImagePickerViewController::loadPickedImage(path); });
    if (!paths.isEmpty())
        platform::ui::rememberPickedPath(paths.first());
    gather(std::move(loads));
}

void ImagePicker::Coordinator::gather(QList<std::function<QImage()>> loads)
{
    // The picker may be gone before the loads end: they keep their own copy
    // of the completion.
    const Completion completion = parent->completion;
    // The picker may be destroyed after this, and the coordinator with it as its child, so the
    // code below uses only locals and the `loads` parameter.
    if (platform::ui::Presenter::isPresented(parent))
        platform::ui::Presenter::dismiss(parent, true);

    if (loads.isEmpty()) {
        // An empty answer takes the same way through the main queue as a full one, so the caller
        // gets both alike.
        platform::Dispatch::main([completion] {
            if (completion)
                completion({});
        });
        return;
    }

    auto gathering = std::make_shared<Gathering>();
    // Set to the full count before the first load is dispatched. If it were counted up along the
    // way, a quick load could reach 0 and answer while others were still to come.
    gathering->remaining = loads.size();
    for (const std::function<QImage()>& load : std::as_const(loads)) {
        platform::Dispatch::global([gathering, load, completion] {
            // Loaded before the lock is taken, so slow loads do not hold each other up.
            const QImage image = load();
            QMutexLocker lock(&gathering->mutex);
            if (!image.isNull())
                gathering->images.append(image);
            // A failed load counts down as well; otherwise the count would not reach 0 and the
            // completion would not be called. With three loads it goes 2, 1, 0, and the third one
            // posts the list.
            if (--gathering->remaining > 0)
                return;
            platform::Dispatch::main([images = gathering->images, completion] {
                if (completion)
                    completion(images);
            });
        });
    }
}
