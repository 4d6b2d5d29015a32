// The holder of what the program shows from the public cloud database: the
// latest news text with its link, and the two gallery lists whose page the
// explore screen and the AI home gallery show.
//
// Both fetches go through the cloud database client of the services in
// force; its answers, and so every change of these fields and every
// notification, arrive on the main thread. A fetch that lands after the
// holder was dropped changes nothing.
#pragma once

#include "platform/net/CloudDatabaseClient.h"
#include "platform/net/RemoteTask.h"
#include "settings/GalleryImage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class CloudManager {
public:
    static CloudManager& shared();
    // Drops the shared instance (tests, between service sets).
    static void resetShared();

    CloudManager();
    ~CloudManager();
    CloudManager(const CloudManager&) = delete;
    CloudManager& operator=(const CloudManager&) = delete;

    // How many of the newest news records a fetch asks for.
    static constexpr int newsLimit = 10;

    int gallerySize = 50;
    // Pictures filled in by the program itself; none so far.
    QList<GalleryImage> galleryImages;
    // The newest published pictures, as the last successful `fetchGallery` read them.
    QList<GalleryImage> cloudImages;
    QString newsDescription = QStringLiteral("Kestrune rocks!");
    QString newsTitle = QStringLiteral("NEWS");
    QString newsUrl;

    // Every cloud image, then gallery images while the page holds fewer
    // than `gallerySize`; cloud images are never cut.
    QList<GalleryImage> galleryPage() const;

    // What a news query gave: one text per returned record, newest first (a
    // record that failed, or lacks a text "description" or "url", reads
    // "News"), and the link of the first record, the one whose text is
    // shown; empty when that record has no link.
    struct NewsQuery {
        QStringList texts;
        QString url;
    };
    static NewsQuery queryNews(const QList<platform::CloudRecord>& records);
    // The newest "News" records, at most `newsLimit`.
    static platform::CloudQuery newsQuery();

    // Starts a news fetch and returns at once. When it lands: a failure is
    // logged and changes nothing; no records logs "no news found..." and
    // changes nothing; otherwise the newest text becomes `newsDescription`,
    // its record's link (or the empty text) `newsUrl`, and "NEWS_UPDATED" is
    // posted.
    void fetchNews();

    // The newest "ImageGallery" records (those the publishing of results
    // writes), at most `size`, with the fields a gallery picture needs.
    static platform::CloudQuery galleryQuery(int size);
    // The pictures of those records, in their order, at most `size`: failed
    // entries are left out; a field that is missing or of another type keeps
    // the picture's default; the "iconData" asset becomes the icon.
    static QList<GalleryImage> galleryImagesFromRecords(const QList<platform::CloudRecord>& records, int size);

    // Starts reading the newest published pictures into `cloudImages` and
    // returns at once. When it ends, successful or not, "IMAGE_GALLERY_UPDATED"
    // is posted once; a failure is logged and leaves `cloudImages` as it was.
    void fetchGallery();

private:
    void applyNews(const platform::CloudQueryResult& result);
    void applyGallery(const platform::CloudQueryResult& result, int size);

    QList<platform::RemoteTask> tasks_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
