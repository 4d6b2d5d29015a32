// The canvas elements' own kernel family: the disc, motion and zoom blurs
// of an element's picture.
#pragma once

class FloatImage;
class KernelRegistry;

void registerElementKernels(KernelRegistry& registry);

// Bilinear read of `in` at (x, y) in pixels from its top-left corner (pixel
// centres at halves); transparent outside the picture.
void sampleTransparentOutside(const FloatImage& in, float x, float y, float out[4]);
