/*
 * Runs one remix as a chain of asynchronous stages: start encodes the picture and calls the
 * service, handleReply takes the result's address out of the reply, and showDownloaded turns the
 * downloaded data into a result. The stages share one State, which the callbacks reach only
 * through a weak pointer together with their run's token. Results get to the caller through
 * finish, which does nothing once the token is no longer current. The static helpers for size,
 * prompt and reply keep no state.
 */
#include "ai/edit/RemixRequest.h"

#include "ai/edit/RequestTokens.h"
#include "ai/image/KestruneUser.h"
#include "ai/image/requests/PromptComposition.h"
#include "common/ImageHelpers.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/net/ImageDownload.h"
#include "settings/KestruneAnalytics.h"


struct RemixRequest::State : RequestTokenState<RemixRequest::Result> {};

namespace {

using State = RemixRequest::State;
using request_tokens::finish;
using request_tokens::isCurrent;

// Leaves the picture null and the error empty, so only the successful path has a picture to fill
// in.
RemixRequest::Result outcome(RemixRequest::Outcome kind)
{
    RemixRequest::Result result;
    result.outcome = kind;
    return result;
}

void showDownloaded(const std::weak_ptr<State>& weak, quint64 token, const platform::ImageDownloadResult& download)
{
    // The run may have been cancelled or superseded during the download; returning here also keeps
    // it out of the analytics.
    if (!isCurrent(weak, token))
        return;
    if (!download.hasData()) {
        platform::debugLog(QStringLiteral("remix download failed"));
        finish(weak, token, outcome(RemixRequest::Outcome::noData));
        return;
    }
    // Stands before the picture check, so data that does not decode is still counted, while an
    // empty download has already returned.
    KestruneAnalytics::shared().trackCreate(QString::fromLatin1(RemixRequest::analyticsModel));
    if (download.outcome != platform::ImageDownloadOutcome::picture) {
        finish(weak, token, outcome(RemixRequest::Outcome::noPicture));
        return;
    }
    RemixRequest::Result done = outcome(RemixRequest::Outcome::remixed);
    done.picture = download.image;
    finish(weak, token, done);
}

void handleReply(const std::weak_ptr<State>& weak, quint64 token, const platform::CallableResult& reply)
{
    // Past this check the reply belongs to the current run and the call succeeded, so only its
    // contents can still be wrong.
    if (request_tokens::endedByReply<RemixRequest>(weak, token, reply, QStringLiteral("remix")))
        return;
    const std::optional<QUrl> url = RemixRequest::outputUrl(reply.data);
    if (!url) {
        finish(weak, token, outcome(RemixRequest::Outcome::unparsable));
        return;
    }
    platform::ImageDownload::fetch(*url, [weak, token](const platform::ImageDownloadResult& download) {
        showDownloaded(weak, token, download);
    });
}

} // namespace

RemixRequest::RemixRequest() : state_(std::make_shared<State>()) {}

// Drops the lasting reference to the state: callbacks still under way then fail to lock their weak
// pointer, and the completion is not called.
RemixRequest::~RemixRequest() = default;

int RemixRequest::importAspect(const QSize& size)
{
    if (size.height() < size.width())
        return int(RENDER_ASPECT_RATIO::landscape);
    if (size.height() > size.width())
        return int(RENDER_ASPECT_RATIO::portrait);
    return int(RENDER_ASPECT_RATIO::square);
}

QSize RemixRequest::importSize(int aspect)
{
    switch (aspect) {
    case int(RENDER_ASPECT_RATIO::landscape):
        return QSize(1344, 768);
    case int(RENDER_ASPECT_RATIO::portrait):
        return QSize(768, 1344);
    default:
        return QSize(1024, 1024);
    }
}

QImage RemixRequest::importedPicture(const QImage& picture)
{
    if (picture.isNull())
        return QImage();
    // Example: 3000 × 2000 is landscape, so the target is 1344 × 768; filling it scales by 0.448
    // to 1344 × 896, and 64 rows are cropped at the top and at the bottom.
    return aspectFilled(picture, QSizeF(importSize(importAspect(picture.size()))));
}

QString RemixRequest::sentPrompt(const QString& prompt, const QString& styleKeys)
{
    return composePrompt(prompt, styleKeys).sent;
}

std::optional<QString> RemixRequest::jpegDataUrl(const QImage& image)
{
    return imageDataUrl(image, "JPG", RemixRequest::dataUrlPrefix, 100);
}

std::optional<QJsonObject> RemixRequest::requestData(const QImage& image, const QString& prompt,
                                                     const QString& styleKeys, int aspect)
{
    const std::optional<QString> url = jpegDataUrl(image);
    if (!url)
        return std::nullopt;
    return QJsonObject{
        {QStringLiteral("prompt"), sentPrompt(prompt, styleKeys)},
        {QStringLiteral("image"), *url},
        {QStringLiteral("aspectRatio"), aspectRatioText(aspect)},
    };
}

std::optional<QUrl> RemixRequest::outputUrl(const QJsonValue& result)
{
    const QJsonValue response = result.toObject().value(QStringLiteral("response"));
    const QJsonValue output = response.toObject().value(QStringLiteral("output"));
    // A missing key or a value of the wrong type becomes an empty object or an undefined value in
    // the lookups above, so this one test covers each broken level.
    if (!response.isObject() || !output.isString())
        return std::nullopt;
    const QString text = output.toString();
    const QUrl url(text, QUrl::StrictMode);
    // Text such as "pictures/1.jpg" parses as a valid URL but has no scheme to download from,
    // hence the test for relative addresses.
    if (text.isEmpty() || !url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

void RemixRequest::start(const QImage& image, const QString& prompt, const QString& styleKeys, int aspect,
                         Completion completion)
{
    // Tokens begin at 1, which leaves 0 to mean that nothing runs. If run 1 is replaced by run 2,
    // a late callback of run 1 compares 1 with 2 and stops.
    const quint64 token = ++state_->issued;
    state_->current = token;
    state_->completion = std::move(completion);
    const std::weak_ptr<State> weak = state_;

    const std::optional<QJsonObject> data = requestData(image, prompt, styleKeys, aspect);
    if (!data) {
        platform::debugLog(QStringLiteral("remix: the picture could not be encoded"));
        // Posted instead of called, so the caller's code after start runs before the completion.
        // Until then the run counts as running and can be cancelled.
        platform::Dispatch::main([weak, token] { finish(weak, token, outcome(Outcome::notSent)); });
        return;
    }
    platform::Services::current().callables().call(
        QString::fromLatin1(callableName), *data,
        [weak, token](const platform::CallableResult& reply) { handleReply(weak, token, reply); });
}

void RemixRequest::cancel()
{
    // The issued counter is left alone: resetting it would let a new run reuse the token of an old
    // one whose callbacks are still pending.
    state_->current = 0;
    state_->completion = {};
}

bool RemixRequest::isRunning() const { return state_->current != 0; }
