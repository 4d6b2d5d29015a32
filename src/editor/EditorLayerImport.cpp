// A picture of the user's own as a layer: the import menu (a file through the
// document picker, or the picture on the pasteboard), the card that explains
// how such pictures should be prepared, and the editor's answers to an image
// picker, which add the picked picture as a sky or as a layer. Files and
// pasteboard bytes are decoded within the limits of pictures brought in; a
// refused picture adds nothing and is logged.
#include "editor/MainViewController.h"

#include "media/DocumentPickerViewController.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/Pasteboard.h"
#include "widgets/controls/ToolIconButton.h"
#include "widgets/feedback/alerts/QuellAlertAction.h"
#include "widgets/feedback/alerts/QuellAlertController.h"

#include <QFileInfo>

using platform::ui::ActionSheet;

QStringList MainViewController::importLayerTypes()
{
    return {QStringLiteral("public.image"), QStringLiteral("png"), QStringLiteral("tiff"), QStringLiteral("tif"),
            QStringLiteral("public.png")};
}

void MainViewController::showImportLayerMenu()
{
    auto* menu = new ActionSheet(QString(), QStringLiteral("Layers should be square."), ActionSheet::Style::alert);
    QPointer<MainViewController> self(this);
    menu->addAction(QStringLiteral("Import Layer"), ActionSheet::ActionStyle::defaultStyle, [self] {
        if (!self)
            return;
        auto* picker = new DocumentPickerViewController(
            importLayerTypes(),
            [self](const QString& path) {
                if (self)
                    self->importLayerFromFile(path);
            },
            [] { platform::debugLog(QStringLiteral("dismiss")); }, self);
        picker->present(self, false);
    });
    menu->addAction(QStringLiteral("Paste Layer from Clipboard"), ActionSheet::ActionStyle::defaultStyle, [self] {
        if (self)
            self->pasteLayerFromClipboard();
    });
    menu->addAction(QStringLiteral("Cancel"), ActionSheet::ActionStyle::cancel);
    // The anchor serves only a sheet shown as a popover; an alert is centred.
    menu->present(this, sceneElementsIcon);
}

void MainViewController::importLayerFromFile(const QString& path)
{
    platform::debugLog(QStringLiteral("url : ") + path);
    if (!QFileInfo::exists(path))
        return;
    const platform::DecodedImage decoded = platform::readImageFile(path, importedPictureLimits());
    if (!decoded.ok()) {
        platform::platformLog(QStringLiteral("ERROR importing layer ") + path);
        platform::platformLog(QStringLiteral("Cannot use the picture: ") + decoded.error);
        return;
    }
    addImportedElement(decoded.image, false);
}

QImage MainViewController::pasteboardPicture()
{
    const platform::ui::Pasteboard& pasteboard = platform::ui::Pasteboard::general();
    // Encoded bytes first, decoded within the limits.
    for (const QString& type : {QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("image/tiff"),
                                QStringLiteral("image/bmp"), QStringLiteral("image/gif"), QStringLiteral("image/webp")}) {
        const QByteArray bytes = pasteboard.data(type);
        if (bytes.isEmpty())
            continue;
        const platform::DecodedImage decoded = platform::decodeImageData(bytes, importedPictureLimits());
        if (!decoded.ok()) {
            platform::platformLog(QStringLiteral("Cannot paste the picture: ") + decoded.error);
            return {};
        }
        return decoded.image;
    }
    // A picture without encoded bytes was put there decoded.
    return pasteboard.hasImage() ? pasteboard.image() : QImage();
}

void MainViewController::pasteLayerFromClipboard()
{
    const QImage picture = pasteboardPicture();
    if (!picture.isNull())
        addImportedElement(picture, false);
}

void MainViewController::onImportHelp()
{
    platform::debugLog(QStringLiteral("on import help"));
    auto* card = new QuellAlertController(QStringLiteral("How to import your own sky or layer"),
                                          QStringLiteral("Skies should be isolated with horizon on bottom.\n"
                                                         "Layers should be square."),
                                          platform::Resources::shared().image(QStringLiteral("importLayersHelp.jpg")),
                                          QuellAlertControllerStyle::standard);
    card->dismissWithBackgroudTouch = true;
    card->addAction(new QuellAlertAction(platform::ui::localizedString(QStringLiteral("OK")),
                                         QuellAlertActionStyle::cancel, [] {}));
    card->present(this, true);
}

void MainViewController::imagePickerController(ImagePickerController& picker, const QVariantMap& info)
{
    const QImage picture = info.value(ImagePickerController::originalImageKey).value<QImage>();
    if (!picture.isNull()) {
        if (importLayerSky)
            addImportedSky(picture);
        else
            addImportedElement(picture, false);
        picker.dismiss(true);
    }
    importLayerInProgress = false;
}

void MainViewController::imagePickerControllerDidCancel(ImagePickerController& picker)
{
    picker.dismiss(false);
    importLayerInProgress = false;
}
