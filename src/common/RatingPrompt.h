// The rating-prompt schedule: it counts uses of the application and keeps
// the date of the first use in the user-defaults store, and tells when the
// user may be asked for a rating (enough days and uses since the first use,
// and no reminder period running).
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace platform {
class UserDefaults;
}

class RatingPrompt {
public:
    // `clock` gives the current date and time (the wall clock by default).
    explicit RatingPrompt(platform::UserDefaults& defaults, std::function<QDateTime()> clock = {});

    void configure(int daysUntilPrompt, int usesUntilPrompt, int remindPeriodDays);
    int daysUntilPrompt() const { return daysUntilPrompt_; }
    int usesUntilPrompt() const { return usesUntilPrompt_; }
    int remindPeriodDays() const { return remindPeriodDays_; }

    // Counts one use; the first one also records the first-use date.
    void countUse();
    quint64 useCount() const;
    // Absent until the first use is counted.
    std::optional<QDateTime> firstUseDate() const;

    // The prompt may be shown now.
    bool isPromptDue() const;
    // The user asked to be reminded: no prompt for the remind period.
    void remindLater();

private:
    QDateTime now() const;

    platform::UserDefaults& defaults_;
    std::function<QDateTime()> clock_;
    int daysUntilPrompt_ = 0;
    int usesUntilPrompt_ = 0;
    int remindPeriodDays_ = 0;
};
