/*
 * Fetches news and gallery records from the cloud database and keeps the results for the screens
 * to read. Each kind has a function that builds the query, a fetch that starts it, a static
 * function that turns records into values, and an apply step that stores them and posts a
 * notification. Running queries are held in one shared task list, and their callbacks check a
 * lifetime token before touching the holder.
 */
#include "settings/CloudManager.h"

#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"

#include <limits>

namespace {

std::unique_ptr<CloudManager>& sharedInstance()
{
    static std::unique_ptr<CloudManager> instance;
    return instance;
}

const QString newsRecordType = QStringLiteral("News");
const QString galleryRecordType = QStringLiteral("ImageGallery");

// Gives 0 for a missing value and for one outside the range of int, so that the narrowing below
// cannot change a number: 3000000000 reads as 0, not as a negative value.
int intField(const platform::CloudRecord& record, const QString& key)
{
    const auto value = record.int64(key);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return 0;
    return int(*value);
}

QString textField(const platform::CloudRecord& record, const QString& key)
{
    return record.string(key).value_or(QString());
}

} // namespace

CloudManager& CloudManager::shared()
{
    auto& instance = sharedInstance();
    if (!instance)
        instance = std::make_unique<CloudManager>();
    return *instance;
}

// Destroys the instance, which cancels its tasks. References taken from shared() earlier dangle
// afterwards; the next shared() builds a new holder with default values.
void CloudManager::resetShared() { sharedInstance().reset(); }

CloudManager::CloudManager() = default;

CloudManager::~CloudManager()
{
    for (platform::RemoteTask& task : tasks_)
        task.cancel();
}

QList<GalleryImage> CloudManager::galleryPage() const
{
    // With a gallerySize of 50, 48 cloud images leave room for two gallery images, while 60 cloud
    // images are all returned and the loop stops at once.
    QList<GalleryImage> page = cloudImages;
    for (const GalleryImage& image : galleryImages) {
        if (page.size() >= gallerySize)
            break;
        page.append(image);
    }
    return page;
}

platform::CloudQuery CloudManager::newsQuery()
{
    platform::CloudQuery query;
    query.recordType = newsRecordType;
    query.sortField = QStringLiteral("createdAt");
    // Newest first matters beyond display order: applyNews shows the first record, and the limit
    // must drop the oldest ones.
    query.ascending = false;
    query.fields = {QStringLiteral("ID"), QStringLiteral("title"), QStringLiteral("description"), QStringLiteral("url")};
    query.limit = newsLimit;
    return query;
}

CloudManager::NewsQuery CloudManager::queryNews(const QList<platform::CloudRecord>& records)
{
    NewsQuery query;
    for (const platform::CloudRecord& record : records) {
        // A database that returns more than it was asked for is cut to the limit.
        if (query.texts.size() >= newsLimit)
            break;
        const auto description = record.failed() ? std::nullopt : record.string(QStringLiteral("description"));
        const auto url = record.failed() ? std::nullopt : record.string(QStringLiteral("url"));
        // If the first record has no url and the second is complete, the texts start with "News"
        // and the link stays empty, because the list is no longer empty when the second record is
        // reached.
        const bool complete = description && url;
        // The link shown with the news belongs to the record whose text is shown.
        if (query.texts.isEmpty() && complete)
            query.url = *url;
        // Every record handled adds exactly one text, so the size of the list also tells how many
        // records were read and whether this is the first.
        query.texts << (complete ? *description : QStringLiteral("News"));
    }
    return query;
}

void CloudManager::fetchNews()
{
    // The callback holds only a weak reference to the token. Once the holder is destroyed the
    // token expires, and a late answer returns before using the captured this.
    std::weak_ptr<int> alive = lifetime_;
    // Finished tasks are dropped before a new one is added, which keeps the list from growing with
    // each fetch. Active ones stay, so the destructor can still cancel them.
    tasks_.removeIf([](const platform::RemoteTask& task) { return !task.isActive(); });
    tasks_.append(platform::Services::current().cloudDatabase().query(
        newsQuery(), [this, alive](const platform::CloudQueryResult& result) {
            if (!alive.expired())
                applyNews(result);
        }));
}

void CloudManager::applyNews(const platform::CloudQueryResult& result)
{
    if (!result.ok()) {
        platform::platformLog(result.error->localizedDescription());
        return;
    }
    const NewsQuery query = queryNews(result.records);
    if (query.texts.isEmpty()) {
        platform::platformLog(QStringLiteral("no news found..."));
        return;
    }
    newsDescription = query.texts.first();
    newsUrl = query.url;
    platform::platformLog(QStringLiteral("News update: ") + newsDescription);
    platform::NotificationCenter::shared().post(QStringLiteral("NEWS_UPDATED"));
}

platform::CloudQuery CloudManager::galleryQuery(int size)
{
    platform::CloudQuery query;
    query.recordType = galleryRecordType;
    query.sortField = QStringLiteral("createdAt");
    query.ascending = false;
    query.fields = {QStringLiteral("ID"),        QStringLiteral("prompt"),    QStringLiteral("model"),
                    QStringLiteral("iconName"),  QStringLiteral("imageName"), QStringLiteral("aspectRatio"),
                    QStringLiteral("iconData")};
    query.limit = size;
    return query;
}

QList<GalleryImage> CloudManager::galleryImagesFromRecords(const QList<platform::CloudRecord>& records, int size)
{
    QList<GalleryImage> images;
    for (const platform::CloudRecord& record : records) {
        // The limit counts pictures kept, not records read. With a size of 2, a failed record
        // followed by three good ones gives the first two good ones.
        if (images.size() >= size)
            break;
        if (record.failed())
            continue;
        GalleryImage image;
        image.ID = textField(record, QStringLiteral("ID"));
        image.prompt = textField(record, QStringLiteral("prompt"));
        image.model = textField(record, QStringLiteral("model"));
        image.iconName = textField(record, QStringLiteral("iconName"));
        image.imageName = textField(record, QStringLiteral("imageName"));
        image.aspectRatio = intField(record, QStringLiteral("aspectRatio"));
        const QImage icon = record.asset(QStringLiteral("iconData"));
        // A missing picture leaves the optional unset rather than holding a null image, so readers
        // can test for its presence.
        if (!icon.isNull())
            image.icon = icon;
        images.append(image);
    }
    return images;
}

void CloudManager::fetchGallery()
{
    // The size is copied here and travels with the callback, so the query and the cut of its
    // answer use the same limit even if gallerySize changes meanwhile.
    const int size = gallerySize;
    std::weak_ptr<int> alive = lifetime_;
    if (size <= 0) {
        // Nothing to read; the readers are still told the gallery is settled.
        platform::Dispatch::main([this, alive] {
            if (alive.expired())
                return;
            // The old pictures have to go here, since galleryPage returns all cloud images even
            // when gallerySize is 0.
            cloudImages.clear();
            platform::NotificationCenter::shared().post(QStringLiteral("IMAGE_GALLERY_UPDATED"));
        });
        return;
    }
    tasks_.removeIf([](const platform::RemoteTask& task) { return !task.isActive(); });
    tasks_.append(platform::Services::current().cloudDatabase().query(
        galleryQuery(size), [this, alive, size](const platform::CloudQueryResult& result) {
            if (!alive.expired())
                applyGallery(result, size);
        }));
}

void CloudManager::applyGallery(const platform::CloudQueryResult& result, int size)
{
    if (result.ok())
        cloudImages = galleryImagesFromRecords(result.records, size);
    else
        platform::platformLog(QStringLiteral("gallery: ") + result.error->localizedDescription());
    // Posted after a failure too, so that observers waiting for the fetch to end are told; they
    // then find the previous pictures.
    platform::NotificationCenter::shared().post(QStringLiteral("IMAGE_GALLERY_UPDATED"));
}
