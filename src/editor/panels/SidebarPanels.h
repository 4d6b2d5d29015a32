// The three sidebars the editor shows in the split view's primary column: the
// element library, the adjustments and the lens blur. Each has its own files.
#pragma once

#include "editor/panels/AdjustmentsViewHostViewController.h"
#include "editor/panels/ElementsViewController.h"
#include "editor/panels/LensBlurViewHostViewController.h"
