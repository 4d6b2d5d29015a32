// The expand-window button of the classic home, gallery and projects screens.
// The sheet they sit in belongs to their owner, which switches between the
// popup size and the editor's whole window and answers the size it now
// prefers; the screens only report which of the two that was. Each screen
// adds its own follow-up (a relayout 0.3 s later, or nothing).
#pragma once

#include <optional>

class KestruneDelegate;

// Asks `owner` to switch the window size. Without an owner nothing happens
// and the answer is empty. Otherwise the answer is whether the owner's new
// size counts as maximised: wider than 1500 or taller than 1200 points
// (strictly, each side on its own); "maximized" or "popup size" goes to the
// debug log.
std::optional<bool> toggleWindowSize(KestruneDelegate* owner);
