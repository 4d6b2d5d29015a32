// The argument list a kernel receives: images, 32-bit floats, integers,
// doubles (flags travel as 1.0 or 0.0) and vectors, in the order each
// filter fixes. Each argument keeps the name of the field it came from;
// kernels read their arguments by those names (ArgumentsByName), so an
// argument added to or moved in a list is never read as another one.
#pragma once

#include "render/kernels/KernelImage.h"

#include <QList>
#include <QString>

#include <array>
#include <variant>

// A vector argument of two to four components (points, colours, rectangles).
struct KernelVector {
    int count = 0;
    std::array<float, 4> v{};

    KernelVector() = default;
    KernelVector(float x, float y) : count(2), v{x, y, 0, 0} {}
    KernelVector(float x, float y, float z) : count(3), v{x, y, z, 0} {}
    KernelVector(float x, float y, float z, float w) : count(4), v{x, y, z, w} {}
    bool operator==(const KernelVector&) const = default;
};

struct KernelArgument {
    using Value = std::variant<KernelImage, float, qint64, double, KernelVector>;
    QString name;
    Value value;

    bool isImage() const { return std::holds_alternative<KernelImage>(value); }
    // Every number as the float the kernel sees; 0 for images and vectors.
    float number() const;
    KernelImage image() const;
    KernelVector vector() const;
};

using KernelArguments = QList<KernelArgument>;

// A kernel's reading of its argument list by name. Each lookup that finds no
// argument of that name gives a zero value and marks the reading incomplete;
// a kernel refuses an incomplete reading as it refuses a short list. Lists
// are short, so a lookup is a scan.
class ArgumentsByName {
public:
    explicit ArgumentsByName(const KernelArguments& arguments) : arguments_(arguments) {}

    // The argument called `name`, or null (which marks the reading incomplete).
    const KernelArgument* find(const char* name) const;
    // The number, vector or image called `name` (KernelArgument's
    // conversions); zero, an empty vector or a null image when absent.
    float number(const char* name) const;
    KernelVector vector(const char* name) const;
    KernelImage image(const char* name) const;

    // Every lookup so far found its argument.
    bool complete() const { return complete_; }

private:
    const KernelArguments& arguments_;
    mutable bool complete_ = true;
};

// The n-th image argument (0 for the first image), or a null image.
KernelImage imageArgument(const KernelArguments& arguments, int index);
