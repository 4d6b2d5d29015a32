// The common part of every kernel filter: its kernel, made once when the
// filter is constructed from the library entry of its function name (a
// missing name stops the program), and the picture to process. Each filter
// adds its own input fields with their defaults and an outputImage that
// applies the kernel with its argument list in a fixed order.
#pragma once

#include "render/kernels/KernelImage.h"

#include <QString>

#include <memory>

struct KernelEntry;
class KernelRegistry;

class KernelFilter {
public:
    KernelFilter(const QString& functionName, const KernelRegistry& library);
    virtual ~KernelFilter();
    KernelFilter(const KernelFilter&) = delete;
    KernelFilter& operator=(const KernelFilter&) = delete;

    std::shared_ptr<const KernelEntry> kernel;
    KernelImage inputImage;
};
