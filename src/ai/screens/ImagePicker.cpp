#include "ai/screens/ImagePicker.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/ui/PhotoPickerResult.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/TypeIdentifiers.h"

#include <QMutex>
#include <QMutexLocker>
#include <QVBoxLayout>

#include <memory>

namespace {

// What the loads of one pick share until the last of them has ended.
struct Gathering {
    QMutex mutex;
    QList<QImage> images;
    qsizetype remaining = 0;
};

} // namespace

ImagePicker::ImagePicker(Completion completion, QWidget* parent) : QWidget(parent), completion(std::move(completion))
{
    setObjectName(QStringLiteral("ImagePicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    library_ = new platform::ui::PhotoLibraryGrid(this);
    library_->setConfiguration({platform::ui::PhotoPickerConfiguration::Filter::images, selectionLimit});
    column->addWidget(library_);
    coordinator_ = new Coordinator(this);
    connect(library_, &platform::ui::PhotoLibraryGrid::finishedPicking, coordinator_,
            [coordinator = coordinator_](const QList<platform::ui::PhotoPickerResult>& results) {
                coordinator->didFinishPicking(results);
            });
}

ImagePicker::~ImagePicker() = default;

ImagePicker::Coordinator::Coordinator(ImagePicker* parent) : QObject(parent), parent(parent) {}

bool ImagePicker::canLoadImage(const platform::ui::PhotoPickerResult& result)
{
    for (const QString& type : result.registeredTypeIdentifiers())
        if (platform::ui::mimeTypeForType(type).startsWith(QLatin1String("image/")))
            return true;
    return false;
}

void ImagePicker::Coordinator::didFinishPicking(const QList<platform::ui::PhotoPickerResult>& results)
{
    // The picker may be gone before the loads end: they keep their own copy
    // of the completion.
    const Completion completion = parent->completion;
    if (platform::ui::Presenter::isPresented(parent))
        platform::ui::Presenter::dismiss(parent, true);

    QList<platform::ui::PhotoPickerResult> loadable;
    for (const platform::ui::PhotoPickerResult& result : results)
        if (canLoadImage(result))
            loadable.append(result);
    if (loadable.isEmpty()) {
        platform::Dispatch::main([completion] {
            if (completion)
                completion({});
        });
        return;
    }

    auto gathering = std::make_shared<Gathering>();
    gathering->remaining = loadable.size();
    for (const platform::ui::PhotoPickerResult& result : loadable) {
        platform::Dispatch::global([gathering, result, completion] {
            const QImage image = result.loadImage();
            QMutexLocker lock(&gathering->mutex);
            if (!image.isNull())
                gathering->images.append(image);
            if (--gathering->remaining > 0)
                return;
            platform::Dispatch::main([images = gathering->images, completion] {
                if (completion)
                    completion(images);
            });
        });
    }
}
