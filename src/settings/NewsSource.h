// Where the news comes from: the newest "News" records of the public cloud
// database. The program installs a source on the cloud manager; without one
// there is no news to fetch.
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// One returned entry: a record that was fetched with the fields asked for
// ("ID", "title", "description", "url"), or a record that failed.
struct NewsEntry {
    bool fetched = true;
    QVariantMap fields;
};

struct NewsQueryResult {
    // Newest first.
    QList<NewsEntry> entries;
    // The failure of the query as a whole, as a readable text.
    std::optional<QString> error;
};

class NewsSource {
public:
    virtual ~NewsSource() = default;
    // The newest records, newest first, at most `limit`. Called off the main
    // thread, never twice at once for one fetch.
    virtual NewsQueryResult queryNewest(int limit) = 0;
};
