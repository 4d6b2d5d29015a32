/*
 * Stores the kernel entries by name and supplies the default behaviour of PreparedKernel. The
 * shared registry is filled once, family by family, and filters obtain their entries from a
 * registry through makeKernel.
 */
#include "render/kernels/KernelRegistry.h"

#include "render/kernels/ColourSpace.h"
#include "render/kernels/ElementKernels.h"
#include "render/kernels/LensKernels.h"
#include "render/kernels/PreparedKernel.h"

#include <QtGlobal>

void PreparedKernel::processRow(const float* in, float* out, int width, int) const
{
    // The default row is a plain copy, four floats per pixel.
    std::copy(in, in + qsizetype(width) * 4, out);
}

void PreparedKernel::processSourceRow(const uchar* bgra, float* out, int width, int y, bool opaque) const
{
    // The default decodes the 8-bit row into a temporary float row, allocated on each call, and
    // then runs processRow on it.
    std::vector<float> decoded(size_t(width) * 4);
    colour::decodeRow(bgra, decoded.data(), width, opaque);
    processRow(decoded.data(), out, width, y);
}

void PreparedKernel::processBand(const FloatImage&, float*, qsizetype, int, int, std::vector<float>&) const {}

const KernelRegistry& KernelRegistry::shared()
{
    static const KernelRegistry registry = [] {
        KernelRegistry r;
        registerCoreKernels(r);
        registerLensKernels(r);
        registerEffectKernels(r);
        registerElementKernels(r);
        return r;
    }();
    return registry;
}

void KernelRegistry::add(KernelEntry entry)
{
    // The name is copied first because the entry is moved from in the next statement.
    const QString name = entry.name;
    entries_.insert(name, std::make_shared<const KernelEntry>(std::move(entry)));
}

std::shared_ptr<const KernelEntry> KernelRegistry::find(const QString& name) const
{
    // An unknown name yields a null pointer, which makeKernel turns into a fatal error.
    return entries_.value(name);
}

QList<QString> KernelRegistry::names() const { return entries_.keys(); }

std::shared_ptr<const KernelEntry> makeKernel(const QString& functionName, const KernelRegistry& library)
{
    auto entry = library.find(functionName);
    if (!entry)
        qFatal("Kernel function \"%s\" is missing from the kernel library", qPrintable(functionName));
    return entry;
}
