/*
 * Runs one upscale in stages that hop between threads: start sends the encoded picture,
 * handleReply finds the address, and showDownloaded has the downloaded picture doubled on a
 * background queue before returning to the main one to save and deliver it. A shared State holds
 * the current token and the completion, and the stages on the main thread check that token before
 * they act. The picture is saved before the completion hears of it.
 */
#include "ai/edit/UpscaleRequest.h"

#include "ai/edit/RequestTokens.h"
#include "common/ImageHelpers.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/net/ImageDownload.h"
#include "platform/photos/PhotoLibrary.h"
#include "settings/KestruneAnalytics.h"

#include <QJsonArray>

#include <algorithm>

struct UpscaleRequest::State : RequestTokenState<UpscaleRequest::Result> {};

namespace {

using State = UpscaleRequest::State;
using request_tokens::finish;
using request_tokens::isCurrent;

UpscaleRequest::Result outcome(UpscaleRequest::Outcome kind)
{
    UpscaleRequest::Result result;
    result.outcome = kind;
    return result;
}

// The doubled picture, or a null image when the resampling did not double it.
QImage doubled(const QImage& picture)
{
    const QImage out = lanczosScaled(picture, UpscaleRequest::scale);
    const QSize wanted(qRound(picture.width() * UpscaleRequest::scale), qRound(picture.height() * UpscaleRequest::scale));
    // Comparing sizes also catches a null image from the resampling: 1023 × 767 must come back as
    // exactly 2046 × 1534, otherwise the caller gets a null image to test for.
    return out.size() == wanted ? out : QImage();
}

void showDownloaded(const std::weak_ptr<State>& weak, quint64 token, const platform::ImageDownloadResult& download)
{
    if (!isCurrent(weak, token))
        return;
    if (!download.hasData()) {
        platform::debugLog(QStringLiteral("upscale download failed"));
        finish(weak, token, outcome(UpscaleRequest::Outcome::noData));
        return;
    }
    // Counted as soon as data arrived, so a run that later ends as noPicture is included.
    KestruneAnalytics::shared().trackUpscale();
    if (download.outcome != platform::ImageDownloadOutcome::picture) {
        finish(weak, token, outcome(UpscaleRequest::Outcome::noPicture));
        return;
    }
    // A doubled 1024-point result is some sixteen megapixels: too slow for the main thread.
    platform::Dispatch::global([weak, token, picture = download.image] {
        // Works on its own captured image and leaves the State alone, since the token and the
        // completion belong to the main thread.
        QImage result = doubled(picture);
        platform::Dispatch::main([weak, token, result = std::move(result)] {
            // Checked again because the run can be cancelled or replaced while the doubling is
            // under way. It has to come before the save, or a dropped run would still add its
            // picture to the library.
            if (!isCurrent(weak, token))
                return;
            if (result.isNull()) {
                finish(weak, token, outcome(UpscaleRequest::Outcome::noPicture));
                return;
            }
            platform::PhotoLibrary::shared().saveImageToAlbum(result);
            UpscaleRequest::Result done = outcome(UpscaleRequest::Outcome::upscaled);
            done.picture = result;
            finish(weak, token, done);
        });
    });
}

void handleReply(const std::weak_ptr<State>& weak, quint64 token, const platform::CallableResult& reply)
{
    // True means that the reply was stale or the call failed, and the run has already been dealt
    // with.
    if (request_tokens::endedByReply<UpscaleRequest>(weak, token, reply, QStringLiteral("upscale")))
        return;
    const std::optional<QUrl> url = UpscaleRequest::outputUrl(reply.data);
    if (!url) {
        finish(weak, token, outcome(UpscaleRequest::Outcome::unparsable));
        return;
    }
    platform::ImageDownload::fetch(*url, [weak, token](const platform::ImageDownloadResult& download) {
        showDownloaded(weak, token, download);
    });
}

} // namespace

UpscaleRequest::UpscaleRequest() : state_(std::make_shared<State>()) {}

UpscaleRequest::~UpscaleRequest() = default;

float UpscaleRequest::clampedCreativity(float value)
{
    // For example 0.05 becomes 0.2 and 0.95 becomes 0.9, while 0.5 passes unchanged.
    return std::clamp(value, minCreativity, maxCreativity);
}

std::optional<QString> UpscaleRequest::jpegDataUrl(const QImage& image)
{
    return imageDataUrl(image, "JPG", UpscaleRequest::dataUrlPrefix, 100);
}

// Takes both numbers as they are; limiting the creativity is left to the caller, through
// clampedCreativity.
std::optional<QJsonObject> UpscaleRequest::requestData(const QImage& image, float creativity, float resemblance)
{
    const std::optional<QString> url = jpegDataUrl(image);
    if (!url)
        return std::nullopt;
    // JSON numbers are doubles, so the floats are widened and keep their rounding: 0.3f goes out
    // as about 0.3000000119.
    return QJsonObject{
        {QStringLiteral("image"), *url},
        {QStringLiteral("creativity"), double(creativity)},
        {QStringLiteral("resemblance"), double(resemblance)},
    };
}

std::optional<QUrl> UpscaleRequest::outputUrl(const QJsonValue& result)
{
    const QJsonValue response = result.toObject().value(QStringLiteral("response"));
    const QJsonValue output = response.toObject().value(QStringLiteral("output"));
    if (!response.isObject() || !output.isArray())
        return std::nullopt;
    const QJsonArray list = output.toArray();
    // The emptiness test must come first, because first() may not be called on an empty array.
    // Entries after the first are ignored.
    if (list.isEmpty() || !list.first().isString())
        return std::nullopt;
    const QString text = list.first().toString();
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    return url;
}

void UpscaleRequest::start(const QImage& image, float creativity, float resemblance, Completion completion)
{
    // A fresh token makes the callbacks of earlier runs stale at once, and replacing the
    // completion below drops the earlier one uncalled.
    const quint64 token = ++state_->issued;
    state_->current = token;
    state_->completion = std::move(completion);
    const std::weak_ptr<State> weak = state_;

    const std::optional<QJsonObject> data = requestData(image, creativity, resemblance);
    if (!data) {
        platform::debugLog(QStringLiteral("upscale: the picture could not be encoded"));
        // Goes through the main queue so that the completion cannot run inside start; a cancel
        // made before that turn still suppresses it.
        platform::Dispatch::main([weak, token] { finish(weak, token, outcome(Outcome::failed)); });
        return;
    }
    platform::Services::current().callables().call(
        QString::fromLatin1(callableName), *data,
        [weak, token](const platform::CallableResult& reply) { handleReply(weak, token, reply); });
}

void UpscaleRequest::cancel()
{
    // A doubling already under way runs to its end, but its token no longer matches 0, so the
    // picture is neither saved nor delivered.
    state_->current = 0;
    state_->completion = {};
}

bool UpscaleRequest::isRunning() const { return state_->current != 0; }
