// Pictures of the AI edit tools: the mask editor's grid and its transparent
// snapshot canvas, the analyze screen's placeholder and the expand screen's
// arrows.
#pragma once

#include <QImage>

namespace edit_canvases {

// A neutral grey checkerboard of `cell`-pixel squares, square and opaque.
QImage maskBackground(int side, int cell);
// A fully transparent square: the snapshot area of the mask editor.
QImage transparentCanvas(int side);
// A rocket rising from a launch pad over a dark gradient, as a placeholder
// picture before an import.
QImage rocketLaunch(int side);
// Four arrows pointing out from the middle to the corners, white on a
// transparent ground.
QImage expandArrows(int side);

} // namespace edit_canvases
