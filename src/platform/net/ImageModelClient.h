// The client of the hosted generative image model: one request per
// generation, whose answer carries the pictures themselves.
//
// Protocol (JSON over HTTP, see the README):
//   POST <image_model_url>/v1/locations/<location>/models/<model>:generateImages
//   {"prompt", "numberOfImages", "aspectRatio", "negativePrompt",
//    "imageFormat", "addWatermark", "safetyFilterLevel", "personFilterLevel"}
//   (settings left unset are not sent)
//   answer {"images":[{"mimeType","bytesBase64Encoded"}], "filteredReason"}
//
// Deployment settings: "image_model_url", and optionally
// "image_model_token", sent as "Authorization: Bearer <token>" to that host
// only, over https or to this machine, never after a redirect elsewhere.
//
// The answer's pictures come back as bytes, in order, undecoded; entries
// whose data is not Base64 come back empty. Failures: an error answer, an
// answer without pictures that gives a filtered reason (all held back),
// the end of the time-out, a transport failure, an unreadable answer.
// Completions run on the main thread, once, unless the task is cancelled.
#pragma once

#include "platform/net/RemoteTask.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class HttpClient;
class Settings;

struct ImageGenerationRequest {
    QString location;          // "us-central1"
    QString model;             // "imagen-3.0-generate-002"
    QString prompt;
    int numberOfImages = 1;
    QString aspectRatio;       // "16:9", "9:16", "1:1", "4:3", "3:4"; empty: the model's default
    QString negativePrompt;    // empty: not sent
    QString imageFormat;       // a MIME type; empty: the model's default
    std::optional<bool> addWatermark;
    QString safetyFilterLevel; // "block_only_high", ...; empty: not sent
    QString personFilterLevel; // "allow_adult", ...; empty: not sent
    double timeoutSeconds = 180.0;
};

struct GeneratedImage {
    QString mimeType;
    QByteArray data;  // empty when the answer's data was not Base64
};

struct ImageModelError {
    enum class Kind {
        notConfigured,
        allFiltered,          // no picture, and the filtered reason says why
        unsuccessfulRequest,  // an HTTP error answer
        timedOut,
        transport,
        badAnswer,
    };
    Kind kind = Kind::badAnswer;
    int statusCode = 0;
    QString description;

    QString localizedDescription() const { return description; }
};

struct ImageGenerationResult {
    QList<GeneratedImage> images;
    QString filteredReason;  // why some pictures were held back; may come with pictures
    std::optional<ImageModelError> error;

    bool ok() const { return !error.has_value(); }
};

class ImageModelClient {
public:
    using Completion = std::function<void(const ImageGenerationResult& result)>;

    static constexpr qint64 maxAnswerBytes = 64LL * 1024 * 1024;

    ImageModelClient(HttpClient& http, const Settings& settings);
    ~ImageModelClient();
    ImageModelClient(const ImageModelClient&) = delete;
    ImageModelClient& operator=(const ImageModelClient&) = delete;

    RemoteTask generateImages(const ImageGenerationRequest& request, Completion completion);

    bool isConfigured() const;

private:
    HttpClient& http_;
    const Settings& settings_;
};

} // namespace platform
