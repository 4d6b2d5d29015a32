#include "render/kernels/BuiltinFilter.h"

#include "render/kernels/KernelRegistry.h"

BuiltinFilter::BuiltinFilter(const QString& name, KernelArguments parameters, const KernelRegistry& library)
    : KernelFilter(name, library), parameters(std::move(parameters))
{
    inputImage = imageArgument(this->parameters, 0);
}

KernelImage BuiltinFilter::outputImage() const
{
    if (inputImage.isNull())
        return {};
    // Neighbourhood filters read their border around the requested rectangle.
    const int border = kernel->maximumBorder;
    const QRect extent = inputImage.extent();
    auto roi = [border, extent](int, const QRect& requested) {
        return requested.adjusted(-border, -border, border, border).intersected(extent);
    };
    return KernelImage::applied(kernel, extent, roi, parameters);
}
