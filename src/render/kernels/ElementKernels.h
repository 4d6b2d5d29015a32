// The canvas elements' own kernel family: the blurs of an element's
// picture that the render core's family does not have.
#pragma once

class KernelRegistry;

void registerElementKernels(KernelRegistry& registry);
