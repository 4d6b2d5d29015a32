// A one-line label that scrolls its text when it does not fit, with optional
// soft fades at the edges. The text is drawn by an inner label, `sublabel`,
// painted as a picture and moved by keyframe animations on the dispatch
// clock; the continuous types draw n + 1 copies of it a text width plus gap
// apart, and the fade mask is an alpha gradient over the text.
//
// Window moves come from show and hide events, the application's active and
// background states from the Qt application state, a tap is a click, and the
// owning "view controller" is the nearest presented screen or the window.
#pragma once

#include "widgets/controls/marquee/MarqueeAnimation.h"

#include <QLabel>
#include <QPointer>

#include <functional>
#include <optional>

class MarqueeLabel : public QLabel {
public:
    struct SpeedLimit {
        enum class Kind { rate, duration };
        Kind kind = Kind::duration;
        double value = 7.0;
        static SpeedLimit rate(double pointsPerSecond) { return {Kind::rate, pointsPerSecond}; }
        static SpeedLimit duration(double seconds) { return {Kind::duration, seconds}; }
        bool operator==(const SpeedLimit& other) const { return kind == other.kind && value == other.value; }
    };

    // A label with the given frame, speed and fade length (capped at half the width).
    MarqueeLabel(const QRect& frame, SpeedLimit speed, double fadeLength, QWidget* parent = nullptr);
    // The plain label: a 7-second pass and no fade.
    explicit MarqueeLabel(QWidget* parent = nullptr);
    explicit MarqueeLabel(const QRect& frame, QWidget* parent = nullptr);
    ~MarqueeLabel() override;

    // Posted to every label: those owned by `controller` restart, become plain or animate again.
    static void restartLabels(QWidget* controller);
    static void controllerViewWillAppear(QWidget* controller) { restartLabels(controller); }
    static void controllerViewDidAppear(QWidget* controller) { restartLabels(controller); }
    static void labelizeLabels(QWidget* controller);
    static void animateLabels(QWidget* controller);

    MarqueeType type() const { return type_; }
    void setType(MarqueeType type);
    const std::optional<QList<MarqueeStep>>& scrollSequence() const { return scrollSequence_; }
    void setScrollSequence(std::optional<QList<MarqueeStep>> sequence) { scrollSequence_ = std::move(sequence); }
    MarqueeCurve animationCurve() const { return animationCurve_; }
    void setAnimationCurve(MarqueeCurve curve) { animationCurve_ = curve; }
    bool labelize() const { return labelize_; }
    void setLabelize(bool on);
    bool holdScrolling() const { return holdScrolling_; }
    void setHoldScrolling(bool on);
    bool forceScrolling() const { return forceScrolling_; }
    void setForceScrolling(bool on);
    bool tapToScroll() const { return tapToScroll_; }
    void setTapToScroll(bool on);
    SpeedLimit speed() const { return speed_; }
    void setSpeed(SpeedLimit speed);
    double scrollDuration() const;
    void setScrollDuration(double seconds) { setSpeed(SpeedLimit::duration(seconds)); }
    double scrollRate() const;
    void setScrollRate(double pointsPerSecond) { setSpeed(SpeedLimit::rate(pointsPerSecond)); }
    double leadingBuffer() const { return leadingBuffer_; }
    void setLeadingBuffer(double points);
    double trailingBuffer() const { return trailingBuffer_; }
    void setTrailingBuffer(double points);
    double fadeLength() const { return fadeLength_; }
    void setFadeLength(double points);
    double animationDelay() const { return animationDelay_; }
    void setAnimationDelay(double seconds) { animationDelay_ = seconds; }
    std::function<void(bool)> scrollCompletionBlock;

    QLabel* sublabel() const { return sublabel_; }
    QRectF homeLabelFrame() const { return homeLabelFrame_; }
    double awayOffset() const { return awayOffset_; }

    bool scrollPaused() const;
    bool isScrolledAway() const;
    std::optional<double> scrollProgress() const;
    double scrollPassDuration() const;

    // Label properties, kept in step with the inner label.
    QString text() const;
    void setText(const QString& text);
    QFont font() const;
    void setFont(const QFont& font);
    QColor textColor() const;
    void setTextColor(const QColor& color);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);
    int numberOfLines() const { return 1; }
    void setNumberOfLines(int) {}
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool on) { adjustsFontSizeToFitWidth_ = on; }
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double factor) { minimumScaleFactor_ = factor; }
    // The inner label's own scaling, set by the scrolling rule.
    double sublabelMinimumScaleFactor() const { return sublabelMinimumScaleFactor_; }

    QSizeF fittingSize(QSizeF size, bool includingLeadingBuffer) const;
    QSizeF expectedTextSize() const;
    bool needsScrolling();

    void relayoutAndScroll(bool ignoringHold);
    void stopAndReturnHome();
    void restartLabel();
    void shutdownLabel();
    void resetHomePosition();
    void startScrollNow();
    void pauseScrolling();
    void resumeScrolling();
    std::optional<QPointF> textPoint(QPointF labelPoint) const;
    void applyFadeMask(double length, bool animated);

    // What the replicator and the mask hold now (for drawing and tests).
    int instanceCount() const { return instanceCount_; }
    double instanceShift() const { return instanceShift_; }
    bool hasMask() const { return mask_.has_value(); }
    std::array<float, 4> maskLocations() const;
    FadeAlphas maskAlphas() const;          // the model colours
    FadeAlphas presentedMaskAlphas() const; // as drawn now
    bool hasScrollAnimation() const { return scroll_.has_value(); }
    bool hasFadeAnimation() const { return mask_ && mask_->gradient.has_value(); }
    // Where the inner label stands now, animations included; none when nothing animates it.
    std::optional<QPointF> presentationPosition() const;
    QWidget* owningController() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Empty hooks for subclasses: a pass begins; a pass ended or was cut short.
    virtual void scrollCycleWillBegin() {}
    virtual void scrollCycleDidEnd(bool finished) {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct RunningScroll {
        KeyframeAnimation<QPointF> animation;
        double start = 0.0; // layer-local time when added
        bool finished = false;
    };
    struct Mask {
        std::array<float, 4> locations{};
        FadeAlphas colors{1, 1, 1, 1};
        MarqueeLayerClock clock;
        struct Running {
            KeyframeAnimation<FadeAlphas> animation;
            double start = 0.0;
            FadeAlphas from{};
        };
        std::optional<Running> gradient;   // "gradient"
        std::optional<Running> setupFade;  // "setupFade"
    };

    void installSublabel();
    void observeNotifications();
    bool isReady() const;
    void runScrollCycle(const ScrollAnimation& scroller, const FadeAnimation& fader);
    void animationDidStop(bool fadeSetup, bool finished);
    void scheduleFrame();
    void frame();
    void labelWasTapped();
    void labelizeOn();
    void labelizeOff();
    void relayout() { relayoutAndScroll(false); }
    double now() const;

    MarqueeType type_ = MarqueeType::continuous;
    std::optional<QList<MarqueeStep>> scrollSequence_;
    MarqueeCurve animationCurve_ = MarqueeCurve::linear;
    bool labelize_ = false;
    bool holdScrolling_ = false;
    bool forceScrolling_ = false;
    bool tapToScroll_ = false;
    SpeedLimit speed_;
    double leadingBuffer_ = 0.0;
    double trailingBuffer_ = 0.0;
    double fadeLength_ = 0.0;
    double animationDelay_ = 1.0;
    QLabel* sublabel_ = nullptr;
    QRectF homeLabelFrame_;
    double awayOffset_ = 0.0;
    bool adjustsFontSizeToFitWidth_ = false;
    double minimumScaleFactor_ = 0.0;
    double sublabelMinimumScaleFactor_ = 0.0;
    bool sublabelAdjustsFont_ = false;

    int instanceCount_ = 1;
    double instanceShift_ = 0.0;
    MarqueeLayerClock layerClock_;
    std::optional<RunningScroll> scroll_;
    std::optional<Mask> mask_;
    quint64 frameGeneration_ = 0;
    bool frameScheduled_ = false;
    bool userInteraction_ = false;
    bool inRelayout_ = false;
};

// Leftover demo classes: a screen that shows one marquee label, and a plain
// label with a time-interval factor.
class ViewControllerxxxx : public QWidget {
public:
    explicit ViewControllerxxxx(QWidget* parent = nullptr);
    MarqueeLabel* label() const { return label_; }

private:
    MarqueeLabel* label_ = nullptr;
};

class MarqueeLabelx : public QLabel {
public:
    explicit MarqueeLabelx(QWidget* parent = nullptr) : QLabel(parent) {}
    double timeIntervalFactor = 0.2;
};
