// Pictures of the video effects screen: the title word-mark above it and the
// preset pictures of the video preset table, each a landscape with a mark of
// what the preset does (the camera's path, or the effect's shape).
#pragma once

#include <QImage>
#include <QString>

namespace painters {

// "KESTRUNE" in wide bold capitals with a teal-to-violet fill and a small
// film-frame mark, on transparency.
QImage kestruneTitle(int width, int height);

// The picture of one preset row: a landscape seeded by the name, with the
// camera's path for the camera presets and the effect's shape for the
// effect presets. The preset "Transform" shows two scenes joined by an arrow.
QImage videoPresetPicture(int width, int height, const QString& name, const QString& model);

} // namespace painters
