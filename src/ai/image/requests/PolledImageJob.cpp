/*
 * Carries an image job from the reply that names it, or from a stored id, into polling. Both
 * entries set generationId_ before they call poll(), which the subclass supplies. Replies come
 * back through callThen, which holds the job weakly, so a job that is gone or may no longer act
 * gets no handler call.
 */
#include "ai/image/requests/PolledImageJob.h"

#include "ai/image/KestruneUser.h"
#include "ai/image/requests/ImageGenerator.h"
#include "platform/Services.h"
#include "platform/log/Log.h"
#include "platform/net/CallableClient.h"

#include <QJsonObject>

void PolledImageJob::resume(const QString& generationId)
{
    generationId_ = generationId;
    poll();
}

void PolledImageJob::callThen(const QString& name, const QJsonObject& request,
                              std::function<void(PolledImageJob& job, const platform::CallableResult& result)> handler)
{
    // weak_from_this() gives an empty pointer unless a shared_ptr already owns the job, so the job
    // must be held that way before its first call.
    std::weak_ptr<ImageRequest> weak = weak_from_this();
    platform::Services::current().callables().call(
        name, request, [weak, handler = std::move(handler)](const platform::CallableResult& r) {
            if (std::shared_ptr<PolledImageJob> self = acting<PolledImageJob>(weak))
                handler(*self, r);
        });
}

void PolledImageJob::acceptCreateReply(const platform::CallableResult& result,
                                       std::initializer_list<image_replies::Step> path,
                                       QString (*failureText)(const platform::CallableError* error))
{
    if (!result.ok()) {
        platform::debugLog("error " + result.error->localizedDescription());
        fail(failureText(&*result.error));
        return;
    }
    if (!result.data.isObject()) {
        fail(failureText(nullptr));
        return;
    }
    // textAt takes strings only, so a numeric id such as 42 counts as missing and ends the request
    // through finish(), not fail().
    const std::optional<QString> id = image_replies::textAt(result.data, path);
    if (!id || id->isEmpty()) {
        platform::debugLog(QStringLiteral("Could not get the generationId."));
        finish();
        return;
    }
    platform::debugLog("generationId is: " + *id);
    generationId_ = *id;
    ImageGenerator::storeJob(generationId_, KestruneUser::shared().lastPrompt);
    poll();
}
