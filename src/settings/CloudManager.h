// The holder of what the program shows from the public cloud database: the
// latest news text and its link. A news fetch queries the source off the main
// thread and stores its result, and posts "NEWS_UPDATED", on the main thread.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class NewsSource;

class CloudManager {
public:
    static CloudManager& shared();
    // Drops the shared instance (tests, between service sets).
    static void resetShared();

    CloudManager();
    ~CloudManager();

    // How many of the newest records a fetch asks for.
    static constexpr int newsLimit = 10;

    QString newsDescription = QStringLiteral("Kestrune rocks!");
    QString newsTitle = QStringLiteral("NEWS");
    QString newsUrl;

    // The source the fetches ask; none until the program installs one.
    void setNewsSource(std::shared_ptr<NewsSource> source);
    std::shared_ptr<NewsSource> newsSource() const;

    // The texts of the newest records (a record without a text description
    // and url reads "News") and the last url found among them.
    struct NewsQuery {
        QStringList texts;
        std::optional<QString> url;
        std::optional<QString> error;
    };
    static NewsQuery queryNews(NewsSource* source);

    // Starts a fetch and returns at once. On the main queue afterwards: a
    // found url becomes `newsUrl`; with records the newest text becomes
    // `newsDescription` and "NEWS_UPDATED" is posted, without records
    // "no news found..." is logged. A failure (no source installed, a
    // failed query) is logged and changes nothing.
    void fetchNews();

private:
    void applyNews(const NewsQuery& query);

    std::shared_ptr<NewsSource> source_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
