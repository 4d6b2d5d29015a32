// Pixverse jobs: a fresh job is one request whose reply already names the
// finished video; a stored job is followed by polling its numeric id.
#include "ai/video/ModelManager.h"

#include "ai/video/VideoJobReplies.h"
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/net/CallableClient.h"

#include <QJsonObject>
#include <QPointer>
#include <QUuid>

using namespace video_replies;

namespace {

const QString startFailure = QStringLiteral("Unable to start video process.");
const QString serverError = QStringLiteral("Unable to getRenderedVideo_Pixverse Server error.");

// The stored status text of a pixverse status number.
QString statusText(qint64 status)
{
    // Only 1 and 5 have words of their own; another number stays visible in the text, so 7 is
    // stored as "Status 7".
    if (status == 1)
        return QStringLiteral("Success");
    if (status == 5)
        return QStringLiteral("Generating");
    return QStringLiteral("Status ") + QString::number(status);
}

} // namespace

// Starts a job that needs no polling: the reply to the create request already carries the video's
// address, which goes straight to downloadAndSave. A failed request and a reply without a usable
// address end the same way, with startFailure.
void ModelManager::createVideoPixverse(const QImage& image, const std::optional<QImage>& lastFrame,
                                       const QString& jobPrompt, int seconds, const QString& effect)
{
    const quint64 token = startJob(image, jobPrompt, QStringLiteral("pixverse"));
    QJsonObject request{{"image", jpegDataURL(image)},
                        {"prompt", prompt},
                        {"duration", seconds},
                        {"quality", "720p"},
                        {"effect", effect}};
    QString callable = QStringLiteral("create_video_pixverse_replicate");
    if (lastFrame) {
        // With a last frame the request is rebuilt for the other callable and carries no duration,
        // so seconds has no effect then. The source picture is taken from the first request, which
        // saves encoding it to JPEG twice.
        request = QJsonObject{{"image", request.value("image")},
                              {"last_frame_image", jpegDataURL(*lastFrame)},
                              {"prompt", prompt},
                              {"quality", "720p"},
                              {"effect", effect}};
        callable = QStringLiteral("create_video_pixverse_replicate2");
    }
    // Taken now and copied into the handler, because the prompt and model members may belong to a
    // newer job by the time the reply arrives.
    const SaveSteps steps = saveStepsFor(QStringLiteral("failed to save video to documents directory."),
                                         QStringLiteral("save pixverse video file: "), QStringLiteral("pixverse"));
    sendCallable(token, callable, request, [this, token, steps](const platform::CallableResult& result) {
        if (!result.ok()) {
            platform::debugLog(QStringLiteral("error ") + result.error->localizedDescription());
            endWithFailureOnMain(token, startFailure);
            return;
        }
        // There is no isCurrent test on this path: the video of a replaced job is still
        // downloaded, and the token lets the later steps file it without touching the current job.
        const std::optional<QString> output = textAt(objectAt(object(result.data), "response"), "output");
        const QUrl url = videoUrl(output);
        if (url.isEmpty()) {
            endWithFailureOnMain(token, startFailure);
            return;
        }
        platform::debugLog(QStringLiteral("video_url ") + *output);
        downloadAndSave(token, url, steps);
    });
}

void ModelManager::pollVideoPixverse() { pollPixverse(jobToken_); }

// One step of the polling chain: it asks for the status once, then ends the job, starts the
// download or schedules itself again with the same token.
void ModelManager::pollPixverse(quint64 token)
{
    platform::debugLog(QStringLiteral("getRenderedVideo_Pixverse ") + QString(57, QLatin1Char('*'))
                       + QStringLiteral("\n\n "));
    if (!isCurrent(token))
        return;  // the chain of a replaced job ends here
    // Tested after the token, so that a leftover poll of a replaced job cannot use up a flag meant
    // for the current one. The flag stops one poll and is cleared by it.
    if (createCancelled) {
        createCancelled = false;
        return;
    }
    // Each poll gets a fresh trace id. The job is named by the numeric videoID, not by the
    // generationId text that pika jobs use.
    const QJsonObject request{{"traceID", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                              {"video_id", videoID}};
    const SaveSteps steps = saveStepsFor(QStringLiteral("failed to save video to documents directory."),
                                         QStringLiteral("save pixverse video file: "), QStringLiteral("pixverse"));
    sendCallable(token, QStringLiteral("get_video_pixverse"), request, [this, token, steps](const platform::CallableResult& result) {
        if (!result.ok()) {
            platform::debugLog(QStringLiteral("error ") + result.error->localizedDescription());
            endWithFailureOnMain(token, serverError);
            return;
        }
        const std::optional<QJsonObject> resp = objectAt(objectAt(object(result.data), "response"), "Resp");
        const std::optional<qint64> status = integerAt(resp, "status");
        if (!status) {
            // A reply that says nothing ends the job rather than leaving it busy.
            platform::debugLog(QStringLiteral("get_video_pixverse: unreadable reply"));
            endWithFailureOnMain(token, serverError);
            return;
        }
        // The job may have been replaced while the request was under way. Its video is fetched if
        // it is ready (status 1), and otherwise the chain just ends, without a failure being
        // shown.
        if (!isCurrent(token)) {
            const QUrl url = *status == 1 ? videoUrl(textAt(resp, "url")) : QUrl();
            if (!url.isEmpty())
                downloadAndSave(token, url, steps);
            return;
        }
        // Written only past the isCurrent test, or an old job's reply would overwrite the stored
        // status of the current one.
        platform::Services::current().defaults().setString(QString::fromLatin1(statusKey), statusText(*status));
        platform::debugLog(QStringLiteral("video status: ") + QString::number(*status)
                           + QStringLiteral("   [Success = 1; Generating = 5; Deleted = 6; Contents moderation "
                                            "failed = 7; Failed = 8;]"));
        if (*status == 1) {
            // This branch does not return after starting the download, so schedulePoll below still
            // runs. The flag makes that extra poll stop before it sends a request.
            createCancelled = true;
            const std::optional<QString> text = textAt(resp, "url");
            const QUrl url = videoUrl(text);
            if (url.isEmpty()) {
                platform::debugLog(QStringLiteral("Could not get the generationId."));
                endWithFailureOnMain(token, startFailure);
                return;
            }
            platform::debugLog(QStringLiteral("final video_url ") + *text);
            downloadAndSave(token, url, steps, [this] { createCancelled = true; });
        } else if (*status == 6) {
            // The provider deleted the job: no video will come.
            endWithFailureOnMain(token, serverError);
            return;
        } else if (*status >= 7) {
            // The number is copied out because the block runs after this handler has returned, and
            // the QPointer covers a model destroyed in between. Status 8, for example, ends the
            // job with "Unable to start video process. Status = 8".
            const qint64 number = *status;
            QPointer<ModelManager> self(this);
            platform::Dispatch::main([self, token, number] {
                if (!self)
                    return;
                platform::debugLog(QStringLiteral("Could not get the generationId."));
                self->endWithFailureOnMain(token, startFailure + QStringLiteral(" Status = ") + QString::number(number));
            });
            return;
        }
        // Reached with status 5, and also with numbers no branch names, such as 2: they count as
        // still running, and the next poll follows pollIntervalSeconds later.
        schedulePoll(token, &ModelManager::pollPixverse, QStringLiteral("getRenderedVideo_Pixverse"));
    });
}
