// One picture edit through an image edit callable, from the picture and
// prompt sent to the downloaded result: "get_image_edit_openai" for the
// Replace and Portrait screens, "edit_image_flux" for Expand.
//
// The picture goes as a PNG data URL (its transparent parts are the ones the
// service paints), the prompt without its comment lines and blocks. The
// reply's "response" holds the address of the result (the first "url" of an
// array of dictionaries, or the text under "output"); it is downloaded and
// decoded.
//
// One request runs at a time: each `start` supersedes the one before, and
// `cancel` drops the one running. A reply of a superseded or cancelled
// request is dropped wherever it arrives (callable or download), so it never
// shows a result or an alert, nor ends the busy state of a newer request.
// Main thread only; the completion runs later than `start`, at most once.
#pragma once

#include "platform/net/CallableClient.h"

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class ImageEditRequest {
public:
    static constexpr const char* dataUrlPrefix = "data:image/png;base64,";

    // What differs between the edit callables.
    struct Service {
        enum class Reply {
            urlList, // "response": [{"url": …}, …]
            output,  // "response": {"output": …}
        };
        QString callableName;
        // The request key of the picture.
        QString imageKey;
        Reply reply = Reply::urlList;
        // The "create" analytics event's model.
        QString analyticsModel;
        // The event goes once the result's data arrived (else once the reply
        // named an address).
        bool trackOnData = false;
    };
    static Service replaceService();
    static Service expandService();

    enum class Outcome {
        edited,       // `picture` holds the result
        failed,       // the callable failed (its time-out included)
        notEncoded,   // the picture has no PNG form: nothing was sent
        unusable,     // the reply's result is no dictionary
        unparsable,   // the reply holds no usable address of a picture
        noData,       // the download brought nothing
        noPicture,    // the downloaded data is no picture
    };

    struct Result {
        Outcome outcome = Outcome::failed;
        QImage picture;
        std::optional<platform::CallableError> error;
    };

    using Completion = std::function<void(const Result& result)>;

    explicit ImageEditRequest(Service service = replaceService());
    ~ImageEditRequest();
    ImageEditRequest(const ImageEditRequest&) = delete;
    ImageEditRequest& operator=(const ImageEditRequest&) = delete;

    // "data:image/png;base64,<PNG>", or nothing when the picture has no PNG form.
    static std::optional<QString> pngDataUrl(const QImage& image);
    const Service& service() const { return service_; }
    // The callable's dictionary ("prompt" without comments, and the picture),
    // or nothing when the picture cannot be encoded.
    std::optional<QJsonObject> requestData(const QImage& image, const QString& prompt) const;
    // The result's address in the reply's "result" of `service`, or nothing.
    static std::optional<QUrl> resultUrl(const Service& service, const QJsonValue& result);

    // Sends picture and prompt; supersedes any request still running. A
    // picture that cannot be encoded is not sent: the completion gets
    // `notEncoded` on a later turn of the main queue.
    void start(const QImage& image, const QString& prompt, Completion completion);
    // Drops the running request; the call itself runs on at the service.
    void cancel();
    bool isRunning() const;

    struct State;

private:
    Service service_;
    std::shared_ptr<State> state_;
};
