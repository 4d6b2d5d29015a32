#include "FakeBackend.h"

#include "ConnectionWatch.h"
#include "FakePictures.h"
#include "FakeStockPhotos.h"
#include "FakeVideoJobs.h"

#include <httplib.h>

#include <QBuffer>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QWaitCondition>

#include <algorithm>
#include <thread>
#include <vector>

namespace fake_backend {

namespace {

constexpr int maxPageSize = 400;
constexpr int defaultPageSize = 100;

// What route() and the methods below it answer with, free of HTTP library types; the handler in
// start() copies it into the library's response.
struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
};

Reply jsonReply(const QJsonObject& o, int status = 200)
{
    return {status, QJsonDocument(o).toJson(QJsonDocument::Compact), "application/json"};
}

Reply callableResult(const QJsonValue& response) { return jsonReply({{"result", QJsonObject{{"response", response}}}}); }

Reply callableError(int status, const QString& code, const QString& message)
{
    return jsonReply({{"error", QJsonObject{{"status", code}, {"message", message}}}}, status);
}

Reply textReply(int status, const QByteArray& text) { return {status, text, "text/plain"}; }

// One to 255 ASCII letters, digits, underscores or hyphens. Empty text, slashes and dots fail.
// Record types, record names and field names all go through this before they are stored.
bool isPlain(const QString& text)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,255}$"));
    return plain.match(text).hasMatch();
}

QImage readPicture(const QByteArray& bytes) { return readSentPicture(bytes); }

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// "data:image/<type>;base64,<payload>" as a picture; null when it is anything else.
QImage pictureFromDataUrl(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^data:image/[A-Za-z0-9.+-]+;base64,([A-Za-z0-9+/=]+)$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    // The pattern allows "=" anywhere in the payload, so the strict decoding is what turns down
    // misplaced padding instead of skipping over it.
    const auto bytes = QByteArray::fromBase64Encoding(m.captured(1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return {};
    return readPicture(*bytes);
}

// "1792x1024" gives 1792 by 1024. Text that does not split into two parts, a part that is no
// number (toInt() gives 0) and a side above 4096 all end at the fallback of 1024 by 1024.
QSize sizeFromText(const QString& text)  // "1792x1024"
{
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() == 2) {
        const int w = parts.at(0).toInt(), h = parts.at(1).toInt();
        if (w > 0 && h > 0 && w <= 4096 && h <= 4096)
            return {w, h};
    }
    return {1024, 1024};
}

// What a callable needs: each key and the kind of its value.
enum class KeyKind { text, number, dataUrl };
struct KeySpec {
    const char* name;
    KeyKind kind;
};
struct CallableSpec {
    const char* name;
    std::vector<KeySpec> keys;
};

// serveCallable() looks a name up here first, so a callable without an entry gets a 404 even if a
// branch exists for it. An entry without a branch would fall through to the upscaler's answer at
// the end, so both must be added together. Keys sent beyond those listed are ignored.
const std::vector<CallableSpec>& callableSpecs()
{
    static const std::vector<CallableSpec> specs = {
        {"get_image_openaix",
         {{"prompt", KeyKind::text}, {"imageSize", KeyKind::text}, {"render_quality", KeyKind::text},
          {"render_style", KeyKind::text}}},
        {"get_prompt_magic", {{"prompt", KeyKind::text}}},
        {"create_image_leonardo2",
         {{"prompt", KeyKind::text}, {"width", KeyKind::number}, {"height", KeyKind::number},
          {"presetStyle", KeyKind::text}, {"modelName", KeyKind::text}}},
        {"create_image_leonardo_elements",
         {{"prompt", KeyKind::text}, {"width", KeyKind::number}, {"height", KeyKind::number},
          {"presetStyle", KeyKind::text}, {"modelName", KeyKind::text}, {"elementId", KeyKind::text},
          {"elementWeight", KeyKind::number}}},
        {"get_image_leonardo", {{"generationId", KeyKind::text}}},
        {"delete_image_leonardo", {{"generationId", KeyKind::text}}},
        {"create_image_luma", {{"prompt", KeyKind::text}, {"aspectRatio", KeyKind::text}, {"model", KeyKind::text}}},
        {"get_image_luma", {{"generationId", KeyKind::text}}},
        {"create_image_flux_kontext",
         {{"prompt", KeyKind::text}, {"image", KeyKind::dataUrl}, {"aspectRatio", KeyKind::text}}},
        {"get_image_analyze", {{"image_url", KeyKind::dataUrl}}},
        {"edit_image_flux", {{"prompt", KeyKind::text}, {"image", KeyKind::dataUrl}}},
        {"get_image_edit_openai", {{"prompt", KeyKind::text}, {"image_url", KeyKind::dataUrl}}},
        {"clarity_upscaler",
         {{"image", KeyKind::dataUrl}, {"creativity", KeyKind::number}, {"resemblance", KeyKind::number}}},
    };
    return specs;
}

QString fromStd(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
QByteArray bytesOf(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

// Expects an object such as {"type": "int64", "value": 5}. Anything that is not an object turns
// into an empty one, whose type matches none of the three, and so fails. An int64 may come as a
// number or as a string, and a date must parse as a real ISO date and time.
bool isTypedValue(const QJsonValue& v)
{
    const QJsonObject o = v.toObject();
    const QString type = o.value("type").toString();
    const QJsonValue value = o.value("value");
    if (type == QLatin1String("string"))
        return value.isString();
    if (type == QLatin1String("int64"))
        return value.isDouble() || value.isString();
    if (type == QLatin1String("date"))
        return value.isString() && QDateTime::fromString(value.toString(), Qt::ISODateWithMs).isValid();
    return false;
}

} // namespace

// The prompt and size are kept because the picture is not drawn until the poll that completes the
// job. An empty `fileUrl` is what marks a job as still running.
struct Job {
    QString prompt;
    QSize size;
    int polls = 0;
    QString fileUrl;  // once done
};

// `status` goes from "starting" through "processing" to "succeeded", or to "canceled". A poll that
// finds one of the last two reports it and changes nothing.
struct Prediction {
    QString prompt;
    QSize size;
    int polls = 0;
    QString status = "starting";
    QString fileUrl;
};

// A record with an `error` keeps its place in a listing, but recordJson() then gives only its name
// and that error, and a query with filter entries leaves it out.
struct StoredRecord {
    QString type;
    QString name;
    QDateTime createdAt;
    QJsonObject fields;               // typed values
    QHash<QString, QString> assetIds; // field -> asset id
    QString error;                    // an entry the database cannot return
    quint64 order = 0;
};

// Lives behind a shared pointer, so its address stays put for the lambdas and threads that hold
// it. `port`, the proxy key and the stall limit are read without the mutex: they are set before
// the server thread starts. `options.pollCount` can change while requests run and needs the mutex.
struct FakeBackend::State {
    Options options;
    httplib::Server server;
    ConnectionWatch watch;
    std::thread thread;
    int port = -1;

    mutable QMutex mutex;
    QWaitCondition released;
    bool stopping = false;
    // Goes up with each releaseStalled(). A held request compares it with the value it saw on
    // entry to learn that it was let go.
    quint64 releaseGeneration = 0;

    // One counter serves all id prefixes, so a hosted file "f-1" may be followed by a job "leo-2"
    // and no number comes twice.
    quint64 counter = 0;
    QHash<QString, QByteArray> files;   // id -> PNG
    QHash<QString, QByteArray> assets;  // id -> JPEG
    QHash<QString, Job> leonardo;
    QHash<QString, Job> luma;
    QHash<QString, Prediction> predictions;
    QList<StoredRecord> records;
    QSet<QString> failing;
    QHash<QString, int> stalls;
    QStringList filterWords;
    QHash<QString, int> counts;
    // Takes a function instead of a text because the port is not known yet when State is built.
    FakeVideoJobs videos{[this] { return base(); }};

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

    // Call with the mutex held.
    QString newId(const char* prefix) { return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(++counter); }

    QString hostPicture(const QImage& image)
    {
        // Encoding happens before the lock, so that a large picture does not hold up other
        // requests. The method locks the mutex itself, and a QMutex is not recursive: calling it
        // with the mutex held would deadlock.
        const QByteArray png = encoded(image, "png");
        QMutexLocker lock(&mutex);
        const QString id = newId("f");
        files.insert(id, png);
        return base() + "/files/" + id + ".png";
    }

    // Counts the request; holds it when stalled; true when it must fail.
    bool enter(const QString& name)
    {
        QMutexLocker lock(&mutex);
        // Counted before the hold, so requestCount() already shows a request that is still
        // stalled.
        ++counts[name];
        if (const int seconds = stalls.value(name, 0); seconds > 0) {
            // One deadline covers the whole hold, so a wake-up meant for something else does not
            // start the time again. wait() gives up the mutex meanwhile, which lets other requests
            // and releaseStalled() get in.
            QDeadlineTimer deadline(std::min(seconds, options.maxStallSeconds) * 1000);
            const quint64 generation = releaseGeneration;
            // Comparing generations, not looking at `stalls` again, means a request held before a
            // release goes on even when a new stall for the same name is set right after it.
            while (!stopping && generation == releaseGeneration)
                if (!released.wait(&mutex, deadline))
                    break;
        }
        // Looked up after the hold, so a failName() made during a stall also hits the request
        // being held.
        return failing.contains(name);
    }

    // Tries the routes in order and the first match answers. In each branch enter() comes before
    // the other checks, so an injected failure wins over a 401, 404 or 405 and such requests are
    // counted too. enter() takes the mutex itself, so a branch may lock only after it.
    Reply route(const httplib::Request& req)
    {
        const QString path = fromStd(req.path);
        const QString method = fromStd(req.method);
        static const QRegularExpression callable(QStringLiteral("^/callables/([A-Za-z0-9_-]+)$"));
        static const QRegularExpression prediction(QStringLiteral("^/v1/predictions/([A-Za-z0-9_-]+)(/cancel)?$"));
        static const QRegularExpression model(
            QStringLiteral("^/v1/locations/([A-Za-z0-9._-]+)/models/([A-Za-z0-9._-]+):generateImages$"));
        static const QRegularExpression file(QStringLiteral("^/files/([A-Za-z0-9-]+)\\.png$"));
        static const QRegularExpression asset(QStringLiteral("^/assets/([A-Za-z0-9-]+)\\.jpg$"));
        // Lets through whatever has no slash, so that saveRecord() can answer a badly formed name
        // with a 400 that says why, where a stricter pattern would end in the plain 404.
        static const QRegularExpression record(QStringLiteral("^/records/([^/]+)/([^/]+)$"));
        static const QRegularExpression video(QStringLiteral("^/videos/([A-Za-z0-9-]+)\\.mp4$"));

        QRegularExpressionMatch m;
        if (method == "POST" && (m = callable.match(path)).hasMatch()) {
            const QString name = m.captured(1);
            if (enter(name))
                return callableError(500, "INTERNAL", "injected failure");
            if (FakeVideoJobs::isVideoCallable(name))
                return serveVideoCallable(name, bytesOf(req.body));
            return serveCallable(name, bytesOf(req.body));
        }
        if (method == "GET" && (m = video.match(path)).hasMatch()) {
            if (enter("videos"))
                return textReply(500, "injected failure");
            const std::optional<QByteArray> bytes = videos.video(m.captured(1));
            if (!bytes)
                return textReply(404, "no such video");
            return {200, *bytes, "video/mp4"};
        }
        // The method is left out of this condition on purpose of the answer: a wrong one reaches
        // the 405 replies once the key has been checked.
        if (path == "/v1/predictions" || prediction.match(path).hasMatch()) {
            if (enter("predictions"))
                return jsonReply({{"detail", "injected failure"}}, 500);
            const QString auth = fromStd(req.get_header_value("Authorization"));
            if (auth != "Bearer " + options.proxyKey)
                return jsonReply({{"detail", "Unauthenticated"}}, 401);
            if (path == "/v1/predictions")
                return method == "POST" ? createPrediction(bytesOf(req.body)) : textReply(405, "method not allowed");
            // The match in the condition above was a temporary, so it is made again here for its
            // captures. The second one is "/cancel" or empty.
            m = prediction.match(path);
            return pollPrediction(m.captured(1), !m.captured(2).isEmpty(), method);
        }
        if (method == "POST" && (m = model.match(path)).hasMatch()) {
            if (enter("generateImages"))
                return jsonReply({{"error", QJsonObject{{"message", "injected failure"}}}}, 500);
            return generateImages(bytesOf(req.body));
        }
        if (method == "GET" && (m = file.match(path)).hasMatch()) {
            if (enter("files"))
                return textReply(500, "injected failure");
            QMutexLocker lock(&mutex);
            if (!files.contains(m.captured(1)))
                return textReply(404, "no such file");
            return {200, files.value(m.captured(1)), "image/png"};
        }
        if (method == "GET" && (m = asset.match(path)).hasMatch()) {
            if (enter("assets"))
                return textReply(500, "injected failure");
            QMutexLocker lock(&mutex);
            if (!assets.contains(m.captured(1)))
                return textReply(404, "no such asset");
            return {200, assets.value(m.captured(1)), "image/jpeg"};
        }
        if (method == "POST" && (m = record.match(path)).hasMatch()) {
            if (enter("records"))
                return textReply(500, "injected failure");
            return saveRecord(m.captured(1), m.captured(2), req);
        }
        if (method == "POST" && path == "/query") {
            if (enter("query"))
                return textReply(500, "injected failure");
            return query(bytesOf(req.body));
        }
        // An empty name means that the path is not a stock photo route. Otherwise the name is also
        // the key under which enter() counts, stalls and fails the request.
        if (const QString name = stock_photos::routeName(method, path); !name.isEmpty()) {
            if (enter(name))
                return textReply(500, "injected failure");
            const StockPhotoReply stock = stock_photos::answer(req, base());
            return {stock.status, stock.body, stock.contentType};
        }
        return textReply(404, "not found");
    }

    // ---- callables

    Reply serveVideoCallable(const QString& name, const QByteArray& body)
    {
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        if (!doc.object().value("data").isObject())
            return callableError(400, "INVALID_ARGUMENT", "the request has no data object");
        int polls = 0;
        {
            // The count is copied out and the mutex released before `videos` is called. Passing it
            // on with each call lets a later setPollCount() reach the video jobs at the next video
            // callable.
            QMutexLocker lock(&mutex);
            polls = options.pollCount;
        }
        videos.setPollCount(polls);
        const FakeVideoJobs::Answer answer = videos.serve(name, doc.object().value("data").toObject());
        return jsonReply(answer.body, answer.status);
    }

    // Checks the name, then the data object, then the listed keys in table order, and answers with
    // the first fault found. The branches after the loop can therefore read their keys without
    // testing the kinds again.
    Reply serveCallable(const QString& name, const QByteArray& body)
    {
        const auto& specs = callableSpecs();
        auto spec = std::find_if(specs.begin(), specs.end(), [&](const CallableSpec& s) { return name == s.name; });
        if (spec == specs.end())
            return callableError(404, "NOT_FOUND", "no callable named " + name);
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        const QJsonObject data = doc.object().value("data").toObject();
        // Tests the raw value, because toObject() above yields an empty object both for {} and for
        // something that is no object at all.
        if (!doc.object().value("data").isObject())
            return callableError(400, "INVALID_ARGUMENT", "the request has no data object");
        QHash<QString, QImage> pictures;
        for (const KeySpec& key : spec->keys) {
            const QJsonValue v = data.value(QLatin1String(key.name));
            // A number must be a JSON number: "512" in quotes is refused. A data URL passes here
            // as a string and is decoded just below.
            const bool ok = (key.kind == KeyKind::number && v.isDouble()) ||
                            (key.kind != KeyKind::number && v.isString());
            if (!ok)
                return callableError(400, "INVALID_ARGUMENT",
                                     QStringLiteral("missing or mistyped key \"%1\"").arg(QLatin1String(key.name)));
            if (key.kind == KeyKind::dataUrl) {
                const QImage picture = pictureFromDataUrl(v.toString());
                if (picture.isNull())
                    return callableError(400, "INVALID_ARGUMENT",
                                         QStringLiteral("\"%1\" is not a picture data URL").arg(QLatin1String(key.name)));
                // Kept under the key's name, so that the branches use the decoded picture instead
                // of parsing the URL a second time.
                pictures.insert(QLatin1String(key.name), picture);
            }
        }
        const QString prompt = data.value("prompt").toString();

        if (name == "get_image_openaix") {
            const QString url = hostPicture(generatedPicture(prompt, sizeFromText(data.value("imageSize").toString())));
            return callableResult(QJsonObject{{"data", QJsonArray{QJsonObject{{"url", url}}}}});
        }
        if (name == "get_prompt_magic")
            return callableResult(extendedPrompt(prompt));
        if (name == "create_image_leonardo2" || name == "create_image_leonardo_elements") {
            // 4000 becomes 2048. A fraction such as 512.5 is no whole number, so toInt() gives 0
            // and the side ends up as 64.
            const QSize size(std::clamp(data.value("width").toInt(), 64, 2048),
                             std::clamp(data.value("height").toInt(), 64, 2048));
            QMutexLocker lock(&mutex);
            const QString id = newId("leo");
            // Nothing is drawn yet; pollJob() makes the picture when the job has been polled often
            // enough.
            leonardo.insert(id, Job{prompt, size, 0, {}});
            return callableResult(QJsonObject{{"sdGenerationJob", QJsonObject{{"generationId", id}}}});
        }
        if (name == "get_image_leonardo") {
            const QString id = data.value("generationId").toString();
            // Three outcomes: no value for an unknown id, an empty text while the job runs, and
            // the URL once it is done. Only the last adds "generated_images" to the answer.
            const std::optional<QString> url = pollJob(leonardo, id);
            if (!url)
                return callableError(404, "NOT_FOUND", "no such generation");
            QJsonObject generation{{"id", id}, {"status", url->isEmpty() ? "PENDING" : "COMPLETE"}};
            if (!url->isEmpty())
                generation.insert("generated_images", QJsonArray{QJsonObject{{"url", *url}}});
            return callableResult(QJsonObject{{"generations_by_pk", generation}});
        }
        if (name == "delete_image_leonardo") {
            const QString id = data.value("generationId").toString();
            QMutexLocker lock(&mutex);
            // Removes the job alone. A picture it has already hosted stays in `files`, so a URL
            // given out earlier still works.
            if (!leonardo.remove(id))
                return callableError(404, "NOT_FOUND", "no such generation");
            return callableResult(QJsonObject{{"delete_generations_by_pk", QJsonObject{{"id", id}}}});
        }
        if (name == "create_image_luma") {
            QMutexLocker lock(&mutex);
            const QString id = newId("luma");
            luma.insert(id, Job{prompt, sizeForAspect(data.value("aspectRatio").toString()), 0, {}});
            return callableResult(QJsonObject{{"id", id}, {"state", "queued"}});
        }
        if (name == "get_image_luma") {
            const QString id = data.value("generationId").toString();
            const std::optional<QString> url = pollJob(luma, id);
            if (!url)
                return callableError(404, "NOT_FOUND", "no such generation");
            QJsonObject answer{{"id", id}, {"state", url->isEmpty() ? "dreaming" : "completed"}};
            if (!url->isEmpty())
                answer.insert("assets", QJsonObject{{"image", *url}});
            return callableResult(answer);
        }
        if (name == "create_image_flux_kontext")
            return callableResult(QJsonObject{{"output", hostPicture(remixed(pictures.value("image"), prompt))}});
        if (name == "get_image_analyze")
            return callableResult(described(pictures.value("image_url")));
        if (name == "edit_image_flux")
            return callableResult(QJsonObject{{"output", hostPicture(filledIn(pictures.value("image"), prompt))}});
        if (name == "get_image_edit_openai")
            return callableResult(
                QJsonArray{QJsonObject{{"url", hostPicture(filledIn(pictures.value("image_url"), prompt))}}});
        // clarity_upscaler
        return callableResult(QJsonObject{{"output", QJsonArray{hostPicture(upscaled(pictures.value("image")))}}});
    }

    // Counts a poll of a job: nothing for an unknown id, an empty text while
    // it runs, the picture's URL once done.
    std::optional<QString> pollJob(QHash<QString, Job>& jobs, const QString& id)
    {
        Job job;
        {
            QMutexLocker lock(&mutex);
            auto it = jobs.find(id);
            if (it == jobs.end())
                return std::nullopt;
            ++it->polls;
            if (!it->fileUrl.isEmpty())
                return it->fileUrl;
            // With a poll count of 3, the first two polls return an empty text and the third draws
            // the picture. A count of 0 acts like 1: the first poll completes the job.
            if (it->polls < std::max(1, options.pollCount))
                return QString();
            // Works on a copy from here, since drawing runs without the mutex and hostPicture()
            // locks it itself.
            job = *it;
        }
        const QString url = hostPicture(generatedPicture(job.prompt, job.size));
        QMutexLocker lock(&mutex);
        // The job has to be looked up again: while the mutex was free, another request may have
        // deleted it or moved the entries by inserting one. A deleted job is not brought back,
        // though this poll still gets its URL.
        if (auto it = jobs.find(id); it != jobs.end())
            it->fileUrl = url;
        return url;
    }

    // ---- prediction proxy

    static QJsonObject predictionJson(const QString& id, const Prediction& p)
    {
        // "error" is null here, and "output" is null until there is a picture, then a list holding
        // its one URL.
        QJsonObject o{{"id", id}, {"status", p.status}, {"error", QJsonValue()}};
        o.insert("output", p.fileUrl.isEmpty() ? QJsonValue() : QJsonValue(QJsonArray{p.fileUrl}));
        return o;
    }

    Reply createPrediction(const QByteArray& body)
    {
        const QJsonObject request = QJsonDocument::fromJson(body).object();
        if (request.value("model").toString() != QLatin1String("flux-1.1-pro"))
            return jsonReply({{"detail", "unknown model"}}, 422);
        const QJsonObject input = request.value("input").toObject();
        // Trimming serves the test alone: a prompt of blanks is refused, while an accepted one is
        // stored with its spaces.
        if (!input.value("prompt").isString() || input.value("prompt").toString().trimmed().isEmpty())
            return jsonReply({{"detail", "input.prompt is required"}}, 422);
        Prediction p;
        p.prompt = input.value("prompt").toString();
        p.size = sizeForAspect(input.value("aspect_ratio").toString());
        // Width and height replace the size from the aspect ratio only when both are numbers; one
        // alone is ignored.
        if (input.value("width").isDouble() && input.value("height").isDouble())
            p.size = QSize(std::clamp(input.value("width").toInt(), 64, 2048),
                           std::clamp(input.value("height").toInt(), 64, 2048));
        QMutexLocker lock(&mutex);
        const QString id = newId("pred");
        predictions.insert(id, p);
        return jsonReply(predictionJson(id, p), 201);
    }

    Reply pollPrediction(const QString& id, bool cancel, const QString& method)
    {
        if ((cancel && method != "POST") || (!cancel && method != "GET"))
            return textReply(405, "method not allowed");
        Prediction p;
        {
            QMutexLocker lock(&mutex);
            auto it = predictions.find(id);
            if (it == predictions.end())
                return jsonReply({{"detail", "Not found."}}, 404);
            // A cancel does not count as a poll. On a prediction that has already ended it changes
            // nothing and answers with the state as it is.
            if (cancel) {
                if (it->status == "starting" || it->status == "processing")
                    it->status = "canceled";
                return jsonReply(predictionJson(id, *it));
            }
            if (it->status != "starting" && it->status != "processing")
                return jsonReply(predictionJson(id, *it));
            ++it->polls;
            // With a poll count of 3, polls one and two report "processing" and the third goes on
            // to draw and reports "succeeded".
            if (it->polls < std::max(1, options.pollCount)) {
                it->status = "processing";
                return jsonReply(predictionJson(id, *it));
            }
            p = *it;
        }
        const QString url = hostPicture(generatedPicture(p.prompt, p.size));
        QMutexLocker lock(&mutex);
        // The earlier iterator may be stale after the unlocked drawing, hence the new lookup. It
        // needs no test for end() because predictions are not removed anywhere in this class; code
        // that starts removing them must add one, as pollJob() has.
        auto it = predictions.find(id);
        it->status = "succeeded";
        it->fileUrl = url;
        return jsonReply(predictionJson(id, *it));
    }

    // ---- image model

    Reply generateImages(const QByteArray& body)
    {
        const QJsonObject request = QJsonDocument::fromJson(body).object();
        if (!request.value("prompt").isString())
            return jsonReply({{"error", QJsonObject{{"message", "prompt is required"}}}}, 400);
        const QString prompt = request.value("prompt").toString();
        // A missing count means 1; 0 is raised to 1 and 9 is cut to 4.
        const int count = std::clamp(request.value("numberOfImages").toInt(1), 1, 4);
        {
            QMutexLocker lock(&mutex);
            // Matches inside words and ignores case: the filter word "cat" also stops
            // "Concatenate". The reply is still a 200, with an empty picture list and the reason
            // beside it.
            for (const QString& word : filterWords)
                if (prompt.contains(word, Qt::CaseInsensitive))
                    return jsonReply({{"images", QJsonArray{}},
                                      {"filteredReason", "The prompt was held back by the safety filter."}});
        }
        QJsonArray images;
        const QSize size = sizeForAspect(request.value("aspectRatio").toString());
        // These pictures travel inside the reply as base64 and are not hosted, so `files` does not
        // grow.
        for (int i = 0; i < count; ++i)
            images.append(QJsonObject{
                {"mimeType", "image/png"},
                {"bytesBase64Encoded", QString::fromLatin1(encoded(generatedPicture(prompt, size, i), "png").toBase64())}});
        return jsonReply({{"images", images}});
    }

    // ---- records

    QJsonObject recordJson(const StoredRecord& r, const QStringList& wanted) const
    {
        if (!r.error.isEmpty())
            return {{"recordName", r.name}, {"error", r.error}};
        // An empty `wanted` list selects all fields. Assets are added after the typed fields, so
        // an asset with the same key as a field takes its place in the answer.
        QJsonObject fields;
        for (auto it = r.fields.begin(); it != r.fields.end(); ++it)
            if (wanted.isEmpty() || wanted.contains(it.key()))
                fields.insert(it.key(), it.value());
        for (auto it = r.assetIds.cbegin(); it != r.assetIds.cend(); ++it)
            if (wanted.isEmpty() || wanted.contains(it.key()))
                fields.insert(it.key(), QJsonObject{{"asset", base() + "/assets/" + it.value() + ".jpg"}});
        return {{"recordName", r.name},
                {"createdAt", r.createdAt.toUTC().toString(Qt::ISODateWithMs)},
                {"fields", fields}};
    }

    // Call with the mutex held.
    void storeRecord(StoredRecord record)
    {
        record.order = ++counter;
        // A type and name pair is unique: storing it again drops the earlier record and appends
        // the new one, which moves it to the end of an unsorted query. The old record's assets
        // stay in `assets`.
        records.removeIf([&](const StoredRecord& r) { return r.type == record.type && r.name == record.name; });
        records.append(record);
    }

    // All checks run before the mutex is taken and anything is stored, so a refused request leaves
    // no half-saved record or stray asset behind.
    Reply saveRecord(const QString& type, const QString& name, const httplib::Request& req)
    {
        if (!isPlain(type) || !isPlain(name))
            return textReply(400, "record type and name must be plain names");
        if (!req.has_file("fields"))
            return textReply(400, "the \"fields\" part is missing");
        const QJsonDocument doc = QJsonDocument::fromJson(bytesOf(req.get_file_value("fields").content));
        if (!doc.isObject())
            return textReply(400, "the \"fields\" part is not a JSON object");
        StoredRecord record;
        record.type = type;
        record.name = name;
        // The server's clock decides, so saving over an existing record also renews its creation
        // time.
        record.createdAt = QDateTime::currentDateTimeUtc();
        record.fields = doc.object();
        for (auto it = record.fields.begin(); it != record.fields.end(); ++it)
            if (!isPlain(it.key()) || !isTypedValue(it.value()))
                return textReply(400, "field \"" + it.key().toUtf8() + "\" is not a typed value");
        QHash<QString, QByteArray> parts;
        for (const auto& [partName, part] : req.files) {
            if (partName == "fields")
                continue;
            const QString field = fromStd(partName);
            const QByteArray data = bytesOf(part.content);
            if (!isPlain(field) || readPicture(data).isNull())
                return textReply(400, "asset \"" + field.toUtf8() + "\" is not a picture");
            // If two parts carry the same name, the later one replaces the earlier.
            parts.insert(field, data);
        }
        QMutexLocker lock(&mutex);
        for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
            const QString id = newId("a");
            assets.insert(id, it.value());
            record.assetIds.insert(it.key(), id);
        }
        storeRecord(record);
        return jsonReply({{"recordName", name}});
    }

    static QJsonValue sortKey(const StoredRecord& r, const QString& field)
    {
        // "createdAt" means the record's own time, even if a typed field has that name. As UTC
        // text of a fixed layout, its alphabetical order is also its order in time.
        if (field == QLatin1String("createdAt"))
            return r.createdAt.toUTC().toString(Qt::ISODateWithMs);
        return r.fields.value(field).toObject().value("value");
    }

    static bool lessThan(const QJsonValue& a, const QJsonValue& b)
    {
        if (a.isUndefined() || a.isNull())
            return false;  // missing values sort last
        if (b.isUndefined() || b.isNull())
            return true;
        // Two numbers compare by value, so 9 comes before 10. Other pairs compare as text, where
        // "10" comes before "9".
        if (a.isDouble() && b.isDouble())
            return a.toDouble() < b.toDouble();
        return a.toVariant().toString() < b.toVariant().toString();
    }

    Reply query(const QByteArray& body)
    {
        const QJsonObject q = QJsonDocument::fromJson(body).object();
        const QString type = q.value("recordType").toString();
        if (!isPlain(type))
            return textReply(400, "recordType is required");
        const QJsonObject filter = q.value("filter").toObject();
        const QJsonObject sort = q.value("sort").toObject();
        QStringList wanted;
        for (const QJsonValue& v : q.value("fields").toArray())
            wanted.append(v.toString());
        // No limit gives 100 records, 0 gives 1 and 1000 gives 400.
        const int limit = std::clamp(q.value("limit").toInt(defaultPageSize), 1, maxPageSize);
        int offset = 0;
        if (q.contains("cursor")) {
            bool ok = false;
            // The cursor is the index of the next record, written as text. One past the last match
            // is accepted and gives an empty page.
            offset = q.value("cursor").toString().toInt(&ok);
            if (!ok || offset < 0)
                return textReply(400, "unknown cursor");
        }

        QMutexLocker lock(&mutex);
        QList<StoredRecord> matching;
        for (const StoredRecord& r : records) {
            if (r.type != type)
                continue;
            bool match = true;
            // All filter entries must equal the field's inner value, so a record without the field
            // drops out. An empty filter accepts each record of the type, including those with an
            // error.
            for (auto it = filter.begin(); it != filter.end() && match; ++it)
                match = r.error.isEmpty() && r.fields.value(it.key()).toObject().value("value") == it.value();
            if (match)
                matching.append(r);
        }
        const QString field = sort.value("field").toString();
        // Without a sort field the records come in the order in which they were stored.
        if (!field.isEmpty()) {
            const bool ascending = sort.value("ascending").toBool(true);
            std::stable_sort(matching.begin(), matching.end(), [&](const StoredRecord& a, const StoredRecord& b) {
                const QJsonValue ka = sortKey(a, field), kb = sortKey(b, field);
                // Descending swaps the arguments instead of negating the result. Equal keys then
                // still compare as equal, which the sort requires, and keep their stored order.
                // The swap also brings records without a value to the front.
                return ascending ? lessThan(ka, kb) : lessThan(kb, ka);
            });
        }
        QJsonArray page;
        for (int i = offset; i < matching.size() && i < offset + limit; ++i)
            page.append(recordJson(matching.at(i), wanted));
        QJsonObject answer{{"records", page}};
        // With 250 matches and a limit of 100 the cursors are "100" and "200", and the third page
        // has none. Each query filters and sorts afresh, so the client must send the same filter
        // and sort again, and a record saved between two pages can shift the rest.
        if (offset + limit < matching.size())
            answer.insert("cursor", QString::number(offset + limit));
        return jsonReply(answer);
    }
};

FakeBackend::FakeBackend(Options options) : state_(std::make_shared<State>())
{
    // Makes a random key when the options bring none: "v2", eight hexadecimal digits and sixteen
    // characters, joined by bars. The alphabet holds exactly 64 characters, matching bounded(64),
    // which yields 0 to 63. Clients get the result from proxyKey() or settings().
    if (options.proxyKey.isEmpty()) {
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
        QString tail;
        for (int i = 0; i < 16; ++i)
            tail += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(64)]);
        options.proxyKey = QStringLiteral("v2|%1|%2")
                               .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'))
                               .arg(tail);
    }
    state_->options = options;
}

FakeBackend::~FakeBackend() { stop(); }

bool FakeBackend::start(int port)
{
    State* state = state_.get();
    // A running server is left as it is and `port` is ignored, so the caller must ask port() where
    // it listens.
    if (state->thread.joinable())
        return true;
    state->server.set_payload_max_length(maxBodyBytes);
    // One request per connection. The watch relies on this: once requestArrived() has named a
    // connection it is left alone, so a second request on it would go unwatched.
    state->server.set_keep_alive_max_count(1);
    state->server.set_keep_alive_timeout(1);
    state->server.set_read_timeout(5);
    state->server.set_write_timeout(5);
    // The plain pointer is enough because the destructor calls stop(), which joins the server
    // thread before the State can be released.
    auto handler = [state](const httplib::Request& req, httplib::Response& res) {
        // The request, body included, is whole here; the watch leaves its
        // connection be while the reply is made (a stall may hold it).
        state->watch.requestArrived(req.remote_port);
        const Reply reply = state->route(req);
        res.status = reply.status;
        res.set_content(reply.body.constData(), size_t(reply.body.size()), reply.contentType.constData());
    };
    // Both methods send all paths to route(), which does the matching and gives the 404 itself.
    state->server.Get(".*", handler);
    state->server.Post(".*", handler);
    // Port 0 asks the system for a free one. Either way a failed bind leaves a value below 1, and
    // start() returns before the watch or the server thread begins.
    if (port == 0) {
        state->port = state->server.bind_to_any_port("127.0.0.1");
    } else {
        state->port = state->server.bind_to_port("127.0.0.1", port) ? port : -1;
    }
    if (state->port <= 0)
        return false;
    state->watch.start(state->port, std::chrono::milliseconds(std::max(1, state->options.requestDeadlineMs)));
    state->thread = std::thread([state] { state->server.listen_after_bind(); });
    // Waits until the server runs, because the library's stop() acts only on a running one. A
    // stop() straight after start() could otherwise miss it and then wait for a thread that never
    // ends.
    while (!state->server.is_running())
        std::this_thread::yield();
    return true;
}

void FakeBackend::stop()
{
    {
        QMutexLocker lock(&state_->mutex);
        // Set under the mutex, so that a request about to wait in enter() either sees the flag or
        // is already waiting when wakeAll() comes.
        state_->stopping = true;
    }
    state_->released.wakeAll();
    // The watch ends before the server closes its sockets, so it does not look through descriptors
    // while they are going away.
    state_->watch.stop();
    // Workers held in enter() were woken above; otherwise the join would last as long as their
    // stalls. A second call, such as the destructor's after an explicit stop(), finds nothing to
    // join.
    if (state_->thread.joinable()) {
        state_->server.stop();
        state_->thread.join();
    }
}

int FakeBackend::port() const { return state_->port; }

QString FakeBackend::baseUrl() const { return state_->base(); }

QString FakeBackend::proxyKey() const { return state_->options.proxyKey; }

QList<QPair<QString, QString>> FakeBackend::settings() const
{
    // Call this after start(), since the addresses contain the port. The callables' address
    // carries a path of its own because clients append just the callable's name to it, while the
    // others share the bare base.
    const QString base = baseUrl();
    QList<QPair<QString, QString>> values{{"callable_base_url", base + "/callables"},
            {"ai_proxy_url", base},
            {"ai_proxy_partial_key", proxyKey()},
            {"image_model_url", base},
            {"cloud_database_url", base},
            {"openai_api_host", base}};
    return values + stock_photos::settings(base);
}

// Takes the names that enter() is given: a callable's name, a stock photo route's name, or one of
// "videos", "predictions", "generateImages", "files", "assets", "records" and "query". Nothing
// here takes a name out again, so it fails until the object is gone.
void FakeBackend::failName(const QString& name)
{
    QMutexLocker lock(&state_->mutex);
    state_->failing.insert(name);
}

void FakeBackend::stallName(const QString& name, int seconds)
{
    QMutexLocker lock(&state_->mutex);
    // A value of 0 ends the stall for later requests, but does not free one already held;
    // releaseStalled() does that.
    state_->stalls.insert(name, std::clamp(seconds, 0, state_->options.maxStallSeconds));
}

void FakeBackend::releaseStalled()
{
    {
        QMutexLocker lock(&state_->mutex);
        // Clearing the stalls and raising the generation under one lock means that a request
        // arriving now is either not held at all or is let go with the rest. Injected failures
        // stay in force.
        state_->stalls.clear();
        ++state_->releaseGeneration;
    }
    state_->released.wakeAll();
}

void FakeBackend::setPollCount(int polls)
{
    QMutexLocker lock(&state_->mutex);
    // Compared afresh at each poll, so jobs already running follow the new count too.
    state_->options.pollCount = std::max(0, polls);
}

void FakeBackend::filterPromptWord(const QString& word)
{
    QMutexLocker lock(&state_->mutex);
    // An empty word is contained in any text and would filter each prompt.
    if (!word.isEmpty())
        state_->filterWords.append(word);
}

int FakeBackend::requestCount(const QString& name) const
{
    QMutexLocker lock(&state_->mutex);
    // A name not yet requested gives 0.
    return state_->counts.value(name);
}

// Reads and checks the whole file into local lists first and takes the mutex only at the end, so a
// fault in the last record leaves the stored records untouched. `error` may be null.
bool FakeBackend::loadFixtures(const QString& path, QString* error)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot open %1").arg(path));
    if (file.size() > qint64(maxBodyBytes))
        return fail(QStringLiteral("%1 is too large").arg(path));
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject() || !doc.object().value("records").isArray())
        return fail(QStringLiteral("%1 has no \"records\" list").arg(path));
    const QDir folder = QFileInfo(path).absoluteDir();

    QList<StoredRecord> loaded;
    QHash<QString, QByteArray> loadedAssets;  // field key "<record index>/<field>" -> bytes
    for (const QJsonValue& entry : doc.object().value("records").toArray()) {
        const QJsonObject o = entry.toObject();
        StoredRecord r;
        r.type = o.value("recordType").toString();
        r.name = o.value("recordName").toString();
        if (!isPlain(r.type) || !isPlain(r.name))
            return fail(QStringLiteral("a record needs a plain recordType and recordName"));
        r.error = o.value("error").toString();
        // A missing time means now, but one that is present and unreadable is refused below.
        r.createdAt = o.contains("createdAt") ? QDateTime::fromString(o.value("createdAt").toString(), Qt::ISODateWithMs)
                                              : QDateTime::currentDateTimeUtc();
        if (!r.createdAt.isValid())
            return fail(QStringLiteral("record %1 has an unreadable createdAt").arg(r.name));
        r.fields = o.value("fields").toObject();
        for (auto it = r.fields.begin(); it != r.fields.end(); ++it)
            if (!isPlain(it.key()) || !isTypedValue(it.value()))
                return fail(QStringLiteral("record %1: field %2 is not a typed value").arg(r.name, it.key()));
        const QJsonObject assetFiles = o.value("assets").toObject();
        for (auto it = assetFiles.begin(); it != assetFiles.end(); ++it) {
            // Asset files are plain names inside the fixture's folder.
            const QString fileName = it.value().toString();
            if (!isPlain(it.key()) || fileName.isEmpty() || fileName.contains(QLatin1Char('/')) ||
                fileName.startsWith(QLatin1Char('.')))
                return fail(QStringLiteral("record %1: asset %2 must name a file next to the fixtures").arg(r.name, it.key()));
            QFile picture(folder.filePath(fileName));
            if (!picture.open(QIODevice::ReadOnly) || picture.size() > 16 * 1024 * 1024)
                return fail(QStringLiteral("record %1: cannot read %2").arg(r.name, fileName));
            const QImage image = readPicture(picture.readAll());
            if (image.isNull())
                return fail(QStringLiteral("record %1: %2 is not a picture").arg(r.name, fileName));
            // loaded.size() is the index this record is about to get, so the assets must be
            // gathered before the append below. They are encoded again as JPEG because route()
            // serves assets under that type.
            loadedAssets.insert(QString::number(loaded.size()) + "/" + it.key(), encoded(image, "jpeg"));
        }
        loaded.append(r);
    }
    QMutexLocker lock(&state_->mutex);
    for (int i = 0; i < loaded.size(); ++i) {
        StoredRecord r = loaded.at(i);
        const QString prefix = QString::number(i) + "/";
        for (auto it = loadedAssets.cbegin(); it != loadedAssets.cend(); ++it) {
            // The slash ends the number, so the prefix "1/" does not pick up the assets of record
            // 11.
            if (!it.key().startsWith(prefix))
                continue;
            const QString id = state_->newId("a");
            state_->assets.insert(id, it.value());
            r.assetIds.insert(it.key().mid(prefix.size()), id);
        }
        // Goes through storeRecord(), so a fixture replaces a stored record of the same type and
        // name, and a later entry in the file replaces an earlier one.
        state_->storeRecord(r);
    }
    return true;
}

// Applies the same name and value rules as saveRecord(), but reports a refusal only as false. The
// pictures are checked and encoded before the mutex is taken, so a refused call stores nothing.
bool FakeBackend::addRecord(const QString& recordType, const QString& recordName, const QDateTime& createdAt,
                            const QJsonObject& fields, const QHash<QString, QImage>& pictures)
{
    if (!isPlain(recordType) || !isPlain(recordName) || !createdAt.isValid())
        return false;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        if (!isPlain(it.key()) || !isTypedValue(it.value()))
            return false;
    QHash<QString, QByteArray> jpegs;
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) {
        if (!isPlain(it.key()) || it.value().isNull())
            return false;
        jpegs.insert(it.key(), encoded(it.value(), "jpeg"));
    }
    StoredRecord r;
    r.type = recordType;
    r.name = recordName;
    r.createdAt = createdAt;
    r.fields = fields;
    QMutexLocker lock(&state_->mutex);
    for (auto it = jpegs.cbegin(); it != jpegs.cend(); ++it) {
        const QString id = state_->newId("a");
        state_->assets.insert(id, it.value());
        r.assetIds.insert(it.key(), id);
    }
    state_->storeRecord(r);
    return true;
}

} // namespace fake_backend
