// Base of the flag-driven loading animations: one view-local flag,
// `isAnimating`, false when the view is made and changed by the view's
// starter when it is shown. Each part of the view is a function of the time
// since the flag last changed, through repeating animations that carry it
// between its rest value and its target.
#pragma once

#include "widgets/feedback/helpers/AnimationCurve.h"
#include "widgets/feedback/loading/LoadingAnimationView.h"

class LoadingFlagView : public LoadingAnimationView {
public:
    // What happens to the flag each time the view is shown.
    enum class Starter { flip, setTrue };

    LoadingFlagView(Starter starter, double timing, int maxCounter, QSizeF frame, QColor primaryColor,
                    QWidget* parent = nullptr);

    bool isAnimating() const { return isAnimating_; }
    // Seconds since the flag last changed.
    double elapsed() const;

protected:
    void appeared() override;
    // rest -> target by `animation` while the flag is set; rest otherwise.
    double animated(double rest, double target, const feedback_anim::RepeatingAnimation& animation) const;

private:
    Starter starter_;
    bool isAnimating_ = false;
    double changedAt_ = 0.0;
};
