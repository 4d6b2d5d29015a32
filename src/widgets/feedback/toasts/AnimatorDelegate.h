// What an `Animator` tells the toast queue about the drag of its toast.
#pragma once

class Animator;

class AnimatorDelegate {
public:
    virtual ~AnimatorDelegate() = default;
    virtual void animatorRequestsDismissal(Animator* animator) = 0;
    virtual void animatorDragBegan(Animator* animator) = 0;
    virtual void animatorDragEnded(Animator* animator) = 0;
};
