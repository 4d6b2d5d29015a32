// When the program may ask for a rating: the first time ever, and afterwards
// at most once every 12 days. The moment of the last request is kept in the
// user defaults under "adDisplayDate" (the key the cross-promotion ads also
// write when they show an ad).
#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace platform {
class UserDefaults;
}

class AdManager2 {
public:
    static AdManager2& shared();

    // `defaults`: the store to use (the services' store in force when null).
    // `clock`: the current date and time (the wall clock by default).
    explicit AdManager2(platform::UserDefaults* defaults = nullptr, std::function<QDateTime()> clock = {});

    static constexpr int daysBetweenRequests = 12;
    const QString reviewDisplayDate_key = QStringLiteral("adDisplayDate");
    // Days are counted in the time zone in force when the schedule was made.
    const QTimeZone calender;

    // True when a rating prompt may be requested now; the stored date is then
    // already renewed. A missing value, or one that is not a date, counts as
    // never asked. Main thread only.
    bool shouldRequestReview();

    // Whole days from `from` to `to` in `zone` (negative when `to` is earlier),
    // the way a calendar counts them: 23 hours short of a day is still 0.
    static qint64 wholeDaysBetween(const QDateTime& from, const QDateTime& to, const QTimeZone& zone);

private:
    platform::UserDefaults& defaults() const;
    QDateTime now() const;

    platform::UserDefaults* defaults_;
    std::function<QDateTime()> clock_;
};
