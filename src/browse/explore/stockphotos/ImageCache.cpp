// See ImageCache.h.
#include "browse/explore/stockphotos/ImageCache.h"

#include "browse/explore/stockphotos/UnsplashPhotoPickerConfiguration.h"
#include "platform/Services.h"
#include "platform/files/Folders.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {
std::unique_ptr<ImageCache>& shared()
{
    // Holding a pointer rather than the cache itself lets `resetShared` destroy it and a later
    // `cache()` build another.
    static std::unique_ptr<ImageCache> cache;
    return cache;
}
} // namespace

ImageCache::ImageCache(QString directory, qint64 memoryCapacity, qint64 diskCapacity)
    : directory_(std::move(directory)), memoryCapacity_(memoryCapacity), diskCapacity_(diskCapacity)
{
    // Files left by earlier runs count towards the disk capacity from the start.
    const QFileInfoList files = QDir(directory_).entryInfoList(QDir::Files);
    for (const QFileInfo& file : files)
        diskUsage_ += file.size();
}

ImageCache& ImageCache::cache()
{
    auto& cache = shared();
    if (!cache) {
        const UnsplashPhotoPickerConfiguration& configuration = unsplashConfiguration();
        const QString directory = platform::Services::current().folders().caches() + QStringLiteral("/unsplash");
        cache = std::make_unique<ImageCache>(directory, configuration.memoryCapacity, configuration.diskCapacity);
    }
    return *cache;
}

// References handed out by `cache()` end here, so a downloader that holds one must be gone before
// this is called.
void ImageCache::resetShared() { shared().reset(); }

QString ImageCache::fileNameFor(const QUrl& url)
{
    // 64 hex digits whatever the URL contains, so slashes, query characters or great length never
    // reach the file system.
    return QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex());
}

std::optional<QByteArray> ImageCache::cachedData(const QUrl& url)
{
    const QString key = fileNameFor(url);
    if (auto it = memory_.constFind(key); it != memory_.constEnd()) {
        // A hit moves the key to the recent end, which makes it the last to be evicted.
        recency_.removeOne(key);
        recency_.append(key);
        return *it;
    }
    QFile file(directory_ + QLatin1Char('/') + key);
    // A file larger than the whole disk capacity counts as a miss, even though it exists.
    if (!file.open(QIODevice::ReadOnly) || file.size() > diskCapacity_)
        return std::nullopt;
    const QByteArray data = file.readAll();
    // The next request for this URL is then served from memory. Reading leaves the file's
    // modification time alone, so disk eviction goes by when a file was written, not by when it
    // was last used.
    keepInMemory(key, data);
    return data;
}

void ImageCache::store(const QUrl& url, const QByteArray& data)
{
    const QString key = fileNameFor(url);
    keepInMemory(key, data);
    if (data.size() > diskCapacity_)
        return;
    const QString path = directory_ + QLatin1Char('/') + key;
    // Measured before the write replaces the file, so only the difference is added: 300 bytes over
    // an old 200 raise the usage by 100.
    const qint64 previous = QFileInfo(path).exists() ? QFileInfo(path).size() : 0;
    if (platform::writeFileAtomically(path, data)) {
        diskUsage_ += data.size() - previous;
        trimDisk();
    }
}

void ImageCache::keepInMemory(const QString& key, const QByteArray& data)
{
    // The old entry goes first, so that a URL stored twice is neither counted twice nor listed
    // twice in `recency_`.
    if (auto it = memory_.find(key); it != memory_.end()) {
        memoryUsage_ -= it->size();
        memory_.erase(it);
        recency_.removeOne(key);
    }
    // Without this check the loop below would evict every entry, the new one included.
    if (data.size() > memoryCapacity_)
        return;
    memory_.insert(key, data);
    recency_.append(key);
    memoryUsage_ += data.size();
    // With a capacity of 100 and entries of 60 and 30, adding 40 makes 130; dropping the 60 leaves
    // 70 and the loop stops.
    while (memoryUsage_ > memoryCapacity_ && !recency_.isEmpty()) {
        const QString oldest = recency_.takeFirst();
        memoryUsage_ -= memory_.take(oldest).size();
    }
}

void ImageCache::trimDisk()
{
    if (diskUsage_ <= diskCapacity_)
        return;
    QFileInfoList files = QDir(directory_).entryInfoList(QDir::Files);
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() < b.lastModified();
    });
    // Counted afresh from the directory, so the running total is corrected whenever a trim takes
    // place.
    qint64 usage = 0;
    for (const QFileInfo& file : files)
        usage += file.size();
    for (const QFileInfo& file : files) {
        if (usage <= diskCapacity_)
            break;
        // A file that can't be removed stays in the count, and the next oldest is tried instead.
        if (QFile::remove(file.absoluteFilePath()))
            usage -= file.size();
    }
    diskUsage_ = usage;
}
