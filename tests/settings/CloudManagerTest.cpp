// The news fetch of the cloud manager on the virtual clock: the query runs
// after the call returns, the newest text and the last link found are stored,
// "NEWS_UPDATED" is posted only when records came back, and failures (no
// source, a failed query) are only logged.
#include "platform/notify/NotificationCenter.h"
#include "settings/CloudManager.h"
#include "settings/NewsSource.h"
#include "support/TestEnvironment.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList* capturedLines = nullptr;

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (capturedLines)
        capturedLines->append(message);
}

class ScriptedNews : public NewsSource {
public:
    NewsQueryResult answer;
    int calls = 0;
    int askedLimit = 0;
    NewsQueryResult queryNewest(int limit) override
    {
        ++calls;
        askedLimit = limit;
        return answer;
    }
};

NewsEntry record(const QString& description, const QVariant& url = {})
{
    NewsEntry entry;
    entry.fields.insert(QStringLiteral("ID"), QStringLiteral("id-") + description);
    entry.fields.insert(QStringLiteral("title"), QStringLiteral("Title"));
    entry.fields.insert(QStringLiteral("description"), description);
    if (url.isValid())
        entry.fields.insert(QStringLiteral("url"), url);
    return entry;
}

class CloudManagerTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        CloudManager::resetShared();
        capturedLines = &lines;
        previousHandler = qInstallMessageHandler(captureMessage);
        platform::NotificationCenter::shared().observe(QStringLiteral("NEWS_UPDATED"), nullptr,
                                                       [this](const QString&, const QVariantMap&) { ++posts; });
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        capturedLines = nullptr;
        CloudManager::resetShared();
    }
    // Starts a fetch with `answer` from an installed source and lets it land.
    CloudManager& fetch(const NewsQueryResult& answer)
    {
        auto source = std::make_shared<ScriptedNews>();
        source->answer = answer;
        CloudManager& manager = CloudManager::shared();
        manager.setNewsSource(source);
        manager.fetchNews();
        EXPECT_EQ(source->calls, 0) << "the query runs after fetchNews returns";
        clock().runAll();
        EXPECT_EQ(source->calls, 1);
        EXPECT_EQ(source->askedLimit, 10);
        return manager;
    }
    QStringList lines;
    QtMessageHandler previousHandler = nullptr;
    int posts = 0;
};

TEST_F(CloudManagerTest, StartsWithTheFixedNews)
{
    const CloudManager& manager = CloudManager::shared();
    EXPECT_EQ(manager.newsDescription, "Kestrune rocks!");
    EXPECT_EQ(manager.newsTitle, "NEWS");
    EXPECT_TRUE(manager.newsUrl.isEmpty());
    EXPECT_EQ(manager.newsSource(), nullptr);
}

TEST_F(CloudManagerTest, WithoutASourceItLogsAndPostsNothing)
{
    CloudManager& manager = CloudManager::shared();
    manager.fetchNews();
    clock().runAll();
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(lines, QStringList{"The cloud database is not available."});
    EXPECT_EQ(manager.newsDescription, "Kestrune rocks!");
}

TEST_F(CloudManagerTest, RecordsReplaceTheNewsAndPost)
{
    struct Row {
        const char* name;
        QList<NewsEntry> entries;
        QString description;
        QString url;
        QStringList log;
    };
    NewsEntry failed = record(QStringLiteral("lost"), QStringLiteral("https://example.test/lost"));
    failed.fetched = false;
    QList<NewsEntry> tenNewestWithoutUrl = {record(QStringLiteral("newest"))};
    for (int i = 1; i < 10; ++i)
        tenNewestWithoutUrl << record(QStringLiteral("n%1").arg(i), QStringLiteral("https://example.test/%1").arg(i));
    const QList<Row> rows = {
        {"one complete record",
         {record(QStringLiteral("Version 3 is out"), QStringLiteral("https://example.test/v3"))},
         "Version 3 is out",
         "https://example.test/v3",
         {"News update: Version 3 is out"}},
        {"a description without a url", {record(QStringLiteral("no link"))}, "News", "", {"News update: News"}},
        {"only the newest of ten lacks a url",
         tenNewestWithoutUrl,
         "News",
         "https://example.test/9",
         {"News update: News"}},
        {"a failed record first", {failed, record(QStringLiteral("second"), QStringLiteral("u2"))}, "News", "u2",
         {"News update: News"}},
        {"a url that is not text", {record(QStringLiteral("odd"), 42)}, "News", "", {"News update: News"}},
    };
    for (const Row& row : rows) {
        CloudManager::resetShared();
        lines.clear();
        posts = 0;
        CloudManager& manager = fetch({row.entries, std::nullopt});
        EXPECT_EQ(manager.newsDescription, row.description) << row.name;
        EXPECT_EQ(manager.newsUrl, row.url) << row.name;
        EXPECT_EQ(posts, 1) << row.name;
        EXPECT_EQ(lines, row.log) << row.name;
    }
}

TEST_F(CloudManagerTest, NoRecordsOrAFailedQueryOnlyLog)
{
    CloudManager::shared().newsUrl = QStringLiteral("https://example.test/kept");
    CloudManager& manager = fetch({});
    EXPECT_EQ(lines, QStringList{"no news found..."});
    lines.clear();
    fetch({{record(QStringLiteral("ignored"), QStringLiteral("u"))}, QStringLiteral("The network is off.")});
    EXPECT_EQ(lines, QStringList{"The network is off."});
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(manager.newsDescription, "Kestrune rocks!");
    EXPECT_EQ(manager.newsUrl, "https://example.test/kept");
}

TEST_F(CloudManagerTest, MoreRecordsThanAskedForAreCut)
{
    QList<NewsEntry> many;
    for (int i = 0; i < 12; ++i)
        many << record(QStringLiteral("r%1").arg(i), QStringLiteral("u%1").arg(i));
    const CloudManager::NewsQuery query = [&] {
        ScriptedNews source;
        source.answer.entries = many;
        return CloudManager::queryNews(&source);
    }();
    EXPECT_EQ(query.texts.size(), 10);
    EXPECT_EQ(query.url, "u9");
}

TEST_F(CloudManagerTest, AResultLandingAfterTheManagerWentIsDropped)
{
    auto source = std::make_shared<ScriptedNews>();
    source->answer.entries = {record(QStringLiteral("late"), QStringLiteral("u"))};
    CloudManager::shared().setNewsSource(source);
    CloudManager::shared().fetchNews();
    CloudManager::resetShared();
    clock().runAll();
    EXPECT_EQ(source->calls, 1);
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(CloudManager::shared().newsDescription, "Kestrune rocks!");
}

} // namespace
