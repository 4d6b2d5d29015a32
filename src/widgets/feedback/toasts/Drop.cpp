/*
 * Normalises the text of a toast once, when the record is built; the literal constructors skip
 * that step and keep the text exactly as given.
 */
#include "widgets/feedback/toasts/Drop.h"

#include <cmath>

double Drop::Duration::value() const { return seconds_ ? std::fabs(*seconds_) : 2.0; }

Drop::Drop(const QString& title_, int titleNumberOfLines_, const std::optional<QString>& subtitle_,
           int subtitleNumberOfLines_, std::optional<QImage> icon_, std::optional<Action> action_,
           Position position_, Duration duration_, std::optional<Accessibility> accessibility_)
    : title(title_.trimmed()),
      titleNumberOfLines(titleNumberOfLines_),
      subtitleNumberOfLines(subtitleNumberOfLines_),
      icon(std::move(icon_)),
      action(std::move(action_)),
      position(position_),
      duration(duration_),
      accessibility(accessibility_ ? *accessibility_
                                   : Accessibility(subtitle_ ? title_ + QStringLiteral(", ") + *subtitle_ : title_))
{
    // The subtitle member starts without a value, so one made only of spaces leaves it that way
    // and the view lays the toast out without a second line.
    if (subtitle_) {
        const QString trimmed = subtitle_->trimmed();
        if (!trimmed.isEmpty())
            subtitle = trimmed;
    }
}

Drop::Drop(const QString& literal) : title(literal), accessibility(literal) {}

Drop::Drop(const char* literal) : Drop(QString::fromUtf8(literal)) {}
