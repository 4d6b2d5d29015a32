#include "browse/home/HomeViewHostViewController.h"

#include "ai/image/KestruneDelegate.h"
#include "app/KestruneManager.h"
#include "model/OEImage.h"
#include "platform/log/Log.h"
#include "platform/photos/ImageDecoding.h"
#include "platform/ui/Presenter.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QVBoxLayout>

HomeViewHostViewController::HomeViewHostViewController(QWidget* parent) : StandInScreen(QStringLiteral("HOME"), parent)
{
    setAcceptDrops(true);
    auto* zone = new QLabel(QStringLiteral("Drop an image here"), this);
    zone->setAlignment(Qt::AlignCenter);
    zone->setStyleSheet(QStringLiteral("QLabel { color: #9a9a9a; border: 2px dashed #555; border-radius: 12px; }"));
    zone->setMinimumHeight(240);
    content->addWidget(zone, 1);
}

void HomeViewHostViewController::imageChosen(const QImage& image)
{
    if (image.isNull())
        return;
    KestruneManager::shared().setMenuState(MenuState::editMode);
    if (delegate)
        delegate->useImage(image, QString());
    for (QWidget* w = this; w; w = w->parentWidget()) {
        if (platform::ui::Presenter::isPresented(w)) {
            platform::ui::Presenter::dismiss(w, true);
            break;
        }
    }
}

void HomeViewHostViewController::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasImage() || event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void HomeViewHostViewController::dropEvent(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    QImage image;
    if (mime->hasImage())
        image = qvariant_cast<QImage>(mime->imageData());
    else if (mime->hasUrls() && mime->urls().first().isLocalFile()) {
        // Photos are turned upright as they come in; a file that is not a
        // whole picture is refused.
        const platform::DecodedImage decoded = platform::readImageFile(
            mime->urls().first().toLocalFile(), platform::ImageDecodeLimits::forPhoto(OEImage::maximumPhotoSide));
        if (!decoded.ok())
            platform::platformLog(QStringLiteral("Cannot use the dropped image: ") + decoded.error);
        image = decoded.image;
    }
    if (image.isNull())
        return;
    event->acceptProposedAction();
    imageChosen(image);
}
