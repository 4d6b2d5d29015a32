/*
 * Decides whether a rating prompt is due from a use count and two dates kept in UserDefaults.
 * countUse() feeds the count and first-use date, configure() sets the limits, and isPromptDue()
 * compares them without writing anything.
 */
#include "common/RatingPrompt.h"

#include "platform/defaults/UserDefaults.h"

namespace {
const QString kUseCountKey = QStringLiteral("RatingPromptUseCount");
const QString kFirstUseDateKey = QStringLiteral("RatingPromptFirstUseDate");
const QString kReminderDateKey = QStringLiteral("RatingPromptReminderDate");
} // namespace

RatingPrompt::RatingPrompt(platform::UserDefaults& defaults, std::function<QDateTime()> clock)
    : defaults_(defaults)
    , clock_(std::move(clock))
{
}

QDateTime RatingPrompt::now() const
{
    return clock_ ? clock_() : QDateTime::currentDateTime();
}

void RatingPrompt::configure(int daysUntilPrompt, int usesUntilPrompt, int remindPeriodDays)
{
    daysUntilPrompt_ = daysUntilPrompt;
    usesUntilPrompt_ = usesUntilPrompt;
    remindPeriodDays_ = remindPeriodDays;
}

void RatingPrompt::countUse()
{
    // Written once, so later uses do not restart the waiting days.
    if (!firstUseDate())
        defaults_.setDate(kFirstUseDateKey, now());
    defaults_.setInteger(kUseCountKey, qint64(useCount() + 1));
}

quint64 RatingPrompt::useCount() const
{
    const qint64 stored = defaults_.integerValue(kUseCountKey);
    // A negative stored number reads as 0 instead of wrapping to a huge unsigned count.
    return stored > 0 ? quint64(stored) : 0;
}

std::optional<QDateTime> RatingPrompt::firstUseDate() const
{
    return defaults_.dateIfPresent(kFirstUseDateKey);
}

bool RatingPrompt::isPromptDue() const
{
    const std::optional<QDateTime> firstUse = firstUseDate();
    if (!firstUse || useCount() < quint64(qMax(usesUntilPrompt_, 0)))
        return false;
    const QDateTime current = now();
    // Days are spans of 86400 seconds, not calendar dates: a limit of 3 needs 259200 seconds.
    if (firstUse->secsTo(current) < qint64(daysUntilPrompt_) * 86400)
        return false;
    // A stored reminder adds a further wait; the conditions above must still hold.
    if (const std::optional<QDateTime> reminder = defaults_.dateIfPresent(kReminderDateKey))
        return reminder->secsTo(current) >= qint64(remindPeriodDays_) * 86400;
    return true;
}

void RatingPrompt::remindLater()
{
    defaults_.setDate(kReminderDateKey, now());
}
