// Image properties come from project files, so any number in them may be
// NaN or infinite. A filter of the render chain never hands such a number to
// its kernel: it takes the record through finiteRenderProperties first, which
// puts that field's default in place of every non-finite number the chain
// reads. The chain's gates look at the record as it stands (a NaN skips a
// "greater than 0" stage and runs a "differs from a constant" one); only the
// arguments are made finite.
#pragma once

#include "model/OEImageProperties.h"

// `ip` with every non-finite number the render chain reads (the fields the
// field table marks `repairedForRender`: the look-up, lens, colour, face
// balance, temperature and tint, vibrance, tone curve, highlight and shadow,
// grain and clarity values, points and vectors by component) replaced by the
// default of its field.
OEImageProperties finiteRenderProperties(const OEImageProperties& ip);

// `value` when finite, otherwise `fallback`.
float finiteOr(float value, float fallback);
