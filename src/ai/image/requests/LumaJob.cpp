/*
 * Runs a job by creating it and then asking for its state at intervals until it is completed or
 * has failed. The reply to the create call supplies the id for the state calls, and each readable
 * state is stored as it arrives. A completed job starts the download and one last timed step that
 * calls finish. Unlike the Leonardo job, it asks for no deletion afterwards.
 */
#include "ai/image/requests/LumaJob.h"

#include "ai/image/KestruneUser.h"
#include "ai/image/requests/ImageGenerator.h"
#include "ai/image/requests/ReplyPaths.h"
#include "common/StringHelpers.h"
#include "platform/Services.h"
#include "platform/log/Log.h"
#include "platform/net/CallableClient.h"

#include <QJsonObject>

namespace {

const QString kNoId = QStringLiteral("Could not get the generationId.");

QString createFailureText(const platform::CallableError* error)
{
    // The pointer may be null, so it is tested before the message is read; a null error gets the
    // general text, as does an error with other wording.
    if (error && error->localizedDescription().contains(QLatin1String("everything failed")))
        return QStringLiteral("Unable to process request. Server didn't respond. Please try again in a minute.");
    return QStringLiteral("Unable to process request. Please try again in a minute.");
}

} // namespace

void LumaJob::start()
{
    KestruneUser& user = KestruneUser::shared();
    // Saved as typed and before the call, so the prompt is kept even if the create fails; the
    // stripped text goes just to the service.
    user.savePrompt(input_.prompt, false);
    user.lastPrompt = input_.prompt;
    const QJsonObject request{{"prompt", stripPromptComments(input_.prompt)},
                              {"aspectRatio", aspectRatioText(input_.renderAspect)},
                              {"model", QString::fromLatin1(model)}};
    call(QStringLiteral("create_image_luma"), request, &LumaJob::onCreateReply);
}

void LumaJob::onCreateReply(const platform::CallableResult& result)
{
    // The id sits directly under "response" here, one level higher than in a Leonardo reply.
    acceptCreateReply(result, {"response", "id"}, createFailureText);
}

void LumaJob::poll()
{
    platform::debugLog("getRenderedImageLuma " + QString(57, u'*') + "\n\n ");
    // After "completed" this step replaces the state call. It may end the busy state before the
    // download is done; the picture is still accepted while the token is current.
    if (lastPoll_) {
        finish();
        return;
    }
    call(QStringLiteral("get_image_luma"), QJsonObject{{"generationId", generationId_}}, &LumaJob::onStateReply);
}

void LumaJob::onStateReply(const platform::CallableResult& result)
{
    if (!result.ok()) {
        platform::debugLog("error " + result.error->localizedDescription());
        // A failed state call is not retried: the stored job is cleared and the alert follows.
        fail(QStringLiteral("Unable to getRenderedImageLuma Server error."));
        return;
    }
    // A reply without a readable state counts as a job still running.
    if (const std::optional<QString> state = image_replies::textAt(result.data, {"response", "state"})) {
        // Stored for each readable state, so a job that reports "dreaming" can be found by resume
        // after the screen closes.
        ImageGenerator::storeStatus(*state);
        platform::debugLog("get image url status: " + *state);
        if (*state == QLatin1String("completed")) {
            lastPoll_ = true;
            // Has to come after storeStatus, or the stored status would stay "completed" instead
            // of "NONE".
            ImageGenerator::clearStoredJob();
            const std::optional<QUrl> url = image_replies::urlAt(result.data, {"response", "assets", "image"});
            if (!url) {
                platform::debugLog(kNoId);
                finish();
                return;
            }
            platform::debugLog("image_url " + url->toString());
            // Does not wait for the picture. Control goes on to the timer below, whose poll finds
            // lastPoll_ set.
            downloadAndHandOver(*url, QStringLiteral("luma"));
        } else if (*state == QLatin1String("failed")) {
            platform::debugLog(kNoId);
            finish();
            return;
        }
    }
    // The wait starts after the reply was handled, so polls of one job do not overlap however slow
    // the service is. The cast holds because the step receives the same request that scheduled it.
    afterPollInterval([](ImageRequest& request) {
        platform::debugLog(QStringLiteral("getRenderedImageLuma"));
        static_cast<LumaJob&>(request).poll();
    });
}
