// Shows, hides and drags one toast view: the spring that brings it in from
// its edge, the fade that takes it out, and the drag that can flick it away.
// The drag arithmetic (rubber banding, the three dismissal thresholds) is in
// static functions so it can be checked without widgets.
#pragma once

#include "widgets/feedback/toasts/AnimationContext.h"
#include "widgets/feedback/toasts/Drop.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class AnimatorDelegate;
class DropView;
namespace feedback_anim {
class DispatchTween;
}

class Animator : public QObject {
public:
    struct PanState {
        bool closing = false;
        double closeSpeed = 0.0;
        double closePercent = 0.0;
        double panTranslationY = 0.0;
        bool operator==(const PanState&) const = default;
    };

    // One event of the drag, in the drop view's coordinates (y grows downwards).
    struct PanEvent {
        enum class State { began, changed, ended, cancelled };
        State state = State::changed;
        double translationY = 0.0;
        double velocityY = 0.0;
    };

    // The outcome of a changed event: the offset to show and the new drag state.
    struct DragStep {
        double offset = 0.0;
        PanState state;
    };

    Animator(Drop::Position position, AnimatorDelegate* delegate, QObject* delegateLifetime);
    ~Animator() override;

    void attach(const AnimationContext& context);
    void animateIn(std::function<void(bool)> completion);
    void animateOut(std::function<void(bool)> completion);
    void handlePanWithGestureRecognizer(const PanEvent& event);

    // The drag step for a changed event, or none when the view is too short
    // (height less the bounce offset is 0 or less).
    static std::optional<DragStep> dragStep(Drop::Position position, double boundsHeight, double translationY,
                                            double velocityY);
    // Whether letting go in `state` dismisses the toast.
    static bool releaseDismisses(const PanState& state);
    // Initial spring velocity for a view currently translated by `translationY`.
    static double initialSpringVelocity(double closeSpeed, double translationY);

    Drop::Position position;
    std::optional<AnimationContext> context;
    PanState panState;
    static constexpr double showDuration = 0.75;
    static constexpr double hideDuration = 0.25;
    static constexpr double springDamping = 0.8;
    static constexpr bool rubberBanding = true;
    static constexpr double closeSpeedThreshold = 750;
    static constexpr double closePercentThreshold = 0.33;
    static constexpr double closeAbsoluteThreshold = 75;
    static constexpr double bounceOffset = 5;

    AnimatorDelegate* delegate() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DropView* dropView() const;
    void placeView();

    AnimatorDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateLifetime_;
    feedback_anim::DispatchTween* tween_ = nullptr;
    // The pan recognizer: mouse samples turned into pan events.
    bool pressed_ = false;
    double pressY_ = 0.0;
    double lastY_ = 0.0;
    double lastTime_ = 0.0;
    double velocityY_ = 0.0;
};
