// A local stand-in for every remote service of the generative tools, for
// trying the program without accounts and for tests. It serves, on
// 127.0.0.1 only:
//   POST /callables/<name>            the cloud callables ({"data":{...}} in,
//                                     {"result":{"response":...}} or {"error":{...}} out)
//   POST /v1/predictions, GET /v1/predictions/<id>, POST /v1/predictions/<id>/cancel
//                                     the prediction proxy (Bearer key checked)
//   POST /v1/locations/<l>/models/<m>:generateImages   the image model
//   GET  /files/<id>.png              pictures the services above produced
//   GET  /videos/<id>.mp4             videos of the video callables (FakeVideoJobs.h)
//   POST /records/<type>/<name>, POST /query, GET /assets/<id>.jpg
//                                     the public record database, in memory
//   GET  /collections/..., /search/photos, /stock/photos/...   the stock-photo service (FakeStockPhotos.h)
// Pictures are deterministic drawings (FakePictures.h). Jobs and predictions
// finish after a set number of polls. Failures and stalls can be injected
// by name; the names are the callable names and "predictions",
// "generateImages", "records", "query", "files", "videos" and "assets".
// Request bodies are limited to 40 MB; a connection that stays silent, or
// has not sent its whole request within Options::requestDeadlineMs, is closed.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace fake_backend {

struct Options {
    int pollCount = 2;           // polls until a job or prediction is done
    QString proxyKey;            // the prediction proxy's key; empty: a random one
    int maxStallSeconds = 60;    // the longest an injected stall holds a request
    // The longest a connection may take to send its whole request; a
    // silent one goes sooner (after a second, or five mid-request).
    int requestDeadlineMs = 5000;
};

class FakeBackend {
public:
    static constexpr size_t maxBodyBytes = 40u * 1024 * 1024;

    explicit FakeBackend(Options options = {});
    ~FakeBackend();
    FakeBackend(const FakeBackend&) = delete;
    FakeBackend& operator=(const FakeBackend&) = delete;

    // Binds 127.0.0.1 on `port` (0: a free one) and serves on its own threads.
    bool start(int port = 0);
    void stop();
    int port() const;
    QString baseUrl() const;  // "http://127.0.0.1:<port>"

    // The program's settings that point at this backend, in print order.
    QList<QPair<QString, QString>> settings() const;
    QString proxyKey() const;

    // Injection.
    void failName(const QString& name);
    // Holds requests of that name up to `seconds` (at most maxStallSeconds) or until released.
    void stallName(const QString& name, int seconds);
    void releaseStalled();
    void setPollCount(int polls);
    // Image-model prompts containing `word` (any case) are held back by the filter.
    void filterPromptWord(const QString& word);

    // Adds records from a JSON file: {"records":[{"recordType","recordName",
    // "createdAt","fields":{...},"assets":{"field":"picture file"}} or
    // {"recordType","recordName","error"}]}; asset files are relative to the
    // fixture file. False, with `error` set, when the file cannot be used.
    bool loadFixtures(const QString& path, QString* error = nullptr);
    // Adds one record (replacing one of the same type and name): `fields`
    // typed as a query answers them ({"type","value"}), `pictures` served
    // as JPEG assets under their field. False for a name or field that is
    // not plain or a value that is not typed.
    bool addRecord(const QString& recordType, const QString& recordName, const QDateTime& createdAt,
                   const QJsonObject& fields, const QHash<QString, QImage>& pictures = {});

    // The number of requests that reached a name (callable name or the names above).
    int requestCount(const QString& name) const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace fake_backend
