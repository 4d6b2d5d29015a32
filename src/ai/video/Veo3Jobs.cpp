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

// Serves both a failed call and a reply without a readable status.
const QString serverError = QStringLiteral("Unable to getRenderedVideo_Veo3. Server error.");

} // namespace

// Starts the chain for the job current at this moment; later polls carry the same token, so a
// newer job stops them.
void ModelManager::pollVideoVeo3() { pollVeo3(jobToken_); }

void ModelManager::pollVeo3(quint64 token)
{
    // The values are positional and must keep the order of the fields in StatusPoll. Statuses are
    // compared exactly: "canceled" ends the job with its own text, while an unlisted word such as
    // "processing" polls again. The last entry leads back to this method, which is how the chain
    // repeats.
    static const StatusPoll poll{
        QStringLiteral("getRenderedVideo_Veo3"),
        QStringLiteral("get_video_veo3"),
        QStringLiteral("generationID"),
        QStringLiteral("succeeded"),
        QStringLiteral("output"),
        QStringLiteral("getRenderedVideo_Veo3 status: "),
        QStringLiteral("get_video_veo3: unreadable reply"),
        serverError,
        QStringLiteral("getRenderedVideo_Veo3 failed."),
        QStringLiteral("getRenderedVideo_Veo3Could failed"),
        {{QStringLiteral("failed"), QStringLiteral("getRenderedVideo_Veo3 failed"),
          QStringLiteral("getRenderedVideo_Veo3 failed")},
         {QStringLiteral("canceled"), QStringLiteral("veo3 canceled"), QStringLiteral("getRenderedVideo_Veo3 canceled")}},
        QStringLiteral("getRenderedVideo_Veo3: failed to save video to documents directory."),
        QStringLiteral("save veo3 video file: "),
        QStringLiteral("veo3"),
        &ModelManager::pollVeo3,
    };
    pollByStatus(token, poll);
}
