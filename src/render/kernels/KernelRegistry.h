// The kernel library: our C++ kernels by function name. A filter class
// looks its kernel up here when it is constructed; a name that is missing
// stops the program. Kernels are added by an explicit call per family
// (registerCoreKernels), never from static initialisers, so a test can
// build a registry of its own, wrap entries to record what they receive, or
// leave a name out.
#pragma once

#include "render/kernels/KernelArguments.h"

#include <QHash>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class PreparedKernel;

enum class KernelKind { perPixel, neighbourhood };

struct KernelEntry {
    using Prepare = std::function<std::unique_ptr<PreparedKernel>(const KernelArguments&, const QRect& extent)>;

    QString name;
    KernelKind kind = KernelKind::perPixel;
    // Largest number of rows above and below the kernel may read; the
    // prepared kernel says the exact border for its arguments.
    int maximumBorder = 0;
    // Turns an argument list into the prepared kernel for an output extent;
    // null when the arguments cannot be used (a missing or malformed image),
    // which makes the render yield no image.
    Prepare prepare;
};

class KernelRegistry {
public:
    // The program's library with every kernel family registered, made on first use.
    static const KernelRegistry& shared();

    // Adds or replaces the entry of `entry.name`.
    void add(KernelEntry entry);
    std::shared_ptr<const KernelEntry> find(const QString& name) const;
    QList<QString> names() const;

private:
    QHash<QString, std::shared_ptr<const KernelEntry>> entries_;
};

// The kernel of a filter class: the registry's entry for `functionName`.
// Stops the program when the library holds no such function.
std::shared_ptr<const KernelEntry> makeKernel(const QString& functionName, const KernelRegistry& library);

// Every kernel of the render core's family; one line per filter.
void registerCoreKernels(KernelRegistry& registry);
