/*
 * Turns saves and queries into HTTP requests under the configured base URL, and JSON answers back
 * into records. A save is one multipart request. A query is a shared `QueryRun` that sends a page,
 * parses it, downloads the pictures its records point to, and then either sends the next page or
 * finishes. Each operation shares a `RemoteTask::State` with the task handed to the caller; once
 * that state is over, late answers are dropped, so the completion is not run twice. Setup errors
 * are posted to the main queue instead of being reported inside the call.
 */
#include "platform/net/CloudDatabaseClient.h"

#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageDownload.h"
#include "platform/settings/Settings.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace platform {

namespace {

const char* const urlSetting = "cloud_database_url";
const char* const tokenSetting = "cloud_database_token";

// Callers append "/query" or "/records/..." to this, so trailing slashes go first: "host/api//"
// becomes "host/api". A setting of blanks or slashes alone ends up empty, which `isConfigured`
// treats as not set.
QString baseUrlOf(const Settings& settings)
{
    QString base = settings.value(urlSetting).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

CloudError makeError(CloudError::Kind kind, const QString& description, int status = 0)
{
    CloudError e;
    e.kind = kind;
    e.description = description;
    e.statusCode = status;
    return e;
}

// The status case is tested first so that its code reaches the caller. Other failures, time-outs
// and oversized answers among them, become `transport` with status 0.
std::optional<CloudError> errorOf(const HttpResponse& response)
{
    if (response.error == HttpErrorKind::httpStatus)
        return makeError(CloudError::Kind::unsuccessfulRequest,
                         QStringLiteral("The cloud database answered with status %1.").arg(response.statusCode),
                         response.statusCode);
    if (!response.ok())
        return makeError(CloudError::Kind::transport, response.errorText);
    return std::nullopt;
}

QString dateText(const QDateTime& date)
{
    // Converting to UTC first makes the text independent of the local zone: 14:00 at UTC+2 is
    // written as 12:00 with milliseconds and a "Z".
    return date.toUTC().toString(Qt::ISODateWithMs);
}

QJsonObject valueJson(const CloudValue& v)
{
    switch (v.type) {
    case CloudValue::Type::string:
        return {{"type", "string"}, {"value", v.text}};
    case CloudValue::Type::int64:
        return {{"type", "int64"}, {"value", v.number}};
    case CloudValue::Type::date:
        return {{"type", "date"}, {"value", dateText(v.date)}};
    // Pictures travel as their own multipart parts, so there is no JSON form for them;
    // `saveRecord` refuses such a value before anything is sent.
    case CloudValue::Type::asset:
        break;
    }
    return {};
}

// One field of an answer; nothing when it is not one of the protocol's forms.
std::optional<CloudValue> parseValue(const QJsonValue& json)
{
    const QJsonObject o = json.toObject();
    // The presence of "asset" decides the form before "type" is looked at. An address that is not
    // http or https makes the whole field count as missing.
    if (o.contains("asset")) {
        const QUrl url(o.value("asset").toString(), QUrl::StrictMode);
        if (!HttpClient::isAllowedUrl(url))
            return std::nullopt;
        CloudValue v;
        v.type = CloudValue::Type::asset;
        v.assetUrl = url;
        return v;
    }
    const QString type = o.value("type").toString();
    const QJsonValue value = o.value("value");
    if (type == QLatin1String("string") && value.isString())
        return CloudValue::ofString(value.toString());
    if (type == QLatin1String("int64")) {
        if (value.isDouble()) {
            const double d = value.toDouble();
            // A number with a fraction is refused: 3.5 converts to 3, which no longer equals 3.5.
            if (d == double(qint64(d)))
                return CloudValue::ofInt64(qint64(d));
        } else if (value.isString()) {
            // Integers may also come as text, which is parsed without passing through a double:
            // "9007199254740993" keeps its last digit. Text that is not a number or overflows 64
            // bits leaves `ok` false.
            bool ok = false;
            const qint64 n = value.toString().toLongLong(&ok);
            if (ok)
                return CloudValue::ofInt64(n);
        }
        return std::nullopt;
    }
    if (type == QLatin1String("date") && value.isString()) {
        const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (date.isValid())
            return CloudValue::ofDate(date);
    }
    return std::nullopt;
}

// Keeps at most `keep` records of the page, whatever number it holds.
bool parseAnswer(const QByteArray& body, CloudQueryResult& result, int keep)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject answer = doc.object();
    // A missing or mistyped "records" fails the whole answer, while a bad entry or field further
    // down affects just itself.
    if (!answer.value("records").isArray())
        return false;
    const QJsonArray records = answer.value("records").toArray();
    for (const QJsonValue& entry : records) {
        if (result.records.size() >= keep)
            break;
        // An entry that is not an object reads as an empty one, so it still yields a record, with
        // no name and no fields.
        const QJsonObject o = entry.toObject();
        CloudRecord record;
        record.recordName = o.value("recordName").toString();
        if (o.contains("error")) {
            record.error = o.value("error").toString();
            // `failed()` tests for a non-empty text, so an error without a usable message needs a
            // substitute or the record would pass for a good one.
            if (record.error.isEmpty())
                record.error = QStringLiteral("The record could not be read.");
            result.records.append(record);
            continue;
        }
        record.createdAt = QDateTime::fromString(o.value("createdAt").toString(), Qt::ISODateWithMs);
        const QJsonObject fields = o.value("fields").toObject();
        // A field that cannot be read is left out and the rest of the record is kept.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            if (auto v = parseValue(it.value()))
                record.fields.insert(it.key(), *v);
        result.records.append(record);
    }
    // Read even when the loop stopped at `keep`, so a shortened page still carries the database's
    // cursor.
    result.cursor = answer.value("cursor").toString();
    return true;
}

} // namespace

CloudValue CloudValue::ofString(const QString& text)
{
    CloudValue v;
    v.type = Type::string;
    v.text = text;
    return v;
}

CloudValue CloudValue::ofInt64(qint64 number)
{
    CloudValue v;
    v.type = Type::int64;
    v.number = number;
    return v;
}

CloudValue CloudValue::ofDate(const QDateTime& date)
{
    CloudValue v;
    v.type = Type::date;
    v.date = date;
    return v;
}

// An empty text that is present still gives a value; nothing is returned just for an absent key or
// another type.
std::optional<QString> CloudRecord::string(const QString& key) const
{
    auto it = fields.constFind(key);
    if (it == fields.cend() || it->type != CloudValue::Type::string)
        return std::nullopt;
    return it->text;
}

std::optional<qint64> CloudRecord::int64(const QString& key) const
{
    auto it = fields.constFind(key);
    if (it == fields.cend() || it->type != CloudValue::Type::int64)
        return std::nullopt;
    return it->number;
}

std::optional<QDateTime> CloudRecord::date(const QString& key) const
{
    auto it = fields.constFind(key);
    if (it == fields.cend() || it->type != CloudValue::Type::date)
        return std::nullopt;
    return it->date;
}

QImage CloudRecord::asset(const QString& key) const
{
    auto it = fields.constFind(key);
    if (it == fields.cend() || it->type != CloudValue::Type::asset)
        return {};
    // The picture is null until its download ends. `QueryRun` removes the field when the download
    // fails, so both cases look the same to the caller.
    return it->image;
}

QJsonObject CloudQuery::toJson() const
{
    QJsonObject o{{"recordType", recordType}};
    QJsonObject filter;
    // `insert` replaces an existing key, so when a field is listed twice the last value is the one
    // sent.
    for (const auto& [field, value] : equals)
        filter.insert(field, value);
    // The filter is sent even when empty; the keys below are left out when unset. A query for
    // "News" with limit 20 gives recordType "News", an empty filter and limit 20.
    o.insert("filter", filter);
    if (!sortField.isEmpty())
        o.insert("sort", QJsonObject{{"field", sortField}, {"ascending", ascending}});
    if (!fields.isEmpty())
        o.insert("fields", QJsonArray::fromStringList(fields));
    if (limit > 0)
        o.insert("limit", limit);
    if (!cursor.isEmpty())
        o.insert("cursor", cursor);
    return o;
}

// One query from its first page to its completion. No owner holds it: while a page is under way
// the HTTP callback keeps it alive, and while pictures are loading `afterAssets` does, through a
// strong reference to the run itself. That cycle must be broken by clearing `afterAssets`, as
// `startAssetDownloads` and `cancelDownloads` do.
struct CloudDatabaseClient::QueryRun : std::enable_shared_from_this<QueryRun> {
    HttpClient* http = nullptr;
    // Expires with the client that started the query; `sendPage` checks it before using `http`.
    std::weak_ptr<int> alive;
    std::shared_ptr<RemoteTask::State> state = std::make_shared<RemoteTask::State>();
    QueryCompletion completion;
    QUrl url;
    HttpHeaders headers;
    CloudQuery query;
    bool followCursor = false;
    int pages = 0;
    CloudQueryResult collected;
    QList<RemoteTask> downloads;
    // Record index in `collected.records` and field name. Records are only appended during a run,
    // so the indexes stay valid.
    QList<QPair<int, QString>> pendingAssets;
    int downloadsRunning = 0;
    // Summed over all pages of the query; `fetchAssets` does not reset it.
    qint64 decodedBytes = 0;
    std::function<void()> afterAssets;

    void finish(CloudQueryResult result)
    {
        if (state->isOver())
            return;
        // Marked finished, and the cancel hook dropped, before the completion runs, so whatever
        // the completion does cannot finish or cancel this run again.
        state->finished = true;
        state->onCancel = nullptr;
        if (completion)
            completion(result);
    }

    // The most records the whole query keeps.
    int wantedRecords() const
    {
        // A `maxRecords` of 50 gives 50; 5000 is cut to 2000, and 0 also gives 2000.
        return query.maxRecords > 0 ? std::min(query.maxRecords, maxRecordsPerQuery) : maxRecordsPerQuery;
    }

    void fail(const CloudError& error)
    {
        CloudQueryResult result;
        result.error = error;
        finish(std::move(result));
    }

    void sendPage()
    {
        if (alive.expired() || state->isOver())
            return;
        ++pages;
        HttpRequest r;
        r.url = url;
        r.method = "POST";
        r.headers = headers;
        r.body = QJsonDocument(query.toJson()).toJson(QJsonDocument::Compact);
        r.maxBytes = maxAnswerBytes;
        // The limit applies to each page separately, so a query of several pages may take longer
        // in all.
        r.totalTimeoutMs = queryTimeoutMs;
        // The headers may hold the token: `HttpClient` refuses a redirect to another scheme, host
        // or port, and the refusal arrives in `onPage` as an error.
        r.sameOriginRedirectsOnly = true;
        auto self = shared_from_this();
        state->http = http->send(std::move(r), [self](const HttpResponse& response) { self->onPage(response); });
    }

    void onPage(const HttpResponse& response)
    {
        if (state->isOver())
            return;
        if (auto error = errorOf(response)) {
            // The result is built anew with the error alone, so records of earlier pages are
            // discarded when a later page fails.
            fail(*error);
            return;
        }
        // A page holds what was asked for, whatever the database sent, and
        // never more than a page's or a whole query's share of records.
        int keep = std::min(maxRecordsPerPage, wantedRecords() - int(collected.records.size()));
        // With `maxRecords` 700 and no limit, the first page keeps up to 500 records and, if it
        // was full, the second up to 200; a limit of 100 lowers both to 100.
        if (query.limit > 0)
            keep = std::min(keep, query.limit);
        CloudQueryResult page;
        if (!parseAnswer(response.body, page, std::max(0, keep))) {
            fail(makeError(CloudError::Kind::badAnswer, "The cloud database sent an unreadable answer."));
            return;
        }
        const int first = collected.records.size();
        collected.records.append(page.records);
        // The cursor this page was asked with. A database that hands the same one back ends the
        // query instead of being asked for the same page until `maxPages`.
        const QString previousCursor = query.cursor;
        collected.cursor = page.cursor;
        fetchAssets(first, [self = shared_from_this(), previousCursor] {
            const QString next = self->collected.cursor;
            if (self->followCursor && !next.isEmpty() && next != previousCursor && self->pages < maxPages
                && self->collected.records.size() < self->wantedRecords()) {
                self->query.cursor = next;
                self->sendPage();
                return;
            }
            // After following the cursor there is nothing for the caller to continue, whichever
            // bound ended the run. A single-page query keeps its cursor.
            if (self->followCursor)
                self->collected.cursor.clear();
            self->finish(self->collected);
        });
    }

    // Fetches the assets of the records from `first` on, then runs `then`.
    // At most `maxConcurrentAssetDownloads` are under way at once (the rest
    // wait here, not in the network stack where their time-out would run),
    // each is decoded reduced to `assetSide`, and once the query's decoded
    // pictures reach `maxDecodedBytes` the remaining assets count as missing.
    void fetchAssets(int first, std::function<void()> then)
    {
        // The previous page's downloads have all ended by now, because the next page is sent only
        // from `afterAssets`.
        downloads.clear();
        pendingAssets.clear();
        downloadsRunning = 0;
        afterAssets = std::move(then);
        for (int i = first; i < collected.records.size(); ++i) {
            const CloudRecord& record = collected.records.at(i);
            for (auto it = record.fields.cbegin(); it != record.fields.cend(); ++it)
                if (it->type == CloudValue::Type::asset)
                    pendingAssets.append({i, it.key()});
        }
        startAssetDownloads();
    }

    // Called once per page and again after each download, so every finished picture makes room for
    // the next. The call that finds nothing waiting and nothing running moves the query on; for a
    // page without assets that is the first call.
    void startAssetDownloads()
    {
        while (!pendingAssets.isEmpty() && downloadsRunning < maxConcurrentAssetDownloads) {
            const auto [index, field] = pendingAssets.takeFirst();
            // With the budget spent, the loop goes on removing waiting fields without starting
            // downloads, which empties the queue and lets the query finish.
            if (decodedBytes >= maxDecodedBytes) {
                collected.records[index].fields.remove(field);
                continue;
            }
            ++downloadsRunning;
            const QUrl assetUrl = collected.records.at(index).fields.value(field).assetUrl;
            // Weak, so that a download does not prolong the run: after a cancel the run may be
            // gone, and a late callback then returns at once.
            std::weak_ptr<QueryRun> weak = weak_from_this();
            downloads.append(ImageDownload(*http).start(
                assetUrl,
                [weak, index = index, field = field](const ImageDownloadResult& result) {
                    auto self = weak.lock();
                    if (!self || self->state->isOver())
                        return;
                    --self->downloadsRunning;
                    CloudRecord& record = self->collected.records[index];
                    const qint64 size = result.image.sizeInBytes();
                    // A 2048 by 2048 picture at 4 bytes a pixel takes 16 MB, so eight of them fill
                    // the 128 MB exactly and the eighth is still kept.
                    if (result.outcome == ImageDownloadOutcome::picture && self->decodedBytes + size <= maxDecodedBytes) {
                        record.fields[field].image = result.image;
                        self->decodedBytes += size;
                    } else {
                        record.fields.remove(field);
                        // The first picture that does not fit closes the budget for good, so
                        // smaller ones later on are not squeezed in. A failed download costs
                        // nothing.
                        if (result.outcome == ImageDownloadOutcome::picture)
                            self->decodedBytes = maxDecodedBytes;
                    }
                    self->startAssetDownloads();
                },
                maxAssetBytes, ImageDecodeLimits{assetAllocationLimitMB, assetSide}));
        }
        if (pendingAssets.isEmpty() && downloadsRunning == 0 && afterAssets) {
            // Moved out and cleared before the call: `then` may lead to another page that sets
            // `afterAssets` again, and the run's reference to itself must not stay behind.
            auto then = std::move(afterAssets);
            afterAssets = nullptr;
            then();
        }
    }

    void cancelDownloads()
    {
        // The queue and the continuation are cleared before the tasks are cancelled, so a callback
        // set off by a cancel can neither start another download nor move on to the next page.
        pendingAssets.clear();
        afterAssets = nullptr;
        for (RemoteTask& task : downloads)
            task.cancel();
    }
};

CloudDatabaseClient::CloudDatabaseClient(HttpClient& http, const Settings& settings) : http_(http), settings_(settings)
{
}

CloudDatabaseClient::~CloudDatabaseClient() = default;

bool CloudDatabaseClient::isPlainName(const QString& name)
{
    // An empty name and one of 256 characters both fail.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,255}$"));
    return plain.match(name).hasMatch();
}

bool CloudDatabaseClient::isConfigured() const
{
    const QString base = baseUrlOf(settings_);
    // Paths are appended to the end of the base, so a base with a query string is refused:
    // "/records/..." would land inside the query instead of the path.
    return !base.isEmpty() && HttpClient::isAllowedUrl(QUrl(base)) && QUrl(base).query().isEmpty();
}

namespace {

HttpHeaders authorization(const Settings& settings, const QString& base)
{
    HttpHeaders headers;
    const QString token = settings.value(tokenSetting);
    // Over plain http to another machine the token is left out without an error, and the request
    // goes out unauthorized.
    if (!token.isEmpty() && HttpClient::isSecureOrLoopback(QUrl(base)))
        headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + token.toUtf8()));
    return headers;
}

} // namespace

RemoteTask CloudDatabaseClient::saveRecord(const QString& recordType, const QString& recordName,
                                           const QList<QPair<QString, CloudValue>>& fields,
                                           const QList<CloudAsset>& assets, SaveCompletion completion)
{
    auto state = std::make_shared<RemoteTask::State>();
    // Shared by the HTTP callback and `failLater`. It captures the state and the completion but
    // not the client.
    auto finish = [state, completion = std::move(completion)](const CloudSaveResult& result) {
        if (state->isOver())
            return;
        state->finished = true;
        if (completion)
            completion(result);
    };
    // Posting the failure lets the caller receive its task before the completion runs. The posted
    // call holds copies, since the locals captured by reference are gone by then.
    auto failLater = [&](const CloudError& error) {
        CloudSaveResult result;
        result.error = error;
        Dispatch::main([finish, result] { finish(result); });
        return RemoteTask(state);
    };

    if (!isConfigured())
        return failLater(makeError(CloudError::Kind::notConfigured, "The cloud database is not configured."));
    bool plain = isPlainName(recordType) && isPlainName(recordName);
    QJsonObject fieldsJson;
    for (const auto& [key, value] : fields) {
        // `plain` gathers the verdict over all names and is tested once after both loops; nothing
        // has been sent by then.
        plain = plain && isPlainName(key) && value.type != CloudValue::Type::asset;
        fieldsJson.insert(key, valueJson(value));
    }
    // "fields" is the name of the JSON part, so an asset of that name would collide with it.
    for (const CloudAsset& asset : assets)
        plain = plain && isPlainName(asset.field) && asset.field != QLatin1String("fields");
    if (!plain)
        return failLater(makeError(CloudError::Kind::invalidName, "A record type, name or field name is not valid."));

    QList<MultipartPart> parts;
    parts.append({"fields", {}, "application/json", QJsonDocument(fieldsJson).toJson(QJsonDocument::Compact)});
    for (const CloudAsset& asset : assets)
        parts.append({asset.field.toUtf8(), asset.field.toUtf8() + ".jpg", "image/jpeg", asset.jpeg});

    const QString base = baseUrlOf(settings_);
    HttpRequest r;
    // The names are joined without escaping, which relies on the `isPlainName` checks above.
    r.url = QUrl(base + "/records/" + recordType + "/" + recordName);
    r.method = "POST";
    QByteArray contentType;
    // Fills `contentType` with the boundary it generated, so it has to run before the header is
    // appended.
    r.body = HttpClient::multipartBody(parts, contentType);
    r.headers = authorization(settings_, base);
    r.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    r.maxBytes = maxAnswerBytes;
    r.totalTimeoutMs = saveTimeoutMs;
    r.sameOriginRedirectsOnly = true;
    state->http = http_.send(std::move(r), [finish](const HttpResponse& response) {
        CloudSaveResult result;
        result.error = errorOf(response);
        finish(result);
    });
    return RemoteTask(state);
}

RemoteTask CloudDatabaseClient::query(const CloudQuery& q, QueryCompletion completion)
{
    return startQuery(q, std::move(completion), false);
}

RemoteTask CloudDatabaseClient::queryAll(const CloudQuery& q, QueryCompletion completion)
{
    return startQuery(q, std::move(completion), true);
}

RemoteTask CloudDatabaseClient::startQuery(const CloudQuery& query, QueryCompletion completion, bool followCursor)
{
    auto run = std::make_shared<QueryRun>();
    run->followCursor = followCursor;
    run->http = &http_;
    run->alive = alive_;
    run->completion = std::move(completion);
    // A copy, because following the cursor rewrites `query.cursor` for each page.
    run->query = query;

    if (!isConfigured() || !isPlainName(query.recordType)) {
        // Asked again to pick the error: a missing configuration takes precedence over a bad
        // record type.
        const CloudError error = isConfigured()
                                     ? makeError(CloudError::Kind::invalidName, "The record type is not valid.")
                                     : makeError(CloudError::Kind::notConfigured, "The cloud database is not configured.");
        Dispatch::main([run, error] { run->fail(error); });
        return RemoteTask(run->state);
    }
    const QString base = baseUrlOf(settings_);
    run->url = QUrl(base + "/query");
    run->headers = authorization(settings_, base);
    run->headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    // The run owns the state and the state owns `onCancel`, so a strong pointer here would keep
    // all three alive. The pointer locked inside the hook holds the run while `cancelDownloads`
    // drops the run's own reference.
    std::weak_ptr<QueryRun> weak = run;
    run->state->onCancel = [weak] {
        if (auto self = weak.lock())
            self->cancelDownloads();
    };
    run->sendPage();
    return RemoteTask(run->state);
}

// Created on first use and shared afterwards. The client keeps references to the HTTP client and
// the settings, so both must outlive it.
CloudDatabaseClient& Services::cloudDatabase()
{
    if (!cloudDatabase_)
        cloudDatabase_ = std::make_shared<CloudDatabaseClient>(http(), settings());
    return *cloudDatabase_;
}

} // namespace platform
