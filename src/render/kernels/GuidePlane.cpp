#include "render/kernels/GuidePlane.h"

#include <QMutex>

#include <list>

namespace {

struct CachedPlane {
    qint64 key;
    std::shared_ptr<const std::vector<float>> values;
};

// The planes of the last few guide images: every render of an edit
// prepares its kernels anew from the same masks, and converting a mask
// again (and paging in a fresh buffer for it) would cost each render as
// much as a pass over the mask. Keyed by the image's cache key, so an
// edited mask is a new entry.
constexpr int cachedPlanes = 2;

std::shared_ptr<const std::vector<float>> valuesOf(const QImage& grey)
{
    auto values = std::make_shared<std::vector<float>>(size_t(grey.width()) * size_t(grey.height()));
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        float* out = values->data() + size_t(y) * size_t(grey.width());
        for (int x = 0; x < grey.width(); ++x)
            out[x] = float(line[x]) / 255.f;
    }
    return values;
}

} // namespace

bool GuidePlane::prepare(const QImage& image)
{
    values_.reset();
    data_ = nullptr;
    width_ = height_ = 0;
    if (image.isNull())
        return false;
    static QMutex mutex;
    static std::list<CachedPlane> cache; // most recent first
    std::shared_ptr<const std::vector<float>> values;
    {
        QMutexLocker lock(&mutex);
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (it->key == image.cacheKey()) {
                cache.splice(cache.begin(), cache, it);
                values = it->values;
                break;
            }
    }
    if (!values) {
        values = valuesOf(image.format() == QImage::Format_Grayscale8 ? image
                                                                      : image.convertToFormat(QImage::Format_Grayscale8));
        QMutexLocker lock(&mutex);
        cache.push_front({image.cacheKey(), values});
        while (int(cache.size()) > cachedPlanes)
            cache.pop_back();
    }
    values_ = std::move(values);
    data_ = values_->data();
    width_ = image.width();
    height_ = image.height();
    return true;
}
