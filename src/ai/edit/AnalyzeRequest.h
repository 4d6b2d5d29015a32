// One description of a picture through the "get_image_analyze" callable: the
// picture goes as a PNG data URL, the reply's "response" is the text.
//
// One request runs at a time: each `start` supersedes the one before, and
// `cancel` drops the one running; a reply of a superseded or cancelled
// request never reaches its completion. Main thread only; the completion
// runs later than `start`, at most once per request.
#pragma once

#include "platform/net/CallableClient.h"

#include <QImage>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AnalyzeRequest {
public:
    static constexpr const char* callableName = "get_image_analyze";

    enum class Outcome {
        described,   // `description` holds the text
        failed,      // the callable failed (its time-out included)
        notEncoded,  // the picture has no PNG form: nothing was sent
        unusable,    // the reply's "response" is no text
    };

    struct Result {
        Outcome outcome = Outcome::failed;
        QString description;
        std::optional<platform::CallableError> error;
    };

    using Completion = std::function<void(const Result& result)>;

    AnalyzeRequest();
    ~AnalyzeRequest();
    AnalyzeRequest(const AnalyzeRequest&) = delete;
    AnalyzeRequest& operator=(const AnalyzeRequest&) = delete;

    // The callable's dictionary, or nothing when the picture cannot be encoded.
    static std::optional<QJsonObject> requestData(const QImage& image);
    // The reply's "response" text, or nothing.
    static std::optional<QString> description(const QJsonValue& result);
    // The text as shown: a leading double quote dropped, then a trailing one.
    static QString withoutQuotes(const QString& text);

    void start(const QImage& image, Completion completion);
    void cancel();
    bool isRunning() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};
