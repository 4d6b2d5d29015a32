/*
 * Reads and writes images, text and typed bytes as QMimeData through an exchangeable backend,
 * either the system clipboard or a holder in memory. Each write builds a fresh QMimeData and
 * passes its ownership to the backend, replacing all earlier content, so setting text also drops
 * an image. Reads borrow the backend's object, which may be null.
 */
#include "platform/ui/Pasteboard.h"
#include "platform/net/ImageDecoding.h"

#include "platform/ui/TypeIdentifiers.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform::ui {

namespace {

const QString kPngMime = QStringLiteral("image/png");
const QString kJpegMime = QStringLiteral("image/jpeg");

class ClipboardBackend : public PasteboardBackend {
public:
    void setMimeData(QMimeData* data) override
    {
        // QClipboard takes ownership of the data; with no clipboard nobody would, so the object is
        // deleted here.
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setMimeData(data);
        else
            delete data;
    }
    const QMimeData* mimeData() const override
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->mimeData() : nullptr;
    }
};

class InMemoryBackend : public PasteboardBackend {
public:
    // Takes ownership and frees the previous object, so a pointer obtained earlier from mimeData
    // must not be kept across a write.
    void setMimeData(QMimeData* data) override { data_.reset(data); }
    const QMimeData* mimeData() const override { return data_.get(); }

private:
    std::unique_ptr<QMimeData> data_;
};

QByteArray encodePng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace

std::shared_ptr<PasteboardBackend> makeClipboardPasteboardBackend()
{
    return std::make_shared<ClipboardBackend>();
}

std::shared_ptr<PasteboardBackend> makeInMemoryPasteboardBackend()
{
    return std::make_shared<InMemoryBackend>();
}

// The backend must not be null, since the other methods call it without a test.
Pasteboard::Pasteboard(std::shared_ptr<PasteboardBackend> backend)
    : backend_(std::move(backend))
{
}

Pasteboard& Pasteboard::general()
{
    static Pasteboard board(makeClipboardPasteboardBackend());
    return board;
}

void Pasteboard::setGeneralBackend(std::shared_ptr<PasteboardBackend> backend)
{
    // Only the backend inside the shared board is swapped, so references from general() stay
    // valid; null brings the clipboard back.
    general().backend_ = backend ? std::move(backend) : makeClipboardPasteboardBackend();
}

bool Pasteboard::setImage(const QImage& image)
{
    // A null image returns before anything is written and leaves the present content in place.
    if (image.isNull())
        return false;
    auto* mime = new QMimeData;
    const QByteArray png = encodePng(image);
    if (!png.isEmpty())
        mime->setData(kPngMime, png);
    // The image is stored beside its PNG bytes, so it can still be read back if the encoding
    // failed.
    mime->setImageData(image);
    backend_->setMimeData(mime);
    return true;
}

QImage Pasteboard::image() const
{
    const QMimeData* mime = backend_->mimeData();
    if (!mime)
        return {};
    // PNG is tried before JPEG, and bytes that do not decode fall through to the next format and
    // finally to Qt's own image data.
    for (const QString& format : {kPngMime, kJpegMime}) {
        if (mime->hasFormat(format)) {
            const QImage decoded = decodeImage(mime->data(format));
            if (!decoded.isNull())
                return decoded;
        }
    }
    if (mime->hasImage())
        return qvariant_cast<QImage>(mime->imageData());
    return {};
}

bool Pasteboard::hasImage() const
{
    const QMimeData* mime = backend_->mimeData();
    // Looks only at the formats on offer and decodes nothing, so true does not promise that
    // image() returns a picture.
    return mime && (mime->hasImage() || mime->hasFormat(kPngMime) || mime->hasFormat(kJpegMime));
}

void Pasteboard::setString(const QString& text)
{
    auto* mime = new QMimeData;
    mime->setText(text);
    backend_->setMimeData(mime);
}

QString Pasteboard::string() const
{
    const QMimeData* mime = backend_->mimeData();
    return mime && mime->hasText() ? mime->text() : QString();
}

bool Pasteboard::hasString() const
{
    const QMimeData* mime = backend_->mimeData();
    return mime && mime->hasText();
}

bool Pasteboard::setData(const QByteArray& data, const QString& type)
{
    const QString mimeType = mimeTypeForType(type);
    // A type without a MIME type is refused before the write, which keeps the present content.
    if (mimeType.isEmpty())
        return false;
    auto* mime = new QMimeData;
    mime->setData(mimeType, data);
    backend_->setMimeData(mime);
    return true;
}

QByteArray Pasteboard::data(const QString& type) const
{
    const QMimeData* mime = backend_->mimeData();
    const QString mimeType = mimeTypeForType(type);
    if (!mime || mimeType.isEmpty() || !mime->hasFormat(mimeType))
        return {};
    return mime->data(mimeType);
}

void Pasteboard::clear()
{
    // Installs an empty object, not null, so later reads find data with no formats.
    backend_->setMimeData(new QMimeData);
}

} // namespace platform::ui
