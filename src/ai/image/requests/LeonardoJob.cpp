/*
 * Runs a job in the steps create, poll, download and delete, each started by the reply to the one
 * before. The create reply yields the generation id that the later calls send. Each status reply
 * is stored and either ends the job or schedules the next poll. After "COMPLETE" one more timed
 * step follows beside the download, and it just calls finish.
 */
#include "ai/image/requests/LeonardoJob.h"

#include "ai/image/KestruneUser.h"
#include "ai/image/requests/FailureMessages.h"
#include "ai/image/requests/ImageGenerator.h"
#include "ai/image/requests/PromptComposition.h"
#include "ai/image/requests/ReplyPaths.h"
#include "catalogue/StyleType.h"
#include "common/StringHelpers.h"
#include "platform/Services.h"
#include "platform/log/Log.h"
#include "platform/net/CallableClient.h"

#include <QJsonObject>

namespace {

const QString kNoId = QStringLiteral("Could not get the generationId.");

// The alert of a failed create: the service's "everything failed" means it did not answer.
QString createFailureText(const platform::CallableError* error)
{
    // A null error means the call itself did not fail, so there is no service message to quote and
    // the reply counts as unreadable.
    if (!error)
        return image_failures::unreadableReply();
    if (error->localizedDescription().contains(QLatin1String("everything failed")))
        return QStringLiteral("Unable to process request. Server didn't respond. Please try again in a minute.");
    return image_failures::callableFailure(*error);
}

} // namespace

void LeonardoJob::start()
{
    KestruneUser& user = KestruneUser::shared();
    // The history and lastPrompt keep the text as typed; the service gets it after
    // stripPromptComments.
    user.savePrompt(input_.prompt, false);
    user.lastPrompt = input_.prompt;

    const QSize size = leonardoImageSize(input_.renderAspect);
    QJsonObject request{{"prompt", stripPromptComments(input_.prompt)},
                        {"width", size.width()},
                        {"height", size.height()},
                        {"presetStyle", "CINEMATIC"},
                        {"modelName", leonardoModelName(input_.model)}};
    QString callable = QStringLiteral("create_image_leonardo2");
    // Style ids start at 1, and 0 means no style. A style selects the elements callable, and its
    // element id and weight are added when leonardoStyle finds it.
    if (input_.styleID >= 1) {
        if (const StyleType* style = leonardoStyle(input_.styleID)) {
            request.insert("elementId", style->elementID);
            request.insert("elementWeight", double(style->weight));
        }
        callable = QStringLiteral("create_image_leonardo_elements");
    }
    call(callable, request, &LeonardoJob::onCreateReply);
}

void LeonardoJob::onCreateReply(const platform::CallableResult& result)
{
    // The path names where the id sits in the reply; createFailureText supplies the alert if the
    // create fails.
    acceptCreateReply(result, {"response", "sdGenerationJob", "generationId"}, createFailureText);
}

void LeonardoJob::poll()
{
    platform::debugLog("getRenderedImage " + QString(57, u'*') + "\n\n ");
    // Set once the job was seen complete. The service is not asked again; this step ends the busy
    // state even if the download is still under way, and the picture can still be shown afterwards
    // because the token has not changed.
    if (lastPoll_) {
        finish();
        return;
    }
    call(QStringLiteral("get_image_leonardo"), QJsonObject{{"generationId", generationId_}},
         &LeonardoJob::onStatusReply);
}

void LeonardoJob::onStatusReply(const platform::CallableResult& result)
{
    if (!result.ok()) {
        platform::debugLog("error " + result.error->localizedDescription());
        // One failed status call ends the whole job: fail clears the stored job, and no further
        // poll is scheduled.
        fail(QStringLiteral("Unable to getRenderedImage. Server error."));
        return;
    }
    const std::optional<QString> status =
        image_replies::textAt(result.data, {"response", "generations_by_pk", "status"});
    // A reply without a readable status changes nothing stored and simply leads to another poll.
    if (status) {
        ImageGenerator::storeStatus(*status);
        platform::debugLog("get image url status: " + *status);
        if (*status == QLatin1String("COMPLETE")) {
            lastPoll_ = true;
            // Must follow storeStatus above, which has just written "COMPLETE"; clearing puts
            // "NONE" and empty texts in its place, so a later screen does not resume a finished
            // job.
            ImageGenerator::clearStoredJob();
            // The 0 picks the first entry of the generated_images array; further pictures are not
            // read.
            const std::optional<QUrl> url = image_replies::urlAt(
                result.data, {"response", "generations_by_pk", "generated_images", 0, "url"});
            if (!url) {
                platform::debugLog(kNoId);
                finish();
                return;
            }
            platform::debugLog("image_url " + url->toString());
            std::weak_ptr<ImageRequest> weak = weak_from_this();
            downloadAndHandOver(*url, QStringLiteral("leonardo"), [weak] {
                // The hand-over may have ended this request's turn; the job
                // that completed is deleted all the same.
                if (std::shared_ptr<ImageRequest> self = weak.lock())
                    std::static_pointer_cast<LeonardoJob>(self)->deleteJob();
            });
        } else if (*status == QLatin1String("FAILED")) {
            platform::debugLog(kNoId);
            finish();
            return;
        }
    }
    // Reached by a running job, and also by a completed one whose download has started; for the
    // latter the next poll takes the lastPoll_ branch.
    afterPollInterval([](ImageRequest& request) { static_cast<LeonardoJob&>(request).poll(); });
}

void LeonardoJob::deleteJob()
{
    // Uses the id held in the job, since the stored copy has been cleared by now.
    call(QStringLiteral("delete_image_leonardo"), QJsonObject{{"generationId", generationId_}},
         &LeonardoJob::onDeleteReply);
}

void LeonardoJob::onDeleteReply(const platform::CallableResult& result)
{
    // The picture has been handed over before the deletion is asked for, so a failure here is
    // logged without an alert.
    if (!result.ok()) {
        platform::debugLog("error " + result.error->localizedDescription());
        return;
    }
    if (!result.data.isObject())
        return;
    if (const auto id = image_replies::textAt(result.data, {"response", "delete_generations_by_pk", "id"}))
        platform::debugLog("image deleted: " + *id);
    // A further finish for the same request, which the delegate has to accept; it does nothing
    // once the request is retired.
    finish();
}
