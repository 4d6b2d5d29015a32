// Builds a lens flare from its preset name: the base picture at the light
// source, then the preset's pieces from back to front, with its runs of
// random copies at their places. The builder only creates and stacks
// pieces; the caller lays them out (FlareImageView::layoutPiece) and the
// element's render pass sets their alpha.
#pragma once

#include <QString>

class FlarePresetTarget;
class FlareRandom;
struct FlarePreset;
struct FlarePresetTable;

namespace flares {

// Fills `element`, a fresh lens-flare element with its parent size and
// centre already set, from the preset `name` of `table` (exact,
// case-sensitive). A name that is not in the table builds nothing and
// answers false.
bool buildFlarePreset(FlarePresetTarget& element, const QString& name, FlareRandom& random,
                      const FlarePresetTable& table);
// The same with the program's table; false also when it cannot be read.
bool buildFlarePreset(FlarePresetTarget& element, const QString& name, FlareRandom& random);

// Builds one preset.
void buildFlare(FlarePresetTarget& element, const FlarePreset& preset, FlareRandom& random);

} // namespace flares
