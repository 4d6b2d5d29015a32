// The picture of the card that explains how to prepare a sky or a layer for
// importing: two panels side by side, an isolated sky whose horizon is its
// bottom edge, and a square layer, each over the checkerboard that stands for
// transparency. The element library shows it too.
#pragma once

#include <QImage>

namespace import_help {

// 800 × 300 pixels: two pixels per point of the card's 400 × 150 header.
QImage picture();

} // namespace import_help
