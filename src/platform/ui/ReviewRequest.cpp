/*
 * Turns a request for a rating into at most one alert. requestReview logs the request, lets
 * offerRating decide from the "rate_url" setting, the link check and the window at hand whether an
 * alert appears, and then notes the outcome with the active recorder. Recorders nest through
 * previous_, so they must be destroyed in the reverse order of their creation.
 */
#include "platform/ui/ReviewRequest.h"

#include "platform/Services.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/LinkOpener.h"
#include "platform/ui/LocalizedString.h"

#include <QApplication>

namespace platform::ui {

namespace {

ReviewRequestRecorder* activeRecorder = nullptr;

ActionSheet* offerRating(QWidget* context)
{
    const QUrl rateUrl(Services::current().settings().value(QStringLiteral("rate_url")));
    if (rateUrl.isEmpty())
        return nullptr;
    if (!isOpenableLink(rateUrl)) {
        platformLog(QStringLiteral("requestReview: \"rate_url\" is not a web link; no prompt"));
        return nullptr;
    }
    QWidget* presenter = context ? context : QApplication::activeWindow();
    if (!presenter) {
        platformLog(QStringLiteral("requestReview: no window to show the prompt over"));
        return nullptr;
    }
    auto* sheet = new ActionSheet(localizedString(QStringLiteral("Enjoying Vistaloom?")),
                                  localizedString(QStringLiteral("Would you take a moment to rate it?")),
                                  ActionSheet::Style::alert);
    sheet->addAction(localizedString(QStringLiteral("Not Now")), ActionSheet::ActionStyle::cancel);
    // The URL is captured by value, since the button is pressed after this function has returned.
    sheet->addAction(localizedString(QStringLiteral("Rate")), ActionSheet::ActionStyle::defaultStyle,
                     [rateUrl] { openLink(rateUrl); });
    sheet->present(presenter);
    return sheet;
}

} // namespace

ActionSheet* requestReview(QWidget* context)
{
    platformLog(QStringLiteral("requestReview: a rating prompt was requested"));
    ActionSheet* offer = offerRating(context);
    // Requests that showed no alert are recorded too, with a null offer. The context is kept as
    // passed, even when the active window stood in for it.
    if (activeRecorder)
        activeRecorder->requests.append({context, offer});
    return offer;
}

ReviewRequestRecorder::ReviewRequestRecorder() : previous_(activeRecorder)
{
    activeRecorder = this;
}

ReviewRequestRecorder::~ReviewRequestRecorder()
{
    activeRecorder = previous_;
}

ReviewRequestRecorder* ReviewRequestRecorder::active()
{
    return activeRecorder;
}

} // namespace platform::ui
