// Base of the step-driven loading animations: a repeating tick every
// `timing` seconds (on the dispatch clock, while the view is shown) advances
// the view-local `counter`; each element's appearance is a function of its
// index and the counter, and every step animates to the new appearances.
#pragma once

#include "widgets/feedback/helpers/AnimationCurve.h"
#include "widgets/feedback/loading/LoadingAnimationView.h"

#include <QList>

class LoadingStepView : public LoadingAnimationView {
public:
    // How one element looks; fields a view does not use stay at their defaults.
    struct Appearance {
        double scale = 1.0;
        double offsetY = 0.0;
        double height = 0.0;
        double opacity = 1.0;
    };

    // The step animation: a curve over `duration`, or a spring.
    struct StepAnimation {
        feedback_anim::Curve curve = feedback_anim::Curve::linear;
        double duration = 0.0;
        bool spring = false;
    };

    LoadingStepView(double timing, int maxCounter, QSizeF frame, QColor primaryColor, StepAnimation step,
                    QWidget* parent = nullptr);

    int counter() const { return counter_; }
    // The counter after `c` (wraps to 0 after the last element).
    virtual int nextCounter(int c) const;
    virtual Appearance appearance(int index, int c) const = 0;
    // The appearance of `index` on screen now, part way through a step.
    Appearance currentAppearance(int index) const;
    // Runs one tick of the timer.
    void tick();

protected:
    void appeared() override;
    void disappeared() override;

private:
    void scheduleTick();
    double stepFraction() const;

    StepAnimation step_;
    int counter_ = 0;
    QList<Appearance> from_;
    double stepStartedAt_ = -1.0;
    unsigned subscription_ = 0;
};
