// See ImageDownloader.h.
#include "browse/explore/stockphotos/ImageDownloader.h"

#include "browse/explore/stockphotos/ImageCache.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/net/ImageDecoding.h"

ImageDownloader::ImageDownloader(ImageCache& cache) : cache_(cache) {}

ImageDownloader::~ImageDownloader() { cancel(); }

void ImageDownloader::downloadPhoto(const QUrl& url, Completion completion)
{
    if (imageDataTask_.isActive())
        return;
    isCancelled_ = false;
    if (const std::optional<QByteArray> data = cache_.cachedData(url)) {
        const QImage image = platform::decodeImage(*data);
        // Cached data that no longer decodes falls through to a download, whose result overwrites
        // it.
        if (!image.isNull()) {
            completion(image, true);
            return;
        }
    }
    // `mine` is this download's number; any later download or cancel raises the shared one, and
    // the two no longer match.
    const quint64 mine = ++*token_;
    // The callbacks hold the token weakly instead of `this`, so they can tell when the downloader
    // has been destroyed.
    std::weak_ptr<quint64> weakToken = token_;
    ImageCache* cache = &cache_;
    imageDataTask_ = platform::Services::current().http().download(
        url, maxImageBytes, [weakToken, mine, url, cache, completion](const platform::HttpResponse& response) {
            const auto token = weakToken.lock();
            if (!token || *token != mine || !response.ok())
                return;
            const QImage image = platform::decodeImage(response.body);
            if (image.isNull())
                return;
            // Stored only after decoding, so data that is no image does not enter the cache.
            cache->store(url, response.body);
            platform::Dispatch::main([weakToken, mine, image, completion] {
                // Checked again because a cancel may come between the reply and this main-queue
                // turn.
                const auto current = weakToken.lock();
                if (current && *current == mine)
                    completion(image, false);
            });
        });
}

void ImageDownloader::cancel()
{
    isCancelled_ = true;
    ++*token_;
    // The member is emptied before the cancel, so a callback that runs during it finds a stale
    // token and no current task.
    platform::HttpClient::Handle task = imageDataTask_;
    imageDataTask_ = {};
    task.cancel();
}
