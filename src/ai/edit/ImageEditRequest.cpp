/*
 * Runs a picture edit in two asynchronous steps: the callable's reply yields an address, and the
 * download from it yields the picture. Both steps share a State through a weak pointer and a
 * token, so replies for a superseded, cancelled or destroyed request can be recognised. Service
 * carries what differs between callables: the request key, the shape of the reply and the moment
 * of the analytics event. Failures leave the path early through finish with their own Outcome.
 */
#include "ai/edit/ImageEditRequest.h"

#include "ai/edit/RequestTokens.h"
#include "common/StringHelpers.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/net/ImageDownload.h"
#include "settings/KestruneAnalytics.h"

#include <QJsonArray>

// The callbacks reach the State and not the request object, so the service settings they need are
// copied here.
struct ImageEditRequest::State : RequestTokenState<ImageEditRequest::Result> {
    Service service;
};

namespace {

using State = ImageEditRequest::State;
using request_tokens::finish;
using request_tokens::isCurrent;
using Outcome = ImageEditRequest::Outcome;

ImageEditRequest::Result outcome(Outcome kind)
{
    ImageEditRequest::Result result;
    result.outcome = kind;
    return result;
}

void track(const std::weak_ptr<State>& weak)
{
    if (const std::shared_ptr<State> state = weak.lock())
        KestruneAnalytics::shared().trackCreate(state->service.analyticsModel);
}

bool tracksOnData(const std::weak_ptr<State>& weak)
{
    const std::shared_ptr<State> state = weak.lock();
    return state && state->service.trackOnData;
}

void handleDownload(const std::weak_ptr<State>& weak, quint64 token, const platform::ImageDownloadResult& download)
{
    // Checked before the tracking below, as finish comes too late to keep a stale download from
    // sending an event.
    if (!isCurrent(weak, token))
        return;
    if (!download.hasData()) {
        finish(weak, token, outcome(Outcome::noData));
        return;
    }
    // Data that arrived counts here even if it then turns out to be no picture; an empty download
    // has already left above.
    if (tracksOnData(weak))
        track(weak);
    if (download.outcome != platform::ImageDownloadOutcome::picture || download.image.isNull()) {
        finish(weak, token, outcome(Outcome::noPicture));
        return;
    }
    ImageEditRequest::Result done = outcome(Outcome::edited);
    done.picture = download.image;
    finish(weak, token, done);
}

void handleReply(const std::weak_ptr<State>& weak, quint64 token, const platform::CallableResult& reply)
{
    // True means the reply is already dealt with, so nothing more may be done for this token.
    if (request_tokens::endedByReply<ImageEditRequest>(weak, token, reply, QStringLiteral("image edit")))
        return;
    if (!reply.data.isObject()) {
        finish(weak, token, outcome(Outcome::unusable));
        return;
    }
    const std::shared_ptr<State> state = weak.lock();
    const std::optional<QUrl> url = ImageEditRequest::resultUrl(state->service, reply.data);
    if (!url) {
        finish(weak, token, outcome(Outcome::unparsable));
        return;
    }
    // The counterpart of the check in handleDownload: trackOnData picks one of the two places, so
    // a request is tracked at most once.
    if (!tracksOnData(weak))
        track(weak);
    platform::ImageDownload::fetch(*url, [weak, token](const platform::ImageDownloadResult& download) {
        handleDownload(weak, token, download);
    });
}

} // namespace

ImageEditRequest::Service ImageEditRequest::replaceService()
{
    // The values follow the field order of Service: callable, picture key, reply shape, analytics
    // model, trackOnData. Reordering the fields there would silently change their meaning here.
    return {QStringLiteral("get_image_edit_openai"), QStringLiteral("image_url"), Service::Reply::urlList,
            QStringLiteral("dalle"), false};
}

ImageEditRequest::Service ImageEditRequest::expandService()
{
    return {QStringLiteral("edit_image_flux"), QStringLiteral("image"), Service::Reply::output,
            QStringLiteral("flux_fill"), true};
}

ImageEditRequest::ImageEditRequest(Service service)
    : service_(std::move(service)), state_(std::make_shared<State>())
{
    state_->service = service_;
}

ImageEditRequest::~ImageEditRequest() = default;

std::optional<QString> ImageEditRequest::pngDataUrl(const QImage& image)
{
    return imageDataUrl(image, "PNG", ImageEditRequest::dataUrlPrefix);
}

std::optional<QJsonObject> ImageEditRequest::requestData(const QImage& image, const QString& prompt) const
{
    const std::optional<QString> url = pngDataUrl(image);
    if (!url)
        return std::nullopt;
    return QJsonObject{
        {QStringLiteral("prompt"), stripPromptComments(prompt)},
        {service_.imageKey, *url},
    };
}

std::optional<QUrl> ImageEditRequest::resultUrl(const Service& service, const QJsonValue& result)
{
    const QJsonValue response = result.toObject().value(QStringLiteral("response"));
    QJsonValue address;
    if (service.reply == Service::Reply::output) {
        // If response is no object, toObject gives an empty one, and the missing address is caught
        // by the isString check below.
        address = response.toObject().value(QStringLiteral("output"));
    } else {
        const QJsonArray list = response.toArray();
        // Only the first entry is looked at. For [{"url": A}, {"url": B}] the result is A; an
        // empty list or a first entry that is no object gives nothing.
        if (!response.isArray() || list.isEmpty() || !list.first().isObject())
            return std::nullopt;
        address = list.first().toObject().value(QStringLiteral("url"));
    }
    if (!address.isString())
        return std::nullopt;
    const QString text = address.toString();
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    return url;
}

void ImageEditRequest::start(const QImage& image, const QString& prompt, Completion completion)
{
    // A new token makes the one before it stale, and replacing the completion below drops the
    // older caller's callback.
    const quint64 token = ++state_->issued;
    state_->current = token;
    state_->completion = std::move(completion);
    const std::weak_ptr<State> weak = state_;

    const std::optional<QJsonObject> data = requestData(image, prompt);
    if (!data) {
        platform::debugLog(QStringLiteral("image edit: the picture could not be encoded"));
        // Deferred to the main queue, so callers see the same order as with a real reply: start
        // returns first.
        platform::Dispatch::main([weak, token] { finish(weak, token, outcome(Outcome::notEncoded)); });
        return;
    }
    platform::Services::current().callables().call(
        service_.callableName, *data,
        [weak, token](const platform::CallableResult& reply) { handleReply(weak, token, reply); });
}

void ImageEditRequest::cancel()
{
    // Zero is the idle mark that isRunning tests. Clearing the completion also releases whatever
    // it captured.
    state_->current = 0;
    state_->completion = {};
}

bool ImageEditRequest::isRunning() const { return state_->current != 0; }
