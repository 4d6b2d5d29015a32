// The record of one toast: a title, an optional subtitle, icon and action,
// the edge it comes from, how long it stays and what is announced to
// assistive technology. `Drops` queues these and shows them one at a time.
#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class Drop {
public:
    enum class Position { top, bottom };

    class Duration {
    public:
        static Duration recommended() { return Duration(); }
        static Duration seconds(double value) { return Duration(value); }
        // A plain number where a duration is expected means that many seconds.
        Duration(double value) : seconds_(value) {}

        bool isRecommended() const { return !seconds_.has_value(); }
        // The time the duration stands for: 2 s when recommended, else |seconds|.
        double value() const;
        bool operator==(const Duration& other) const { return seconds_ == other.seconds_; }

    private:
        Duration() = default;
        std::optional<double> seconds_;
    };

    struct Action {
        Action(std::optional<QImage> icon, std::function<void()> handler)
            : icon(std::move(icon)), handler(std::move(handler)) {}
        std::optional<QImage> icon;
        std::function<void()> handler;
    };

    struct Accessibility {
        Accessibility(QString message) : message(std::move(message)) {}
        Accessibility(const char* message) : message(QString::fromUtf8(message)) {}
        QString message;
    };

    // The full form. Title and subtitle are trimmed; a subtitle with nothing
    // left is dropped. Without an accessibility value the message is built
    // from the title and subtitle as passed: "title, subtitle".
    Drop(const QString& title, int titleNumberOfLines, const std::optional<QString>& subtitle = std::nullopt,
         int subtitleNumberOfLines = 1, std::optional<QImage> icon = std::nullopt,
         std::optional<Action> action = std::nullopt, Position position = Position::top,
         Duration duration = Duration::recommended(),
         std::optional<Accessibility> accessibility = std::nullopt);

    // The literal form: the text as written is the title and the message.
    Drop(const QString& literal);
    Drop(const char* literal);

    QString title;
    int titleNumberOfLines = 1;
    std::optional<QString> subtitle;
    int subtitleNumberOfLines = 1;
    std::optional<QImage> icon;
    std::optional<Action> action;
    Position position = Position::top;
    Duration duration = Duration::recommended();
    Accessibility accessibility;
};
