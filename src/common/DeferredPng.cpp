#include "common/DeferredPng.h"

#include "common/PngEncoding.h"

#include <mutex>

// Until encoded the holder keeps the picture; once encoded only the bytes,
// so a long undo history costs compressed masks, not raw ones.
struct DeferredPng::Holder {
    mutable std::mutex mutex;
    mutable QImage image;
    mutable QByteArray bytes;
    mutable bool encoded = false;
};

DeferredPng::DeferredPng(QByteArray bytes)
{
    if (bytes.isEmpty())
        return;
    auto holder = std::make_shared<Holder>();
    holder->bytes = std::move(bytes);
    holder->encoded = true;
    holder_ = std::move(holder);
}

DeferredPng DeferredPng::fromImage(const QImage& image)
{
    DeferredPng png;
    if (image.isNull())
        return png;
    auto holder = std::make_shared<Holder>();
    holder->image = image;
    png.holder_ = std::move(holder);
    return png;
}

const QByteArray& DeferredPng::bytes() const
{
    static const QByteArray none;
    if (!holder_)
        return none;
    const Holder& h = *holder_;
    QImage picture;
    {
        std::lock_guard lock(h.mutex);
        if (h.encoded)
            return h.bytes; // never changes once encoded
        picture = h.image;
    }
    // Encoded outside the lock: the encoder itself runs on the thread pool,
    // whose threads may be the ones waiting here. Two first askers may both
    // encode; the first result is kept.
    QByteArray bytes = pngBytes(picture);
    std::lock_guard lock(h.mutex);
    if (!h.encoded) {
        h.bytes = std::move(bytes);
        h.image = QImage();
        h.encoded = true;
    }
    return h.bytes;

}

QImage DeferredPng::heldImage() const
{
    if (!holder_)
        return {};
    std::lock_guard lock(holder_->mutex);
    return holder_->image;
}

bool DeferredPng::isEmpty() const
{
    if (!holder_)
        return true;
    // A picture waiting to be encoded counts as bytes.
    std::lock_guard lock(holder_->mutex);
    return holder_->encoded && holder_->bytes.isEmpty();
}
