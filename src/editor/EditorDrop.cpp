// Dropping things on the editor. Text names a catalogue element (the element
// library's drag carries the identity in decimal) and adds it where it is
// dropped, when it is an element or an overlay; a sky replaces the sky and
// water applies its preset, as a click in the library does. A picture (a local image file
// or image data) is decoded on a worker within the limits of pictures brought
// in, then the user is asked whether it should become a new project; "New
// Project Created" shows only once that project is written. Several dropped
// files are offered one after another: the next is read only once the alert
// of the one before is answered, so one decoded picture is held at a time.
//
// Drags over the canvas, or over any control that takes no drops itself, are
// answered by a small event filter on the editor, the drop target Qt finds by
// walking up from the widget under the pointer.
#include "editor/MainViewController.h"

#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "model/OEImage.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/TypeIdentifiers.h"
#include "storage/DocumentManager.h"
#include "widgets/feedback/alerts/PDLAlertAction.h"
#include "widgets/feedback/alerts/PDLAlertController.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace {

const QString kTextPlain = QStringLiteral("text/plain");

// The formats of plain text; other text kinds (URI lists, HTML) do not count.
std::optional<QString> textFormat(const QMimeData& data)
{
    for (const QString& format : data.formats())
        if (format == kTextPlain || format.startsWith(kTextPlain + QLatin1Char(';')))
            return format;
    return std::nullopt;
}

// Local files of the image type, in the order of the drag.
QStringList imageFiles(const QMimeData& data)
{
    QStringList paths;
    const QStringList imageType{QStringLiteral("public.image")};
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (platform::ui::pathConformsToTypes(path, imageType))
            paths.append(path);
    }
    return paths;
}

// The format of encoded picture bytes in the drag: PNG, then JPEG, then any image type.
std::optional<QString> imageDataFormat(const QMimeData& data)
{
    const QStringList formats = data.formats();
    for (const QString& preferred : {QStringLiteral("image/png"), QStringLiteral("image/jpeg")})
        if (formats.contains(preferred))
            return preferred;
    for (const QString& format : formats)
        if (format.startsWith(QLatin1String("image/")))
            return format;
    return std::nullopt;
}

bool holdsPicture(const QMimeData& data)
{
    return !imageFiles(data).isEmpty() || imageDataFormat(data) || data.hasImage();
}

bool holdsPictureOrText(const QMimeData& data) { return holdsPicture(data) || textFormat(data).has_value(); }

// Answers the drags that reach the editor.
class DropInteraction : public QObject {
public:
    explicit DropInteraction(MainViewController* editor)
        : QObject(editor)
        , editor_(editor)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != editor_)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto* enter = static_cast<QDragEnterEvent*>(event);
            if (editor_->dropInteractionCanHandle(*enter->mimeData())) {
                enter->setDropAction(editor_->dropInteractionSessionDidUpdate(*enter->mimeData()));
                enter->accept();
            } else {
                enter->ignore();
            }
            return true;
        }
        case QEvent::DragMove: {
            // Only a drag the editor took on entering is answered while it moves.
            auto* move = static_cast<QDragMoveEvent*>(event);
            if (holdsPictureOrText(*move->mimeData())) {
                move->setDropAction(editor_->dropInteractionSessionDidUpdate(*move->mimeData()));
                move->accept();
            } else {
                move->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!holdsPictureOrText(*drop->mimeData())) {
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            editor_->dropInteractionPerformDrop(*drop->mimeData(), drop->position());
            return true;
        }
        default:
            return false;
        }
    }

private:
    MainViewController* editor_;
};

QString pointText(const QPointF& point) { return QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y()); }

// Reads the first of `files` on a worker and offers it; the rest wait for
// the answer to its alert (or for its refusal, when it cannot be read).
void offerDroppedFiles(QPointer<MainViewController> self, std::shared_ptr<QStringList> files,
                       platform::ImageDecodeLimits limits)
{
    if (!self || files->isEmpty())
        return;
    const QString path = files->takeFirst();
    platform::debugLog(QStringLiteral("url ") + QUrl::fromLocalFile(path).toString());
    platform::Dispatch::global([self, path, files, limits] {
        const platform::DecodedImage decoded = platform::readImageFile(path, limits);
        platform::Dispatch::main([self, path, files, limits, decoded] {
            const auto next = [self, files, limits] { offerDroppedFiles(self, files, limits); };
            if (!decoded.ok()) {
                platform::platformLog(QStringLiteral("ERROR loading dropped image ") + path);
                platform::platformLog(QStringLiteral("Cannot use the dropped image: ") + decoded.error);
                next();
                return;
            }
            if (self)
                self->dropPicture(decoded.image, QFileInfo(path).fileName(), next);
        });
    });
}

} // namespace

void MainViewController::installDropInteraction()
{
    // The canvas's graphics view would take every drag for its scene, whose
    // items take none; drags over the canvas go to the editor instead.
    if (imageContainerView) {
        imageContainerView->setAcceptDrops(false);
        imageContainerView->viewport()->setAcceptDrops(false);
    }
    setAcceptDrops(true);
    installEventFilter(new DropInteraction(this));
}

bool MainViewController::dropInteractionCanHandle(const QMimeData& data) const
{
    platform::debugLog(QStringLiteral("dropInteraction"));
    return holdsPictureOrText(data);
}

Qt::DropAction MainViewController::dropInteractionSessionDidUpdate(const QMimeData&) const { return Qt::CopyAction; }

QPointF MainViewController::canvasPointForEditorPoint(const QPointF& point) const
{
    if (!imageContainerView || !imageView)
        return point;
    const QPointF inViewport = imageContainerView->viewport()->mapFrom(this, point);
    return imageView->convertPointFrom(imageContainerView->mapToScene(inViewport.toPoint()),
                                       imageContainerView->rootView());
}

void MainViewController::dropInteractionPerformDrop(const QMimeData& data, const QPointF& location)
{
    QPointer<MainViewController> self(this);

    // Everything the loads need is copied now: the drag's data goes with the drag.
    if (const std::optional<QString> format = textFormat(data)) {
        const QByteArray bytes = data.data(*format);
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(bytes);
        if (decoder.hasError()) {
            platform::platformLog(QStringLiteral("Error loading dropped object: the text is not valid UTF-8"));
        } else {
            const QPointF point = canvasPointForEditorPoint(location);
            platform::debugLog(QStringLiteral("drop location: ") + pointText(point));
            platform::Dispatch::main([self, text, point] {
                if (self)
                    self->dropElement(text, point);
            });
        }
    }

    const platform::ImageDecodeLimits limits = importedPictureLimits();
    const QStringList files = imageFiles(data);
    if (!files.isEmpty()) {
        offerDroppedFiles(self, std::make_shared<QStringList>(files), limits);
        return;
    }

    // Picture data without a file: encoded bytes are decoded within the
    // limits; a picture this program put in the drag is used as it is.
    if (const std::optional<QString> format = imageDataFormat(data)) {
        const QByteArray bytes = data.data(*format);
        platform::Dispatch::global([self, bytes, limits] {
            const platform::DecodedImage decoded = platform::decodeImageData(bytes, limits);
            platform::Dispatch::main([self, decoded] {
                if (!decoded.ok()) {
                    platform::platformLog(QStringLiteral("ERROR loading dropped image data: ") + decoded.error);
                    return;
                }
                if (self)
                    self->dropPicture(decoded.image, std::nullopt);
            });
        });
    } else if (data.hasImage()) {
        const QImage image = qvariant_cast<QImage>(data.imageData());
        platform::Dispatch::main([self, image] {
            if (self && !image.isNull())
                self->dropPicture(image, std::nullopt);
        });
    }
}

qint64 MainViewController::droppedElementID(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(text).hasMatch())
        return 0;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

void MainViewController::dropElement(const QString& text, const QPointF& canvasPoint)
{
    const qint64 elementID = droppedElementID(text);
    const std::shared_ptr<OEElementType> type = OELoadManager::shared().getElementByType(elementID);
    if (!type)
        return;
    // Elements and overlays land where they are dropped. A sky has its one
    // place and water covers the photo: they are taken as a click in the
    // library takes them. Texts are made in the text editor, not dropped.
    if (type->groupID == 1 || type->groupID == 2)
        addElementByType(elementID, canvasPoint.x(), canvasPoint.y());
    else if (type->groupID == qint64(GroupType::skies) || type->groupID == qint64(GroupType::reflections))
        selectCatalogueElement(elementID);
}

platform::ImageDecodeLimits MainViewController::importedPictureLimits()
{
    return platform::ImageDecodeLimits::forPhoto(OEImage::maximumPhotoSide);
}

void MainViewController::dropPicture(const QImage& picture, const std::optional<QString>& fileName,
                                     std::function<void()> answered)
{
    if (picture.isNull()) {
        if (answered)
            answered();
        return;
    }
    // Titled for what the user did: a picture dropped, not pasted.
    auto* alert = new PDLAlertController(QStringLiteral("DROP"), QStringLiteral("Create New Project?"), QImage(),
                                         PDLAlertControllerStyle::standard);
    alert->dismissWithBackgroudTouch = true;
    QPointer<MainViewController> self(this);
    alert->addAction(
        new PDLAlertAction(QStringLiteral("Continue"), PDLAlertActionStyle::normal, [self, picture, fileName] {
            // The name exports of the new project start from; a cancelled drop
            // leaves the open project's name alone.
            DocumentManager::sharedDocumentManager().imageName = fileName.value_or(QStringLiteral("Untitled"));
            platform::Dispatch::mainAfter(0.2, [self, picture] {
                if (self)
                    self->createProjectFromDroppedPicture(picture);
            });
        }));
    alert->addAction(new PDLAlertAction(platform::ui::localizedString(QStringLiteral("Cancel")),
                                        PDLAlertActionStyle::cancel));
    if (answered)
        connect(alert, &QObject::destroyed, this, [answered] { answered(); });
    alert->present(this, true);
}

void MainViewController::createProjectFromDroppedPicture(const QImage& picture)
{
    // A new project as a newly picked photo makes one, with the save step
    // kept here so that the notice follows the written project.
    loadViewIfNeeded();
    QPointer<MainViewController> self(this);
    // The open project is saved before the dropped picture replaces it.
    replaceCanvasAfterSaving([self, picture] {
        if (!self)
            return;
        // Nothing saves over the project that was open before the new one exists.
        self->detachFromOpenProject();
        self->setBaseImage(picture, true, false, false);
        // Written only while the canvas still shows the dropped picture.
        const std::function<bool()> stillShown = self->photoStillShown();
        platform::Dispatch::mainAfter(0.3, [self, stillShown] {
            if (!self || !stillShown())
                return;
            self->settleRender([self, stillShown] {
                // A failed save reports itself.
                if (self && stillShown() && self->saveNewProject() == SaveResult::saved)
                    self->showNewProjectToast();
            });
        });
    });
}
