/*
 * Decides whether a rating prompt is due by counting the whole days between the stored date of the
 * last request and the current time. The store and the clock are resolved on each use, falling
 * back to the shared defaults and the wall clock. A positive answer renews the stored date before
 * it returns, so asking again straight away gives false.
 */
#include "settings/AdManager2.h"

#include "platform/defaults/UserDefaults.h"

AdManager2& AdManager2::shared()
{
    static AdManager2 manager;
    return manager;
}

AdManager2::AdManager2(platform::UserDefaults* defaults, std::function<QDateTime()> clock)
    : calender(QTimeZone::systemTimeZone()), defaults_(defaults), clock_(std::move(clock))
{
}

platform::UserDefaults& AdManager2::defaults() const
{
    return defaults_ ? *defaults_ : platform::UserDefaults::shared();
}

QDateTime AdManager2::now() const
{
    return clock_ ? clock_() : QDateTime::currentDateTime();
}

qint64 AdManager2::wholeDaysBetween(const QDateTime& from, const QDateTime& to, const QTimeZone& zone)
{
    const QDateTime a = from.toTimeZone(zone);
    const QDateTime b = to.toTimeZone(zone);
    // This counts midnights passed, which the time of day then corrects. From 1 March 10:00 to 13
    // March 09:00 it gives 12, reduced to 11; from 10:00 on it stays 12.
    qint64 days = a.date().daysTo(b.date());
    // The last day counts only once its time of day is reached.
    if (days > 0 && b.time() < a.time())
        --days;
    else if (days < 0 && b.time() > a.time())
        ++days;
    return days;
}

bool AdManager2::shouldRequestReview()
{
    platform::UserDefaults& store = defaults();
    const QDateTime current = now();
    const std::optional<QDateTime> last = store.dateIfPresent(reviewDisplayDate_key);
    if (!last || !last->isValid()) {
        store.setDate(reviewDisplayDate_key, current);
        return true;
    }
    if (wholeDaysBetween(*last, current, calender) < daysBetweenRequests)
        return false;
    store.setDate(reviewDisplayDate_key, current);
    return true;
}
