// The client of the app's public cloud database: records written by the
// program (gallery publications) and read back by type (news, galleries).
//
// Protocol (JSON over HTTP, see the README):
// - Save: a multipart POST to <cloud_database_url>/records/<type>/<name>
//   with a part "fields" (application/json) holding
//   {"key":{"type":"string|int64|date","value":...},...} and one image/jpeg
//   part per asset, named after its field. A 2xx answer means saved.
// - Query: POST <cloud_database_url>/query
//   {"recordType", "filter":{"field":value,...} (equality),
//    "sort":{"field","ascending"}, "fields":[...], "limit", "cursor"}
//   answer {"records":[{"recordName","createdAt","fields":{...}}
//                      or {"recordName","error"}], "cursor"}
//   where a field is {"type","value"} as above or {"asset":"<url>"}.
//   Dates are ISO 8601 texts in UTC. An empty or absent cursor ends the list.
//
// Deployment settings: "cloud_database_url", and optionally
// "cloud_database_token", sent as "Authorization: Bearer <token>" to that
// host only, over https or to this machine, never after a redirect.
//
// Assets of a query's records are fetched (http(s) only, no credentials,
// 16 MB each, a few at a time) and decoded in the background, reduced to a
// largest side, before the completion runs; an asset that cannot be fetched
// or decoded, or that would pass the query's budget of decoded pictures, is
// missing. A page keeps at most the `limit` records it asked for, and at
// most `maxRecordsPerPage` when it asked for no limit.
// A field of another type than the one asked for counts as missing. Entries
// the database could not return come back marked failed, in their place.
// Completions run on the main thread, once, unless the task is cancelled.
#pragma once

#include "platform/net/RemoteTask.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QJsonObject;

namespace platform {

class HttpClient;
class Settings;

struct CloudValue {
    enum class Type { string, int64, date, asset };
    Type type = Type::string;
    QString text;
    qint64 number = 0;
    QDateTime date;
    QUrl assetUrl;  // assets read back
    QImage image;   // assets read back, once fetched

    static CloudValue ofString(const QString& text);
    static CloudValue ofInt64(qint64 number);
    static CloudValue ofDate(const QDateTime& date);
};

struct CloudRecord {
    QString recordName;
    QDateTime createdAt;
    QHash<QString, CloudValue> fields;
    QString error;  // set when the database could not return this entry

    bool failed() const { return !error.isEmpty(); }
    // The field's value when it is there with that type.
    std::optional<QString> string(const QString& key) const;
    std::optional<qint64> int64(const QString& key) const;
    std::optional<QDateTime> date(const QString& key) const;
    // The decoded asset, or a null image when it is missing.
    QImage asset(const QString& key) const;
};

struct CloudAsset {
    QString field;
    QByteArray jpeg;
};

struct CloudQuery {
    QString recordType;
    QList<QPair<QString, QJsonValue>> equals;  // every pair must match
    QString sortField;                         // empty: the database's order; "createdAt" is the record's own date
    bool ascending = true;
    QStringList fields;                        // empty: every field
    int limit = 0;                             // 0: the database's page size
    // Records wanted in all (queryAll stops following the cursor once it
    // holds them); 0: no bound but maxRecordsPerQuery. Not sent.
    int maxRecords = 0;
    QString cursor;                            // continue a previous answer

    QJsonObject toJson() const;
};

struct CloudError {
    enum class Kind { notConfigured, invalidName, unsuccessfulRequest, transport, badAnswer };
    Kind kind = Kind::badAnswer;
    int statusCode = 0;
    QString description;

    QString localizedDescription() const { return description; }
};

struct CloudSaveResult {
    std::optional<CloudError> error;
    bool ok() const { return !error.has_value(); }
};

struct CloudQueryResult {
    QList<CloudRecord> records;
    QString cursor;  // empty when there is nothing more
    std::optional<CloudError> error;
    bool ok() const { return !error.has_value(); }
};

class CloudDatabaseClient {
public:
    using SaveCompletion = std::function<void(const CloudSaveResult& result)>;
    using QueryCompletion = std::function<void(const CloudQueryResult& result)>;

    static constexpr qint64 maxAssetBytes = 16LL * 1024 * 1024;
    static constexpr qint64 maxAnswerBytes = 8LL * 1024 * 1024;
    static constexpr int maxPages = 100;
    // Records kept of one page and of one query, whatever the database sends
    // (a page of a million empty records is cut at the first of them).
    static constexpr int maxRecordsPerPage = 500;
    static constexpr int maxRecordsPerQuery = 2000;
    // Whole-request limits: a page of records, and a save with its pictures.
    static constexpr int queryTimeoutMs = 60000;
    static constexpr int saveTimeoutMs = 2 * 60000;
    // Assets are shown as icons and promotional pictures: decoded reduced so
    // that their largest side fits `assetSide`, a few downloads at a time,
    // and at most `maxDecodedBytes` of decoded pictures for one query.
    static constexpr int assetSide = 2048;
    static constexpr int assetAllocationLimitMB = 32;
    static constexpr int maxConcurrentAssetDownloads = 4;
    static constexpr qint64 maxDecodedBytes = 128LL * 1024 * 1024;

    CloudDatabaseClient(HttpClient& http, const Settings& settings);
    ~CloudDatabaseClient();
    CloudDatabaseClient(const CloudDatabaseClient&) = delete;
    CloudDatabaseClient& operator=(const CloudDatabaseClient&) = delete;

    // `fields` hold strings, integers and dates; `assets` are JPEG data.
    RemoteTask saveRecord(const QString& recordType, const QString& recordName,
                          const QList<QPair<QString, CloudValue>>& fields, const QList<CloudAsset>& assets,
                          SaveCompletion completion);
    // One page of matching records.
    RemoteTask query(const CloudQuery& query, QueryCompletion completion);
    // Every matching record, following the cursor (at most `maxPages` pages,
    // and only until the query's `maxRecords` have come).
    RemoteTask queryAll(const CloudQuery& query, QueryCompletion completion);

    bool isConfigured() const;
    // Letters, digits, "_" and "-" only: safe as one component of a URL path.
    static bool isPlainName(const QString& name);

    struct QueryRun;

private:
    RemoteTask startQuery(const CloudQuery& query, QueryCompletion completion, bool followCursor);

    HttpClient& http_;
    const Settings& settings_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace platform
