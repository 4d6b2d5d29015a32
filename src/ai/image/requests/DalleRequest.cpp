/*
 * Runs one image generation: it composes the prompt, calls a cloud function, takes the picture's
 * address from the reply and starts the download. Each path through `start` and its reply handler
 * ends in `finish`, `fail` or the download, except when the request is no longer there to act.
 */
#include "ai/image/requests/DalleRequest.h"

#include "ai/image/KestruneUser.h"
#include "ai/image/requests/FailureMessages.h"
#include "ai/image/requests/PromptComposition.h"
#include "ai/image/requests/ReplyPaths.h"
#include "platform/Services.h"
#include "platform/log/Log.h"
#include "platform/net/CallableClient.h"

void DalleRequest::start()
{
    // The endpoint setting is empty while the deployment names no image host;
    // the request then ends at once, without a message.
    const QUrl endpoint(input_.urlString, QUrl::StrictMode);
    // The address only decides whether to go on; the call below is made by function name and does
    // not use it.
    if (input_.urlString.isEmpty() || !endpoint.isValid()) {
        finish();
        return;
    }
    const ComposedPrompt prompt = composePrompt(input_.prompt, input_.styleKeys);
    // The composed form is reported and stored, while the separate `sent` form goes to the
    // service.
    promptComposed(prompt.composed);
    KestruneUser::shared().savePrompt(prompt.composed, false);

    const QJsonObject request{{"prompt", prompt.sent},
                              {"imageSize", dalleImageSize(input_.renderAspect)},
                              {"render_quality", "standard"},
                              {"render_style", "vivid"}};
    // A weak reference, so that a pending call does not keep the request alive; a reply that finds
    // no request to act for is dropped.
    std::weak_ptr<ImageRequest> weak = weak_from_this();
    platform::Services::current().callables().call(
        "get_image_openaix", request, [weak](const platform::CallableResult& result) {
            std::shared_ptr<DalleRequest> self = acting<DalleRequest>(weak);
            if (!self)
                return;
            if (!result.ok()) {
                platform::debugLog("error " + result.error->localizedDescription());
                self->fail(image_failures::callableFailure(*result.error));
                return;
            }
            if (!result.data.isObject()) {
                // A reply of no known shape ends like a failure.
                self->fail(image_failures::unreadableReply());
                return;
            }
            // Follows the reply through "response" and "data" to the first element's "url", so any
            // further pictures are ignored.
            const std::optional<QUrl> url = image_replies::urlAt(result.data, {"response", "data", 0, "url"});
            if (!url) {
                platform::debugLog("Could not parse the URL.");
                // Ends without a failure message, unlike the two cases above.
                self->finish();
                return;
            }
            platform::debugLog("URL is: " + url->toString());
            self->downloadAndHandOver(*url, QStringLiteral("dalle"));
        });
}
