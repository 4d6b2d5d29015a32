#include "settings/CloudManager.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"
#include "settings/NewsSource.h"

#include <QMetaType>

namespace {

std::unique_ptr<CloudManager>& sharedInstance()
{
    static std::unique_ptr<CloudManager> instance;
    return instance;
}

std::optional<QString> textField(const QVariantMap& fields, const QString& key)
{
    const QVariant value = fields.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

CloudManager& CloudManager::shared()
{
    auto& instance = sharedInstance();
    if (!instance)
        instance = std::make_unique<CloudManager>();
    return *instance;
}

void CloudManager::resetShared() { sharedInstance().reset(); }

CloudManager::CloudManager() = default;
CloudManager::~CloudManager() = default;

void CloudManager::setNewsSource(std::shared_ptr<NewsSource> source) { source_ = std::move(source); }

std::shared_ptr<NewsSource> CloudManager::newsSource() const { return source_; }

CloudManager::NewsQuery CloudManager::queryNews(NewsSource* source)
{
    NewsQuery query;
    if (!source) {
        query.error = QStringLiteral("The cloud database is not available.");
        return query;
    }
    NewsQueryResult result = source->queryNewest(newsLimit);
    if (result.error) {
        query.error = result.error;
        return query;
    }
    // A source that returns more than it was asked for is cut to the limit.
    if (result.entries.size() > newsLimit)
        result.entries.resize(newsLimit);
    for (const NewsEntry& entry : result.entries) {
        const auto description = entry.fetched ? textField(entry.fields, QStringLiteral("description")) : std::nullopt;
        const auto url = entry.fetched ? textField(entry.fields, QStringLiteral("url")) : std::nullopt;
        if (description && url) {
            query.texts << *description;
            query.url = *url; // a later (older) record's link replaces it
        } else {
            query.texts << QStringLiteral("News");
        }
    }
    return query;
}

void CloudManager::fetchNews()
{
    // The fetch keeps its source alive while it runs; a manager dropped
    // before the result lands is not touched.
    std::shared_ptr<NewsSource> source = source_;
    std::weak_ptr<int> alive = lifetime_;
    platform::Dispatch::global([this, source, alive] {
        NewsQuery query = queryNews(source.get());
        platform::Dispatch::main([this, alive, query = std::move(query)] {
            if (!alive.expired())
                applyNews(query);
        });
    });
}

void CloudManager::applyNews(const NewsQuery& query)
{
    if (query.error) {
        platform::platformLog(*query.error);
        return;
    }
    if (query.url)
        newsUrl = *query.url;
    if (query.texts.isEmpty()) {
        platform::platformLog(QStringLiteral("no news found..."));
        return;
    }
    newsDescription = query.texts.first();
    platform::platformLog(QStringLiteral("News update: ") + newsDescription);
    platform::NotificationCenter::shared().post(QStringLiteral("NEWS_UPDATED"));
}
