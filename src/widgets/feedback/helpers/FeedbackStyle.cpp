// Look helpers of the feedback widgets.
#include "widgets/feedback/helpers/FeedbackStyle.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/FontSubstitution.h"

namespace feedback_detail {

QFont avenirLight(double pointSize)
{
    return platform::ui::fontNamed(QStringLiteral("Avenir-Light"), pointSize);
}


QColor whiteLevel(double white, double alpha)
{
    QColor colour;
    colour.setRgbF(white, white, white, alpha);
    return colour;
}

QColor lightGray(double alpha) { return whiteLevel(2.0 / 3.0, alpha); }

void DispatchTimer::start(double seconds, std::function<void()> fire)
{
    cancel();
    // Each start makes its own token, shared with its callback. An earlier callback keeps its old
    // token, which cancel set to false, so a restart cannot revive it.
    auto token = std::make_shared<bool>(true);
    token_ = token;
    platform::Dispatch::mainAfter(seconds, [token, fire = std::move(fire)] {
        if (!*token)
            return;
        *token = false;
        // The token is already false here, so isPending is false inside fire, and fire may start
        // the timer again.
        fire();
    });
}

void DispatchTimer::cancel()
{
    if (token_)
        *token_ = false;
    token_.reset();
}

} // namespace feedback_detail
