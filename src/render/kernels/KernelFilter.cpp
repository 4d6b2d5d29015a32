/*
 * Binds each filter to its kernel at construction, through makeKernel's lookup by name.
 */
#include "render/kernels/KernelFilter.h"

#include "render/kernels/KernelRegistry.h"

KernelFilter::KernelFilter(const QString& functionName, const KernelRegistry& library)
    : kernel(makeKernel(functionName, library))
{
}

KernelFilter::~KernelFilter() = default;
