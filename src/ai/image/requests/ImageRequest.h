// One create or resume of the prompt-to-image screen: the common part of the
// five image requests. A request is held by its generator while it is the
// current one; every completion it hands to a client holds it weakly and
// runs only while it is still held and its token is still current.
#pragma once

#include "ai/image/requests/ImageRequestInput.h"

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <functional>
#include <memory>

class ImageGenerator;
class QImage;

class ImageRequest : public std::enable_shared_from_this<ImageRequest> {
public:
    ImageRequest(ImageGenerator& generator, quint64 token, ImageRequestInput input);
    virtual ~ImageRequest();
    ImageRequest(const ImageRequest&) = delete;
    ImageRequest& operator=(const ImageRequest&) = delete;

    virtual void start() = 0;

    quint64 token() const { return token_; }
    // True once the request ended the busy state.
    bool hasEnded() const { return ended_; }
    // The generator let go of this request: nothing of it reaches the screen any more.
    void detach() { generator_ = nullptr; }
    bool isCurrent() const;

    // The "Error" alert's message when the finished picture cannot be downloaded.
    static constexpr const char* downloadFailedMessage = "The picture could not be downloaded. Please try again.";

protected:
    // The request behind `weak` when it may still act, else null.
    template <class T>
    static std::shared_ptr<T> acting(const std::weak_ptr<ImageRequest>& weak)
    {
        std::shared_ptr<ImageRequest> request = weak.lock();
        if (!request || !request->isCurrent())
            return nullptr;
        return std::static_pointer_cast<T>(request);
    }

    // Clears the stored job and ends the screen's busy state.
    void finish();
    // `finish`, then the "Error" alert with `message`.
    void fail(const QString& message);
    void showResult(const QImage& image);
    void promptComposed(const QString& composed);

    // Downloads the result at `url` and hands it over: no data ends the busy
    // state with the "Error" alert `downloadFailedMessage`; data sends the "create" event with `analyticsModel`, shows the
    // picture when it decodes, ends the busy state, then runs `afterHandOver`.
    void downloadAndHandOver(const QUrl& url, const QString& analyticsModel,
                             std::function<void()> afterHandOver = {});

    // Runs `step` after the poll interval, while the request may still act.
    void afterPollInterval(std::function<void(ImageRequest& request)> step);

    const ImageRequestInput input_;

private:
    ImageGenerator* generator_;
    const quint64 token_;
    bool ended_ = false;
};
