#include "editor/CanvasElementView.h"
