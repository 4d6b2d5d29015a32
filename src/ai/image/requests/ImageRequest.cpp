/*
 * Gives the requests their common way of reaching the screen. Each call to the delegate is first
 * checked against the generator's token, and asynchronous steps repeat that check when they come
 * back. A download leads through showResult to finish, or to fail, which itself goes through
 * finish before the alert.
 */
#include "ai/image/requests/ImageRequest.h"

#include "ai/image/requests/ImageGenerator.h"
#include "ai/image/requests/ImageRequestDelegate.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/net/ImageDownload.h"
#include "settings/KestruneAnalytics.h"

ImageRequest::ImageRequest(ImageGenerator& generator, quint64 token, ImageRequestInput input)
    : input_(std::move(input)), generator_(&generator), token_(token)
{
}

ImageRequest::~ImageRequest() = default;

bool ImageRequest::isCurrent() const
{
    // The null test must come first: after detach the generator may no longer exist.
    return generator_ != nullptr && generator_->isCurrent(token_);
}

void ImageRequest::finish()
{
    if (!isCurrent())
        return;
    // Set before the delegate is told, so isRunning already answers false if the screen asks from
    // within finishGeneration. Nothing stops a second call: while the request is current, it
    // clears the job and tells the delegate again.
    ended_ = true;
    ImageGenerator::clearStoredJob();
    generator_->delegate().finishGeneration();
}

void ImageRequest::fail(const QString& message)
{
    if (!isCurrent())
        return;
    // Taken before finish, because the delegate may retire this request from finishGeneration, and
    // generator_ would then be null.
    ImageRequestDelegate& delegate = generator_->delegate();
    finish();
    delegate.presentError(message);
}

void ImageRequest::showResult(const QImage& image)
{
    if (isCurrent())
        generator_->delegate().showResult(image);
}

void ImageRequest::promptComposed(const QString& composed)
{
    if (isCurrent())
        generator_->delegate().promptComposed(composed);
}

void ImageRequest::downloadAndHandOver(const QUrl& url, const QString& analyticsModel,
                                       std::function<void()> afterHandOver)
{
    std::weak_ptr<ImageRequest> weak = weak_from_this();
    platform::ImageDownload::fetch(url, [weak, analyticsModel, afterHandOver](const platform::ImageDownloadResult& r) {
        std::shared_ptr<ImageRequest> self = acting<ImageRequest>(weak);
        if (!self)
            return;
        // Having data and having a picture are separate cases. Data that does not decode is still
        // counted as a create and ends the request without showResult.
        if (!r.hasData()) {
            self->fail(QString::fromLatin1(downloadFailedMessage));
            return;
        }
        KestruneAnalytics::shared().trackCreate(analyticsModel);
        if (r.outcome == platform::ImageDownloadOutcome::picture)
            self->showResult(r.image);
        self->finish();
        // Runs without a second check, though finish may have let the screen replace this request.
        // A callback that touches the request must hold it weakly itself.
        if (afterHandOver)
            afterHandOver();
    });
}

void ImageRequest::afterPollInterval(std::function<void(ImageRequest& request)> step)
{
    std::weak_ptr<ImageRequest> weak = weak_from_this();
    platform::Dispatch::mainAfter(ImageGenerator::pollIntervalSeconds, [weak, step] {
        // The check is made after the wait, so a cancel during the two seconds stops the chain of
        // polls here.
        if (std::shared_ptr<ImageRequest> self = acting<ImageRequest>(weak))
            step(*self);
    });
}
