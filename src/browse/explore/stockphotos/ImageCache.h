// The image cache of the stock-photo grid: downloaded image data kept by URL
// in memory (least recently used goes first) and on disk in the Caches
// folder's "unsplash" directory, one file per URL named by the SHA-256 of the
// URL and written atomically (oldest files go first when the disk capacity is
// passed). The shared cache takes the capacities of the picker configuration
// that is current when it is first used, and keeps them.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class ImageCache {
public:
    ImageCache(QString directory, qint64 memoryCapacity, qint64 diskCapacity);

    // Made on first use from the shared configuration and the current services' Caches folder.
    static ImageCache& cache();
    // Forgets the shared cache (tests; its files stay).
    static void resetShared();

    // The data stored for `url` (memory first, then disk), or none.
    std::optional<QByteArray> cachedData(const QUrl& url);
    void store(const QUrl& url, const QByteArray& data);

    const QString& directory() const { return directory_; }
    qint64 memoryCapacity() const { return memoryCapacity_; }
    qint64 diskCapacity() const { return diskCapacity_; }
    qint64 memoryUsage() const { return memoryUsage_; }
    qint64 diskUsage() const { return diskUsage_; }

    static QString fileNameFor(const QUrl& url);

private:
    void keepInMemory(const QString& key, const QByteArray& data);
    void trimDisk();

    QString directory_;
    qint64 memoryCapacity_;
    qint64 diskCapacity_;
    QHash<QString, QByteArray> memory_;
    QList<QString> recency_;  // least recent first
    qint64 memoryUsage_ = 0;
    qint64 diskUsage_ = 0;
};
