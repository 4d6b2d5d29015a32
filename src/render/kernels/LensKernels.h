// Registration of the lens, water-reflection and element kernels and of
// the effect filter catalogue's kernels: one explicit call per family, so
// a test can build a registry of its own.
#pragma once

class KernelRegistry;

// "LensFilter", "ReflectionFilter", "ElementColorFilter",
// "ElementReflectionFilter" and "ShadowFilter".
void registerLensKernels(KernelRegistry& registry);
// The kernel functions of the effect filter catalogue.
void registerEffectKernels(KernelRegistry& registry);
