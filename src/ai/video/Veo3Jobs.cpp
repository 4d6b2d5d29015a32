// Veo3 jobs exist here only as a status poll: a stored job is followed by
// its generation id until its video is ready.
#include "ai/video/ModelManager.h"

#include "ai/video/VideoJobReplies.h"
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"
#include "platform/net/CallableClient.h"

#include <QJsonObject>

using namespace video_replies;

namespace {

const QString serverError = QStringLiteral("Unable to getRenderedVideo_Veo3. Server error.");

} // namespace

void ModelManager::pollVideoVeo3() { pollVeo3(jobToken_); }

void ModelManager::pollVeo3(quint64 token)
{
    platform::debugLog(QStringLiteral("getRenderedVideo_Veo3 ") + QString(57, QLatin1Char('*')) + QStringLiteral("\n\n "));
    if (!isCurrent(token))
        return;  // the chain of a replaced job ends here
    if (createCancelled) {
        createCancelled = false;
        return;
    }
    const SaveSteps steps = saveStepsFor(QStringLiteral("getRenderedVideo_Veo3: failed to save video to documents directory."),
                                         QStringLiteral("save veo3 video file: "), QStringLiteral("veo3"));
    sendCallable(QStringLiteral("get_video_veo3"), QJsonObject{{"generationID", generationId}},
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
            platform::debugLog(QStringLiteral("get_video_veo3: unreadable reply"));
            endWithFailureOnMain(token, serverError);
            return;
        }
        if (!isCurrent(token)) {
            const QUrl url = *status == QLatin1String("succeeded") ? videoUrl(textAt(response, "output")) : QUrl();
            if (!url.isEmpty())
                downloadAndSave(token, url, steps);
            return;
        }
        platform::Services::current().defaults().setString(QString::fromLatin1(statusKey), *status);
        platform::debugLog(QStringLiteral("getRenderedVideo_Veo3 status: ") + *status);
        if (*status == QLatin1String("succeeded")) {
            createCancelled = true;
            const std::optional<QString> text = textAt(response, "output");
            const QUrl url = videoUrl(text);
            if (url.isEmpty()) {
                platform::debugLog(QStringLiteral("getRenderedVideo_Veo3 failed."));
                endWithFailure(QStringLiteral("getRenderedVideo_Veo3Could failed"));
                return;
            }
            platform::debugLog(QStringLiteral("video_url ") + *text);
            downloadAndSave(token, url, steps);
        } else if (*status == QLatin1String("failed")) {
            platform::debugLog(QStringLiteral("getRenderedVideo_Veo3 failed"));
            endWithFailureOnMain(token, QStringLiteral("getRenderedVideo_Veo3 failed"));
            return;
        } else if (*status == QLatin1String("canceled")) {
            platform::debugLog(QStringLiteral("veo3 canceled"));
            endWithFailureOnMain(token, QStringLiteral("getRenderedVideo_Veo3 canceled"));
            return;
        }
        schedulePoll(token, &ModelManager::pollVeo3, QStringLiteral("getRenderedVideo_Veo3"));
    });
}
