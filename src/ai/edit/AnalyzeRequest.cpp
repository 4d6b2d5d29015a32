/*
 * Asks a callable to describe a picture and turns its reply into one Result. start numbers the
 * request in the shared state and sends the encoded picture; the reply is checked for failure,
 * then for its text, and each path ends in finish. The callbacks carry just a weak pointer and the
 * token, so a late reply keeps nothing alive and can be told from the current request.
 */
#include "ai/edit/AnalyzeRequest.h"

#include "ai/edit/RequestTokens.h"
#include "ai/edit/ImageEditRequest.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"

struct AnalyzeRequest::State : RequestTokenState<AnalyzeRequest::Result> {};

namespace {

using State = AnalyzeRequest::State;
using request_tokens::finish;
using request_tokens::isCurrent;
using Outcome = AnalyzeRequest::Outcome;

AnalyzeRequest::Result outcome(Outcome kind)
{
    AnalyzeRequest::Result result;
    result.outcome = kind;
    return result;
}

} // namespace

AnalyzeRequest::AnalyzeRequest() : state_(std::make_shared<State>()) {}

// Dropping state_ expires the weak pointers, so a reply that arrives afterwards finds no state to
// act on.
AnalyzeRequest::~AnalyzeRequest() = default;

std::optional<QJsonObject> AnalyzeRequest::requestData(const QImage& image)
{
    const std::optional<QString> url = ImageEditRequest::pngDataUrl(image);
    if (!url)
        return std::nullopt;
    return QJsonObject{{QStringLiteral("image_url"), *url}};
}

std::optional<QString> AnalyzeRequest::description(const QJsonValue& result)
{
    // toObject gives an empty object for any other kind of value, so a malformed reply and a
    // missing key both end at the isString check.
    const QJsonValue response = result.toObject().value(QStringLiteral("response"));
    if (!response.isString())
        return std::nullopt;
    return response.toString();
}

QString AnalyzeRequest::withoutQuotes(const QString& text)
{
    QString shown = text;
    // At most one quote goes from each end. A text that is a lone quote is empty after the first
    // step, so the second finds nothing to remove.
    if (shown.startsWith(u'"'))
        shown.remove(0, 1);
    if (shown.endsWith(u'"'))
        shown.chop(1);
    return shown;
}

void AnalyzeRequest::start(const QImage& image, Completion completion)
{
    // cancel leaves issued alone, so a restarted request never reuses the token of a cancelled
    // one.
    const quint64 token = ++state_->issued;
    state_->current = token;
    state_->completion = std::move(completion);
    const std::weak_ptr<State> weak = state_;

    const std::optional<QJsonObject> data = requestData(image);
    if (!data) {
        platform::debugLog(QStringLiteral("analyze: the picture could not be encoded"));
        // Posted instead of called, so the completion cannot run inside start.
        platform::Dispatch::main([weak, token] { finish(weak, token, outcome(Outcome::notEncoded)); });
        return;
    }
    platform::Services::current().callables().call(
        QString::fromLatin1(callableName), *data, [weak, token](const platform::CallableResult& reply) {
            if (!reply.ok()) {
                AnalyzeRequest::Result failed = outcome(Outcome::failed);
                failed.error = reply.error;
                finish(weak, token, failed);
                return;
            }
            const std::optional<QString> text = AnalyzeRequest::description(reply.data);
            if (!text) {
                finish(weak, token, outcome(Outcome::unusable));
                return;
            }
            AnalyzeRequest::Result done = outcome(Outcome::described);
            done.description = *text;
            finish(weak, token, done);
        });
}

void AnalyzeRequest::cancel()
{
    state_->current = 0;
    state_->completion = {};
}

bool AnalyzeRequest::isRunning() const { return state_->current != 0; }
