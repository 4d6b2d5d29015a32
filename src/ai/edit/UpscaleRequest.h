// One upscale of a picture through the "clarity_upscaler" callable, from the
// picture sent to the doubled result saved in the photo library.
//
// The picture goes as a JPEG data URL (quality 100) with the creativity and
// the resemblance as 32-bit floats. The reply's "response"."output" is an
// array whose first string is the address of the upscaled picture; it is
// downloaded, doubled with a Lanczos resampling off the main thread, and
// the doubled picture is added to the photo library with the plain save
// (every result, whatever the settings say).
//
// One request runs at a time: each `start` supersedes the one before, and
// `cancel` drops the one running. A reply of a superseded or cancelled
// request is dropped wherever it arrives (callable, download or doubling)
// and never reaches the completion, so it can never end the busy state of,
// or show a result for, a newer request. Main thread only; the completion
// runs on the main thread, later than `start`, at most once per request.
#pragma once

#include "platform/net/CallableClient.h"

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class UpscaleRequest {
public:
    static constexpr const char* callableName = "clarity_upscaler";
    static constexpr const char* dataUrlPrefix = "data:image/jpg;base64,";
    static constexpr float minCreativity = 0.2f;
    static constexpr float maxCreativity = 0.9f;
    static constexpr float defaultCreativity = 0.3f;
    static constexpr float defaultResemblance = 0.6f;
    static constexpr double scale = 2.0;

    enum class Outcome {
        upscaled,     // `picture` holds the doubled picture, already handed to the photo library
        failed,       // the callable failed (its time-out included), or the picture could not be encoded
        unparsable,   // the reply holds no usable address of a picture
        noData,       // the download brought nothing
        noPicture,    // the downloaded data is no picture, or it could not be doubled
    };

    struct Result {
        Outcome outcome = Outcome::failed;
        QImage picture;
        // The callable's failure; none for a picture that could not be encoded.
        std::optional<platform::CallableError> error;
    };

    using Completion = std::function<void(const Result& result)>;

    UpscaleRequest();
    ~UpscaleRequest();
    UpscaleRequest(const UpscaleRequest&) = delete;
    UpscaleRequest& operator=(const UpscaleRequest&) = delete;

    // The slider's value limited to what the service takes.
    static float clampedCreativity(float value);
    // "data:image/jpg;base64,<JPEG>", or nothing when the picture cannot be
    // encoded (a null picture, one too large for JPEG).
    static std::optional<QString> jpegDataUrl(const QImage& image);
    // The callable's dictionary, or nothing when the picture cannot be encoded.
    static std::optional<QJsonObject> requestData(const QImage& image, float creativity, float resemblance);
    // The address of the upscaled picture in a reply's "result", or nothing.
    static std::optional<QUrl> outputUrl(const QJsonValue& result);

    // Sends the picture; supersedes any request still running. A picture
    // that cannot be encoded is not sent: the completion gets `failed`
    // without an error on a later turn of the main queue.
    void start(const QImage& image, float creativity, float resemblance, Completion completion);
    // Drops the running request: nothing of it reaches its completion. The
    // call itself keeps running on the service.
    void cancel();
    // True from `start` until the completion ran or the request was cancelled.
    bool isRunning() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};
