// The phase of the touch (or mouse press) that moves a slider, in the order
// the element resize expects: a resize starts on `began` and ends on `ended`.
#pragma once

enum class TouchPhase : int {
    began = 0,
    moved = 1,
    stationary = 2,
    ended = 3,
    cancelled = 4,
};
