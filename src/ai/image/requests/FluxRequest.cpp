/*
 * Sends the composed prompt to the prediction client and handles its single answer. An image URL
 * goes to the shared download, which shows the picture and ends the request; an error becomes one
 * alert through fail. The prompt is recorded before the call, so it stays in the user's history
 * even when the request fails.
 */
#include "ai/image/requests/FluxRequest.h"

#include "ai/image/KestruneUser.h"
#include "ai/image/requests/FailureMessages.h"
#include "ai/image/requests/PromptComposition.h"
#include "platform/Services.h"
#include "platform/log/Log.h"
#include "platform/net/PredictionClient.h"

void FluxRequest::start()
{
    const ComposedPrompt prompt = composePrompt(input_.prompt, input_.styleKeys);
    KestruneUser& user = KestruneUser::shared();
    // The history and lastPrompt get the composed text, while the service gets prompt.sent, the
    // other form that composePrompt returns.
    user.savePrompt(prompt.composed, false);
    user.lastPrompt = prompt.composed;

    platform::FluxInput flux;
    flux.prompt = prompt.sent;
    flux.aspectRatio = aspectRatioText(input_.renderAspect);
    flux.outputFormat = QStringLiteral("png");
    flux.safetyTolerance = 5;

    // A weak pointer lets a retired request be destroyed while the service still works; acting
    // then answers null and the reply is dropped.
    std::weak_ptr<ImageRequest> weak = weak_from_this();
    platform::Services::current().predictions().createFluxImage(
        flux,
        [weak](const platform::PredictionResult& result) {
            std::shared_ptr<FluxRequest> self = acting<FluxRequest>(weak);
            if (!self)
                return;
            // The request is not over yet here: the download calls finish or fail once it has its
            // own answer.
            if (result.ok()) {
                self->downloadAndHandOver(result.imageUrl, QStringLiteral("flux"));
                return;
            }
            const platform::PredictionError& error = *result.error;
            // The service did answer, but with an error status. Its body goes to the log in full,
            // while the alert gets just the text that httpFailure picks out of it.
            if (error.kind == platform::PredictionError::Kind::unsuccessfulRequest) {
                platform::debugLog("Received " + QString::number(error.statusCode)
                                   + " status code with response body: " + error.body);
                self->fail(image_failures::httpFailure(error.statusCode, error.body.toUtf8()));
                return;
            }
            platform::debugLog("Could not create Flux-Pro 1.1 image: " + error.localizedDescription());
            // The description may end with its own full stop; the message has one.
            QString description = error.localizedDescription().trimmed();
            while (description.endsWith(QLatin1Char('.')))
                description.chop(1);
            // A timeout gets its own advice because rewording would not help there; the other
            // remaining kinds get the prompt hint. A description "Bad input." gives "Error
            // creating image: Bad input." followed by the hint.
            const QString hint = error.kind == platform::PredictionError::Kind::timedOut
                                     ? QStringLiteral("\n\nThe image took too long to make. Please try again.")
                                     : QStringLiteral("\n\nPossible NSFW content. Trying rewording your prompt.");
            self->fail("Error creating image: " + description + "." + hint);
        },
        waitSeconds);
}
