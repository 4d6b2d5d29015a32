// The steps every provider job of the video model shares: sending a request
// to a cloud callable, starting a job, the delayed poll, the standard failure
// ending, and downloading, saving and filing the finished video.
#include "ai/video/ModelManager.h"

#include "ai/video/VideoJobReplies.h"
#include "ai/video/VideoProjectCreator.h"
#include "common/ImageHelpers.h"
#include "media/VideoDownload.h"
#include "model/SessionManager.h"
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/media/VideoFrameImages.h"
#include "platform/net/CallableClient.h"
#include "settings/KestruneAnalytics.h"

#include <QBuffer>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QUuid>

namespace {

// The provider's status is kept so that a relaunch resumes the job: only a
// short plain word, and only when it changed, never whatever text a reply
// holds at every poll.
void storeStatus(const QString& status)
{
    // One to 32 letters, digits, spaces, underscores or hyphens: "in_progress" passes, an empty
    // text or one of 33 letters does not. A refused status is just not stored; the poll still acts
    // on it.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9 _-]{1,32}$"));
    if (!plain.match(status).hasMatch()) {
        platform::debugLog(QStringLiteral("video status not kept: not a plain status word"));
        return;
    }
    platform::UserDefaults& defaults = platform::Services::current().defaults();
    const QString key = QString::fromLatin1(ModelManager::statusKey);
    if (defaults.stringValue(key) != status)
        defaults.setString(key, status);
}

} // namespace

// The encoder's result is checked as well as the byte count, because a failed save can leave part
// of a picture in the buffer. A null image or a failed encoding gives the prefix followed by
// "error", so the result is never empty.
QString ModelManager::jpegDataURL(const QImage& image)
{
    QByteArray jpeg;
    bool encoded = false;
    if (!image.isNull()) {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        encoded = image.save(&buffer, "JPG", 100);
    }
    return QStringLiteral("data:image/jpg;base64,")
           + (encoded && !jpeg.isEmpty() ? QString::fromLatin1(jpeg.toBase64()) : QStringLiteral("error"));
}

// The token is read after the reset and names the job to the later steps, which compare it to tell
// a current job from a replaced or cancelled one.
quint64 ModelManager::startJob(const QImage& image, const QString& jobPrompt, const QString& provider)
{
    resetVideoJob();
    const QImage fitted = image.isNull() ? QImage() : aspectFitted(image, QSizeF(200, 200));
    setThumbnail(fitted.isNull() ? std::nullopt : std::optional<QImage>(fitted));
    setIsLoading(true);
    model = provider;
    // Only an empty prompt gets the default; one made of spaces is kept as it is.
    prompt = jobPrompt.isEmpty() ? QStringLiteral("Slow motion") : jobPrompt;
    return jobToken_;
}

// The handler runs only while the model exists and the job is not cancelled, which is why handlers
// may capture a plain `this`. A replaced job still gets its reply, so a handler has to test
// isCurrent before it changes shared state.
void ModelManager::sendCallable(quint64 token, const QString& name, const QJsonObject& request,
                                std::function<void(const platform::CallableResult& result)> handler)
{
    QPointer<ModelManager> self(this);
    platform::Services::current().callables().call(
        name, request, [self, token, handler = std::move(handler)](const platform::CallableResult& result) {
            if (self && !self->wasCancelled(token))
                handler(result);
        });
}

// The token is tested inside the dispatched block, not at the call, because the job may be
// cancelled or replaced in between. A cancelled job ends silently, a replaced one leaves a log
// line, and only the current one reaches endWithFailure.
void ModelManager::endWithFailureOnMain(quint64 token, const QString& text)
{
    QPointer<ModelManager> self(this);
    platform::Dispatch::main([self, token, text] {
        if (!self || self->wasCancelled(token))
            return;
        if (!self->isCurrent(token)) {
            platform::debugLog(QStringLiteral("a replaced video job failed: ") + text);
            return;
        }
        self->endWithFailure(text);
    });
}

void ModelManager::schedulePoll(quint64 token, Poll poll, const QString& line)
{
    // The first call for a token fixes its deadline, and later calls for the same token keep it,
    // so repeated polls cannot extend the time.
    if (token != polledToken_) {
        polledToken_ = token;
        pollDeadline_ = platform::Dispatch::now() + maxPollingSeconds;
    }
    // Tests the moment the next poll would start, not the present one. With 4 s left and an
    // interval of 5 s, the job would end now instead of waiting for a poll past the deadline.
    if (platform::Dispatch::now() + pollIntervalSeconds > pollDeadline_) {
        platform::debugLog(line + QStringLiteral(": no result in time, the job ends"));
        endWithFailureOnMain(token, QStringLiteral(
                                        "Unable to process request. Server didn't respond. Please try again in a minute."));
        return;
    }
    QPointer<ModelManager> self(this);
    // The token is not tested here; the poll method does that when it starts.
    platform::Dispatch::mainAfter(pollIntervalSeconds, [self, token, poll, line] {
        if (!self)
            return;
        platform::debugLog(line);
        (self.data()->*poll)(token);
    });
}

// Copies the prompt and model now, since a newer job overwrites those members while this one is
// still downloading.
ModelManager::SaveSteps ModelManager::saveStepsFor(const QString& failureText, const QString& saveLine,
                                                   const QString& provider) const
{
    return SaveSteps{failureText, saveLine, provider, prompt, model};
}

// Once the download has been handled, `after` runs whether the video was saved or refused, but
// only if the job is still current. The result is copied into the dispatched block because the
// reference ends with the callback.
void ModelManager::downloadAndSave(quint64 token, const QUrl& url, SaveSteps steps, std::function<void()> after)
{
    QPointer<ModelManager> self(this);
    media::downloadVideo(url, [self, token, steps = std::move(steps),
                               after = std::move(after)](const media::VideoDownloadResult& result) {
        platform::Dispatch::main([self, token, steps, after, result] {
            // A cancelled job's video is not wanted: nothing is saved or filed.
            if (!self || self->wasCancelled(token))
                return;
            if (result.accepted()) {
                self->saveDownloaded(token, result.data, steps);
            } else {
                // Nothing usable came back: the job ends as if its video
                // could not be saved, rather than staying busy.
                platform::debugLog(QStringLiteral("video download refused: ") + result.reason);
                // A replaced job must not put the current one into the failed state, so its
                // refused download is just logged.
                if (self->isCurrent(token)) {
                    platform::debugLog(steps.failureText);
                    self->failVideoJob(steps.failureText);
                }
            }
            // Tested again because the steps above may have changed which job is current.
            if (after && self->isCurrent(token))
                after();
        });
    });
}

// The file is written before the token is tested, so a job replaced during its download still
// keeps its video. Only a current job goes on to failVideoJob or completeVideoJob.
void ModelManager::saveDownloaded(quint64 token, const QByteArray& data, const SaveSteps& steps)
{
    const QString fileName = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".mp4");
    const std::optional<QUrl> fileURL = saveVideoToDocuments(data, fileName);
    if (!isCurrent(token)) {
        // A replaced job's video is kept, but the current job is left alone.
        if (fileURL)
            fileSupersededVideo(*fileURL, steps);
        else
            platform::debugLog(steps.failureText);
        return;
    }
    if (!fileURL) {
        platform::debugLog(steps.failureText);
        failVideoJob(steps.failureText);
        return;
    }
    platform::debugLog(steps.saveLine + fileURL->toString(QUrl::FullyEncoded));
    KestruneAnalytics::shared().trackVideo(steps.provider);
    completeVideoJob(*fileURL);
}

// Works from the copied steps alone, because the model's own prompt and model name belong to the
// newer job by now. A failed photo library copy is logged and does not stop the project from being
// made.
void ModelManager::fileSupersededVideo(const QUrl& fileURL, const SaveSteps& steps)
{
    platform::debugLog(steps.saveLine + fileURL.toString(QUrl::FullyEncoded));
    KestruneAnalytics::shared().trackVideo(steps.provider);
    saveVideoToPhotos(fileURL, [](const std::optional<QString>& error) {
        if (error)
            platform::debugLog(*error);
    });
    createProjectFor(fileURL, steps.prompt, steps.model);
}

using namespace video_replies;

// Performs one poll: send the id, read the status, then finish, fail or schedule the next poll
// through `poll.next`. The token is tested before the request and again in the reply, since the
// job can be replaced while the request is out.
void ModelManager::pollByStatus(quint64 token, const StatusPoll& poll)
{
    platform::debugLog(poll.name + QStringLiteral(" ") + QString(57, QLatin1Char('*')) + QStringLiteral("\n\n "));
    if (!isCurrent(token))
        return;  // the chain of a replaced job ends here
    // The flag is used up here: it stops this one poll, and with it the chain, and is cleared so
    // that it does not stop a later job.
    if (createCancelled) {
        createCancelled = false;
        return;
    }
    // Taken while the job is known to be current, so the prompt and model are its own.
    const SaveSteps steps = saveStepsFor(poll.saveFailureText, poll.saveLine, poll.provider);
    sendCallable(token, poll.callable, QJsonObject{{poll.idField, generationId}},
                 [this, token, steps, poll](const platform::CallableResult& result) {
        if (!result.ok()) {
            platform::debugLog(QStringLiteral("error ") + result.error->localizedDescription());
            endWithFailureOnMain(token, poll.serverError);
            return;
        }
        // A missing or wrongly typed level gives nullopt, which passes through to `status`, so one
        // test covers the whole path.
        const std::optional<QJsonObject> response = objectAt(object(result.data), "response");
        const std::optional<QString> status = textAt(response, "status");
        if (!status) {
            // A reply that says nothing ends the job rather than leaving it busy.
            platform::debugLog(poll.unreadableLine);
            endWithFailureOnMain(token, poll.serverError);
            return;
        }
        // The job was replaced while the request was out. A finished video is still fetched and
        // filed, but no status is stored, the current job is left alone and no further poll
        // follows.
        if (!isCurrent(token)) {
            const QUrl url = *status == poll.doneStatus ? videoUrl(textAt(response, poll.urlField)) : QUrl();
            if (!url.isEmpty())
                downloadAndSave(token, url, steps);
            return;
        }
        storeStatus(*status);
        // The log line is cut to 64 characters because the reply sets the length of the status.
        platform::debugLog(poll.statusLine + status->left(64));
        if (*status == poll.doneStatus) {
            // The download runs on its own while control falls through to schedulePoll below; the
            // poll scheduled there finds this flag, clears it and ends the chain.
            createCancelled = true;
            const std::optional<QString> text = textAt(response, poll.urlField);
            const QUrl url = videoUrl(text);
            if (url.isEmpty()) {
                platform::debugLog(poll.noUrlLine);
                endWithFailure(poll.noUrlText);
                return;
            }
            platform::debugLog(QStringLiteral("video_url ") + *text);
            downloadAndSave(token, url, steps);
        } else {
            // A listed failure returns before the scheduling below, so it ends the chain. A status
            // found nowhere in the list counts as still running.
            for (const StatusPoll::Ending& ending : poll.failures) {
                if (*status == ending.status) {
                    platform::debugLog(ending.line);
                    endWithFailureOnMain(token, ending.text);
                    return;
                }
            }
        }
        schedulePoll(token, poll.next, poll.name);
    });
}
