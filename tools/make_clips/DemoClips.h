// The clips of the help screens: the tutorial and the two demonstrations of
// the getting-started page (a cut-out's shadow, and masking).
#pragma once

#include "Clips.h"

namespace clips {

QList<Clip> demoClips();

} // namespace clips
