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

const QString serverError = QStringLiteral("Unable to getRenderedVideo_Pika. Server error.");
const QString noId = QStringLiteral("Could not get the generationId");

} // namespace

void ModelManager::createVideoPika(const QImage& image, const QString& jobPrompt, const QString& effect)
{
    const quint64 token = startJob(image, jobPrompt, QStringLiteral("pika"));
    const QJsonObject request{{"image", jpegDataURL(image)},
                              {"pomptText", prompt},
                              {"resolution", "720p"},
                              {"duration", duration},
                              {"pikaffect", effect}};
    sendCallable(QStringLiteral("create_video_pikaffects"), request, [this, token](const platform::CallableResult& result) {
        if (!result.ok()) {
            platform::debugLog(QStringLiteral("error ") + result.error->localizedDescription());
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
    platform::debugLog(QStringLiteral("getRenderedVideo_Pika ") + QString(57, QLatin1Char('*')) + QStringLiteral("\n\n "));
    if (!isCurrent(token))
        return;  // the chain of a replaced job ends here
    if (createCancelled) {
        createCancelled = false;
        return;
    }
    const SaveSteps steps = saveStepsFor(QStringLiteral("failed to save video to documents directory."),
                                         QStringLiteral("save pika video file: "), QStringLiteral("pika"));
    sendCallable(QStringLiteral("get_video_pika"), QJsonObject{{"video_id", generationId}},
                 [this, token, steps](const platform::CallableResult& result) {
        if (!result.ok()) {
            platform::debugLog(QStringLiteral("error ") + result.error->localizedDescription());
            endWithFailureOnMain(token, serverError);
            return;
        }
        const std::optional<QJsonObject> response = objectAt(object(result.data), "response");
        const std::optional<QString> status = textAt(response, "status");
        if (!status) {
            // A reply that says nothing ends the job rather than leaving it busy.
            platform::debugLog(QStringLiteral("get_video_pika: unreadable reply"));
            endWithFailureOnMain(token, serverError);
            return;
        }
        if (!isCurrent(token)) {
            const QUrl url = *status == QLatin1String("finished") ? videoUrl(textAt(response, "url")) : QUrl();
            if (!url.isEmpty())
                downloadAndSave(token, url, steps);
            return;
        }
        platform::Services::current().defaults().setString(QString::fromLatin1(statusKey), *status);
        platform::debugLog(QStringLiteral("get image url status: ") + *status);
        if (*status == QLatin1String("finished")) {
            createCancelled = true;
            const std::optional<QString> text = textAt(response, "url");
            const QUrl url = videoUrl(text);
            if (url.isEmpty()) {
                platform::debugLog(QStringLiteral("Could not get the generationId."));
                endWithFailure(noId);
                return;
            }
            platform::debugLog(QStringLiteral("video_url ") + *text);
            downloadAndSave(token, url, steps);
        } else if (*status == QLatin1String("failed")) {
            platform::debugLog(QStringLiteral("Could not get the generationId."));
            endWithFailureOnMain(token, noId);
            return;
        }
        schedulePoll(token, &ModelManager::pollPika, QStringLiteral("getRenderedVideo_Pika"));
    });
}
