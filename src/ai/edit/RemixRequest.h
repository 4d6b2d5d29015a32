// One remix of a picture through the "create_image_flux_kontext" callable,
// from the picture sent to the decoded result.
//
// The picture goes as a JPEG data URL (quality 100) with the prompt and the
// aspect ratio text. The prompt is the typed text with its comments blanked,
// then " :: " and the style's instruction when it has one. The reply's
// "response"."output" is the address of the result; it is downloaded and
// decoded, and the analytics event "create" with "remix_flux_kontext" is
// sent once data arrived.
//
// A picture is also redrawn here before it is kept: an import chooses the
// aspect from its orientation and fills that aspect's fixed size.
//
// One request runs at a time: each `start` supersedes the one before, and
// `cancel` drops the one running. A reply of a superseded or cancelled
// request is dropped wherever it arrives (callable or download): it is not
// downloaded, counted or shown, and never reaches the completion. Main
// thread only; the completion runs on the main thread, later than `start`,
// at most once per request.
#pragma once

#include "platform/net/CallableClient.h"

#include <QImage>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class RemixRequest {
public:
    static constexpr const char* callableName = "create_image_flux_kontext";
    static constexpr const char* dataUrlPrefix = "data:image/jpg;base64,";
    static constexpr const char* analyticsModel = "remix_flux_kontext";

    enum class Outcome {
        remixed,     // `picture` holds the decoded result
        failed,      // the callable failed (its time-out included)
        notSent,     // the picture could not be encoded, so nothing was sent
        unparsable,  // the reply holds no usable address of a picture
        noData,      // the download brought nothing
        noPicture,   // the downloaded data is no picture
    };

    struct Result {
        Outcome outcome = Outcome::failed;
        QImage picture;
        std::optional<platform::CallableError> error;
    };

    using Completion = std::function<void(const Result& result)>;

    RemixRequest();
    ~RemixRequest();
    RemixRequest(const RemixRequest&) = delete;
    RemixRequest& operator=(const RemixRequest&) = delete;

    // The aspect (RENDER_ASPECT_RATIO raw value) an imported picture of that
    // size takes: square, landscape when wider than tall, portrait when taller.
    static int importAspect(const QSize& size);
    // The size a picture of that aspect is redrawn to: 1024 × 1024 square,
    // 1344 × 768 landscape, 768 × 1344 portrait.
    static QSize importSize(int aspect);
    // The picture as an import keeps it: exactly the size of its aspect,
    // scaled to fill it, centred and cropped. Null for a null picture.
    static QImage importedPicture(const QImage& picture);

    // The "prompt" sent for a typed prompt and the style's instruction text.
    static QString sentPrompt(const QString& prompt, const QString& styleKeys);
    // "data:image/jpg;base64,<JPEG>", or nothing when the picture cannot be encoded.
    static std::optional<QString> jpegDataUrl(const QImage& image);
    // The callable's dictionary, or nothing when the picture cannot be encoded.
    static std::optional<QJsonObject> requestData(const QImage& image, const QString& prompt,
                                                  const QString& styleKeys, int aspect);
    // The address in a reply's "result" ("response"."output" as a string), or nothing.
    static std::optional<QUrl> outputUrl(const QJsonValue& result);

    // Sends the picture; supersedes any request still running. A picture that
    // cannot be encoded is not sent: the completion gets `notSent` on a later
    // turn of the main queue.
    void start(const QImage& image, const QString& prompt, const QString& styleKeys, int aspect,
               Completion completion);
    // Drops the running request: nothing of it reaches its completion. The
    // call itself keeps running on the service.
    void cancel();
    // True from `start` until the completion ran or the request was cancelled.
    bool isRunning() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};
