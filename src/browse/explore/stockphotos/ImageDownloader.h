// Loads one photo view's image: from the shared cache at once, or downloaded
// (http and https only, at most 32 MB, decoded within the allocation limit)
// and then stored in the cache. At most one download runs at a time; a
// request while one runs is ignored. `cancel` stops the running download and
// frees the downloader at once, so the request that follows (a reused grid
// cell) starts; the cancelled download never calls its completion.
#pragma once

#include "platform/net/HttpClient.h"

#include <QImage>
#include <QUrl>

#include <functional>
#include <memory>

class ImageCache;

class ImageDownloader {
public:
    static constexpr qint64 maxImageBytes = 32LL * 1024 * 1024;
    using Completion = std::function<void(const QImage& image, bool isCached)>;

    explicit ImageDownloader(ImageCache& cache);
    ~ImageDownloader();
    ImageDownloader(const ImageDownloader&) = delete;
    ImageDownloader& operator=(const ImageDownloader&) = delete;

    // A cached image: the completion runs before this returns (`isCached`
    // true). A downloaded one: on a later main-queue turn (`isCached` false).
    // Failures (transport, a status outside 2xx, data that is no image) call nothing.
    void downloadPhoto(const QUrl& url, Completion completion);
    void cancel();
    bool isCancelled() const { return isCancelled_; }
    bool isDownloading() const { return imageDataTask_.isActive(); }
    ImageCache& cache() const { return cache_; }

private:
    ImageCache& cache_;
    platform::HttpClient::Handle imageDataTask_;
    bool isCancelled_ = false;
    // Bumped by every download and cancel: a completion whose token is stale is dropped.
    std::shared_ptr<quint64> token_ = std::make_shared<quint64>(0);
};
