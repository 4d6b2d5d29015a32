/*
 * Sends one generation request to a hosted image model and turns its answer into either a list of
 * encoded pictures or one typed error. The answer, the deadline and an early refusal all go
 * through the same finishing closure, and the first to get there marks the shared task state as
 * finished, so the others do nothing. Settings are read again for each request.
 */
#include "platform/net/ImageModelClient.h"

#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/net/HttpClient.h"
#include "platform/settings/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace platform {

namespace {

const char* const urlSetting = "image_model_url";
const char* const tokenSetting = "image_model_token";

// Location and model name go into the URL's path: one plain component each.
bool isPlainComponent(const QString& text)
{
    // The first character must be a letter or digit, which refuses "." and "-x". The pattern alone
    // would accept "a..b", hence the second test.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,127}$"));
    return plain.match(text).hasMatch() && !text.contains(QLatin1String(".."));
}

QString baseUrlOf(const Settings& settings)
{
    QString base = settings.value(urlSetting).trimmed();
    // The request path starts with its own slash, so all trailing ones are removed to avoid a
    // double slash in the address.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

ImageGenerationResult failure(ImageModelError::Kind kind, const QString& description, int status = 0)
{
    ImageGenerationResult result;
    ImageModelError e;
    e.kind = kind;
    e.description = description;
    e.statusCode = status;
    result.error = e;
    return result;
}

QJsonObject requestBody(const ImageGenerationRequest& r)
{
    QJsonObject o{{"prompt", r.prompt}, {"numberOfImages", r.numberOfImages}};
    if (!r.aspectRatio.isEmpty())
        o.insert("aspectRatio", r.aspectRatio);
    if (!r.negativePrompt.isEmpty())
        o.insert("negativePrompt", r.negativePrompt);
    if (!r.imageFormat.isEmpty())
        o.insert("imageFormat", r.imageFormat);
    // Asks whether a value is set, not whether it is true: an explicit false is sent, and only an
    // unset option leaves the choice to the service.
    if (r.addWatermark)
        o.insert("addWatermark", *r.addWatermark);
    if (!r.safetyFilterLevel.isEmpty())
        o.insert("safetyFilterLevel", r.safetyFilterLevel);
    if (!r.personFilterLevel.isEmpty())
        o.insert("personFilterLevel", r.personFilterLevel);
    return o;
}

// Checks run from the most specific failure to the most general. The HTTP status and the time-out
// are both picked out before the plain ok() test, which would otherwise report them as transport
// errors and lose the status code.
ImageGenerationResult interpret(const HttpResponse& response)
{
    if (response.error == HttpErrorKind::httpStatus)
        return failure(ImageModelError::Kind::unsuccessfulRequest,
                       QStringLiteral("The image model answered with status %1.").arg(response.statusCode),
                       response.statusCode);
    if (response.error == HttpErrorKind::timeout)
        return failure(ImageModelError::Kind::timedOut, "The image model did not answer in time.");
    if (!response.ok())
        return failure(ImageModelError::Kind::transport, response.errorText);

    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return failure(ImageModelError::Kind::badAnswer, "The image model sent an unreadable answer.");
    const QJsonObject answer = doc.object();

    ImageGenerationResult result;
    result.filteredReason = answer.value("filteredReason").toString();
    for (const QJsonValue& v : answer.value("images").toArray()) {
        const QJsonObject entry = v.toObject();
        GeneratedImage image;
        image.mimeType = entry.value("mimeType").toString();
        // Strict decoding gives no value at the first invalid character, where the lenient form
        // would skip it and return damaged bytes.
        const auto decoded = QByteArray::fromBase64Encoding(entry.value("bytesBase64Encoded").toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            image.data = *decoded;
        // Appended even when decoding failed, so the position in the list still matches the
        // position in the answer.
        result.images.append(image);
    }
    // One picture with data is enough for success. With two entries of which one is empty, the
    // result is ok and still carries any filtered reason; with both empty it is an error.
    const bool anyPicture = std::any_of(result.images.cbegin(), result.images.cend(),
                                        [](const GeneratedImage& image) { return !image.data.isEmpty(); });
    // A 200 without a single picture is a failure, whether or not it says why.
    if (!anyPicture && result.filteredReason.isEmpty())
        return failure(ImageModelError::Kind::badAnswer, "The image model answered without any picture.");
    if (!anyPicture) {
        ImageGenerationResult held = failure(ImageModelError::Kind::allFiltered,
                                             "Every image was held back: " + result.filteredReason);
        held.filteredReason = result.filteredReason;
        return held;
    }
    return result;
}

} // namespace

ImageModelClient::ImageModelClient(HttpClient& http, const Settings& settings) : http_(http), settings_(settings) {}

ImageModelClient::~ImageModelClient() = default;

// A base address with a query is refused because the request path is appended as text: after
// "?x=1" it would become part of the query instead of the path.
bool ImageModelClient::isConfigured() const
{
    const QString base = baseUrlOf(settings_);
    return !base.isEmpty() && HttpClient::isAllowedUrl(QUrl(base)) && QUrl(base).query().isEmpty();
}

RemoteTask ImageModelClient::generateImages(const ImageGenerationRequest& request, Completion completion)
{
    auto state = std::make_shared<RemoteTask::State>();
    // The completion runs at most once because the state is checked and marked before the call.
    // The closure is copied into both the answer handler and the deadline, and the copies share
    // that state.
    auto finish = [state, completion = std::move(completion)](const ImageGenerationResult& result) {
        if (state->isOver())
            return;
        state->finished = true;
        if (completion)
            completion(result);
    };

    if (!isConfigured() || !isPlainComponent(request.location) || !isPlainComponent(request.model)) {
        const ImageGenerationResult result =
            isConfigured() ? failure(ImageModelError::Kind::badAnswer, "The image model's name is not valid.")
                           : failure(ImageModelError::Kind::notConfigured, "The image model is not configured.");
        // Queued rather than called directly, so the caller holds the returned task, and can
        // cancel it, before the completion runs.
        Dispatch::main([finish, result] { finish(result); });
        return RemoteTask(state);
    }

    const QString base = baseUrlOf(settings_);
    HttpRequest r;
    r.url = QUrl(base + "/v1/locations/" + request.location + "/models/" + request.model + ":generateImages");
    r.method = "POST";
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    const QString token = settings_.value(tokenSetting);
    // isConfigured() also accepts plain http to other hosts; for those the request goes out
    // without the token, so it never crosses the network unencrypted.
    if (!token.isEmpty() && HttpClient::isSecureOrLoopback(QUrl(base)))
        r.headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + token.toUtf8()));
    r.body = QJsonDocument(requestBody(request)).toJson(QJsonDocument::Compact);
    r.maxBytes = maxAnswerBytes;
    r.sameOriginRedirectsOnly = true;
    // The deadline below ends the request; the client's own limits stay out of its way.
    const int limitMs = int(request.timeoutSeconds * 1000) + 60000;
    r.timeoutMs = limitMs;
    r.totalTimeoutMs = limitMs;

    state->http = http_.send(std::move(r), [finish](const HttpResponse& response) { finish(interpret(response)); });

    const double seconds = request.timeoutSeconds;
    // The timer is not withdrawn when an answer comes in; it finds the state over and returns. Its
    // closure keeps a copy of the completion, with whatever that captured, until then.
    Dispatch::mainAfter(seconds, [state, finish, seconds] {
        if (state->isOver())
            return;
        state->http.cancel();
        finish(failure(ImageModelError::Kind::timedOut,
                       QStringLiteral("The image model did not answer within %1 seconds.").arg(seconds)));
    });
    return RemoteTask(state);
}

ImageModelClient& Services::imageModel()
{
    if (!imageModel_)
        imageModel_ = std::make_shared<ImageModelClient>(http(), settings());
    return *imageModel_;
}

} // namespace platform
