// A built-in filter created by name with its parameters in one step
// ("CIToneCurve" with "inputImage" and "inputPoint0" ... "inputPoint4"):
// its kernel is the library entry of that name and its argument list is the
// parameter list in the order given. The output covers the input's extent.
#pragma once

#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelFilter.h"

class BuiltinFilter : public KernelFilter {
public:
    // `parameters` starts with "inputImage".
    BuiltinFilter(const QString& name, KernelArguments parameters, const KernelRegistry& library);

    KernelArguments parameters;

    KernelImage outputImage() const;
};
