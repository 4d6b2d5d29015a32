// Pika effect jobs: the create reply names a job id, which is stored with the
// prompt and polled until the video is ready.
#include "ai/video/ModelManager.h"

#include "ai/video/VideoJobReplies.h"
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"
#include "platform/net/CallableClient.h"

#include <QJsonObject>

using namespace video_replies;

namespace {

// These texts reach the user as the job's failure message, whereas the debug lines beside them
// only go to the log.
const QString serverError = QStringLiteral("Unable to getRenderedVideo_Pika. Server error.");
const QString noId = QStringLiteral("Could not get the generationId");

} // namespace

// Starts a job whose create request yields only an id; the reply handler stores that id and makes
// the first poll. The token from startJob travels with the handler, so a late reply can be told
// from one of the current job.
void ModelManager::createVideoPika(const QImage& image, const QString& jobPrompt, const QString& effect)
{
    const quint64 token = startJob(image, jobPrompt, QStringLiteral("pika"));
    // startJob has to run first: prompt here is the member it set from jobPrompt. The duration is
    // a member too, not a parameter.
    const QJsonObject request{{"image", jpegDataURL(image)},
                              {"pomptText", prompt},
                              {"resolution", "720p"},
                              {"duration", duration},
                              {"pikaffect", effect}};
    sendCallable(token, QStringLiteral("create_video_pikaffects"), request, [this, token](const platform::CallableResult& result) {
        if (!result.ok()) {
            platform::debugLog(QStringLiteral("error ") + result.error->localizedDescription());
            // Needs no isCurrent test before it, because the helper leaves a replaced job's
            // failure out itself.
            endWithFailureOnMain(token, QStringLiteral("Unable to start video process."));
            return;
        }
        if (!isCurrent(token))
            return;  // a replaced job: nobody follows it
        const std::optional<QString> id = textAt(objectAt(object(result.data), "response"), "video_id");
        if (!id) {
            platform::debugLog(QStringLiteral("Could not get the generationId."));
            createCancelled = true;
            setIsComplete(false);
            setIsError(false);
            setIsLoading(false);
            return;
        }
        platform::debugLog(QStringLiteral("video_id is: ") + *id);
        // Set before the first poll, whose request carries generationId. The stored id and prompt
        // are what a later launch needs to resume the job.
        generationId = *id;
        platform::UserDefaults& defaults = platform::Services::current().defaults();
        defaults.setString(QString::fromLatin1(generationIdKey), *id);
        defaults.setString(QString::fromLatin1(promptKey), prompt);
        pollPika(token);
    });
}

void ModelManager::pollVideoPika() { pollPika(jobToken_); }

void ModelManager::pollPika(quint64 token)
{
    // Built once and shared by all jobs, so it may hold only fixed texts; what differs per job
    // comes from the token and the members. Entries match StatusPoll by position, so a field moved
    // there must move here too. The last one names pollPika itself, which brings each scheduled
    // poll back here.
    static const StatusPoll poll{
        QStringLiteral("getRenderedVideo_Pika"),
        QStringLiteral("get_video_pika"),
        QStringLiteral("video_id"),
        QStringLiteral("finished"),
        QStringLiteral("url"),
        QStringLiteral("get image url status: "),
        QStringLiteral("get_video_pika: unreadable reply"),
        serverError,
        QStringLiteral("Could not get the generationId."),
        noId,
        {{QStringLiteral("failed"), QStringLiteral("Could not get the generationId."), noId}},
        QStringLiteral("failed to save video to documents directory."),
        QStringLiteral("save pika video file: "),
        QStringLiteral("pika"),
        &ModelManager::pollPika,
    };
    pollByStatus(token, poll);
}
