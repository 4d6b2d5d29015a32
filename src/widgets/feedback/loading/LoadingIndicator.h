// The loading indicator: one of 21 small "busy" animations at one of four
// sizes, three speeds and one colour, drawn in a square of the chosen size.
// The mapping from each animation to its view, timing factor and element
// count is the table `entryFor`.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class LoadingAnimationView;

class LoadingIndicator : public QWidget {
public:
    enum class LoadingAnimation {
        threeBalls,
        threeBallsRotation,
        threeBallsBouncing,
        threeBallsTriangle,
        fiveLines,
        fiveLinesChronological,
        fiveLinesWave,
        fiveLinesCenter,
        fiveLinesPulse,
        pulse,
        pulseOutline,
        pulseOutlineRepeater,
        circleTrim,
        circleRunner,
        circleBlinks,
        circleBars,
        doubleHelix,
        bar,
        barStripes,
        text,
        heart,
    };
    enum class Size { small, medium, large, extraLarge };
    enum class Speed { slow, normal, fast };

    static QList<LoadingAnimation> allAnimations();
    static QList<Size> allSizes();
    static QList<Speed> allSpeeds();
    static QString rawValue(LoadingAnimation animation);
    static double rawValue(Size size);
    static double rawValue(Speed speed);
    static std::optional<LoadingAnimation> animationFromRawValue(const QString& raw);
    static std::optional<Size> sizeFromRawValue(double raw);
    static std::optional<Speed> speedFromRawValue(double raw);

    struct Entry {
        double timingFactor = 1;
        std::optional<int> elementCount;
        bool stepDriven = false;
    };
    static Entry entryFor(LoadingAnimation animation);
    // The animation view for the given values (speed and size as raw values).
    static LoadingAnimationView* makeView(LoadingAnimation animation, const QColor& color, double size, double speed);

    LoadingIndicator(LoadingAnimation animation, const QColor& color, Size size = Size::medium,
                     Speed speed = Speed::normal, QWidget* parent = nullptr);

    const LoadingAnimation animation;
    const double size;
    const double speed;
    const QColor color;
    LoadingAnimationView* content() const { return content_; }

private:
    LoadingAnimationView* content_ = nullptr;
};
