/*
 * Asks the hosted model for one picture and shows it straight from the answer. The composed prompt
 * first goes to the screen and the user's history, then the request is sent. The answer ends in
 * one of two ways: a readable picture is counted, shown and followed by finish, or fail raises an
 * alert.
 */
#include "ai/image/requests/ImagenRequest.h"

#include "ai/image/KestruneUser.h"
#include "ai/image/requests/PromptComposition.h"
#include "platform/Services.h"
#include "platform/log/Log.h"
#include "platform/net/ImageDecoding.h"
#include "platform/net/ImageModelClient.h"
#include "settings/KestruneAnalytics.h"

void ImagenRequest::start()
{
    const ComposedPrompt prompt = composePrompt(input_.prompt, input_.styleKeys);
    // The screen's field takes the composed text, not prompt.sent, which goes to the model.
    promptComposed(prompt.composed);
    KestruneUser& user = KestruneUser::shared();
    user.savePrompt(prompt.composed, false);
    user.lastPrompt = prompt.composed;

    // All settings but the prompt and the aspect are fixed; the aspect travels as text made from
    // the screen's number.
    platform::ImageGenerationRequest request;
    request.location = QString::fromLatin1(location);
    request.model = QString::fromLatin1(modelName);
    request.prompt = prompt.sent;
    request.numberOfImages = 1;
    request.aspectRatio = aspectRatioText(input_.renderAspect);
    request.safetyFilterLevel = QStringLiteral("block_only_high");
    request.personFilterLevel = QStringLiteral("allow_adult");
    request.timeoutSeconds = timeoutSeconds;

    // Holding the request weakly keeps a cancelled one from living on until the model answers or
    // the timeout of 180 seconds runs out.
    std::weak_ptr<ImageRequest> weak = weak_from_this();
    platform::Services::current().imageModel().generateImages(
        request, [weak](const platform::ImageGenerationResult& result) {
            std::shared_ptr<ImagenRequest> self = acting<ImagenRequest>(weak);
            if (!self)
                return;
            if (!result.ok()) {
                platform::debugLog("error " + result.error->localizedDescription());
                self->fail(QStringLiteral("Unable to process request. Please try again in a minute."));
                return;
            }
            // A filter reason alone is no failure: it is logged, and the pictures that did arrive
            // are still tried.
            if (!result.filteredReason.isEmpty())
                platform::debugLog("Image(s) Blocked: " + result.filteredReason);
            QImage first;
            // Takes the first picture that decodes. If the first entry is unreadable and the
            // second is good, the second is shown; an empty list leaves the image null and falls
            // into the failure below.
            for (const platform::GeneratedImage& generated : result.images) {
                first = platform::decodeImage(generated.data);
                if (!first.isNull())
                    break;
            }
            // Not one picture to show: a failure, never a silent end.
            if (first.isNull()) {
                platform::debugLog(QStringLiteral("error the image model sent no readable picture"));
                self->fail(QStringLiteral("Unable to process request. Please try again in a minute."));
                return;
            }
            // Counted only now, so failed, filtered-out and unreadable answers send no event.
            KestruneAnalytics::shared().trackImagen();
            self->showResult(first);
            // Comes after showResult, since the delegate expects the picture before the end of the
            // busy state.
            self->finish();
        });
}
