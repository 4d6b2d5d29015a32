/*
 * Embeds a file dialog in a widget and turns its signals into two callbacks. A selection goes
 * through documentsPicked to loadPickedImage, which checks, decodes and re-encodes the file, and
 * only a non-null result reaches the pick callback. A rejected dialog leads to the dismiss
 * callback. Either callback may be empty, as both are tested before the call.
 */
#include "platform/ui/ImagePickerViewController.h"

#include "platform/photos/ImageDecoding.h"
#include "platform/ui/FilePicker.h"
#include "platform/ui/PhotoPickerResult.h"
#include "platform/ui/TypeIdentifiers.h"

#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>
#include <QVBoxLayout>

namespace platform::ui {

ImagePickerViewController::ImagePickerViewController(std::function<void(const QImage&)> onPickImage,
                                                     std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), onPickImage_(std::move(onPickImage)), onDismiss_(std::move(onDismiss))
{
    setObjectName(QStringLiteral("ImagePickerViewController"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    dialog_ = embeddedOpenDialog(this, documentTypes());
    column->addWidget(dialog_);
    connect(dialog_, &QFileDialog::filesSelected, this, &ImagePickerViewController::documentsPicked);
    connect(dialog_, &QDialog::rejected, this, &ImagePickerViewController::wasCancelled);
}

QStringList ImagePickerViewController::documentTypes()
{
    return {QStringLiteral("public.image"), QStringLiteral("png"), QStringLiteral("tiff"), QStringLiteral("tif"),
            QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("public.png"), QStringLiteral("public.jpeg")};
}

QImage ImagePickerViewController::loadPickedImage(const QString& path)
{
    // Access: only a readable regular file (links followed) is opened.
    const QFileInfo info(path);
    // The tests run before any decoding, so a folder, a missing file or an unreadable one ends
    // here with a null image.
    if (path.isEmpty() || !info.isFile() || !info.isReadable())
        return {};
    const ImageDecodeLimits limits{PhotoPickerResult::allocationLimitMB, PhotoPickerResult::maximumSide};
    const DecodedImage loaded = readImageFile(info.absoluteFilePath(), limits);
    if (!loaded.ok())
        return {};
    // The picture handed on is what its PNG form decodes to.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!loaded.image.save(&buffer, "PNG"))
        return {};
    // The second decode keeps the same limits as the first; if it fails, its null image is what
    // the caller gets.
    return decodeImageData(png, limits).image;
}

void ImagePickerViewController::documentsPicked(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    // The folder is remembered before the picture is loaded, so the next dialog opens there even
    // when this file cannot be decoded.
    rememberPickedPath(paths.first());
    const QImage image = loadPickedImage(paths.first());
    if (!image.isNull() && onPickImage_)
        onPickImage_(image);
}

void ImagePickerViewController::wasCancelled()
{
    if (onDismiss_)
        onDismiss_();
}

} // namespace platform::ui
