/*
 * Builds the nodes of the render recipe and reads arguments back out of them. A KernelImage shares
 * one immutable node, and a node's argument list can hold further images, so the recipe forms a
 * graph. Kernels reach their inputs through ArgumentsByName, which finds an argument by name and
 * leaves the type conversion to KernelArgument.
 */
#include "render/kernels/KernelImage.h"

#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"

// Holds either a bitmap with no kernel, or a kernel with its region rule and arguments and a null
// bitmap; the extent is set in both cases.
struct KernelImage::Node {
    QImage bitmap;
    QRect extent;
    std::shared_ptr<const KernelEntry> kernel;
    RegionOfInterest roi;
    KernelArguments arguments;
};

KernelImage KernelImage::fromImage(const QImage& image)
{
    KernelImage result;
    if (image.isNull())
        return result;
    auto node = std::make_shared<Node>();
    node->bitmap = image;
    node->extent = QRect(QPoint(0, 0), image.size());
    result.node_ = std::move(node);
    return result;
}

KernelImage KernelImage::applied(std::shared_ptr<const KernelEntry> kernel, const QRect& extent,
                                 RegionOfInterest roi, const KernelArguments& arguments)
{
    KernelImage result;
    // The node is made whatever the extent, so the result is non-null even when the extent is
    // empty.
    auto node = std::make_shared<Node>();
    node->extent = extent;
    node->kernel = std::move(kernel);
    node->roi = std::move(roi);
    node->arguments = arguments;
    result.node_ = std::move(node);
    return result;
}

QRect KernelImage::extent() const { return node_ ? node_->extent : QRect(); }

QImage KernelImage::bitmap() const { return node_ ? node_->bitmap : QImage(); }

const KernelEntry* KernelImage::kernel() const { return node_ ? node_->kernel.get() : nullptr; }

const KernelArguments& KernelImage::arguments() const
{
    // The function returns a reference, so a null image needs an empty list that outlives the
    // call.
    static const KernelArguments none;
    return node_ ? node_->arguments : none;
}

QRect KernelImage::regionOfInterest(int imageIndex, const QRect& requested) const
{
    // Without a region rule, as for a bitmap source, the requested rectangle is passed back
    // unchanged.
    if (!node_ || !node_->roi)
        return requested;
    return node_->roi(imageIndex, requested);
}

float KernelArgument::number() const
{
    if (const auto* f = std::get_if<float>(&value))
        return *f;
    if (const auto* i = std::get_if<qint64>(&value))
        return float(*i);
    if (const auto* d = std::get_if<double>(&value))
        return float(*d);
    return 0.f;
}

KernelImage KernelArgument::image() const
{
    if (const auto* i = std::get_if<KernelImage>(&value))
        return *i;
    return {};
}

KernelVector KernelArgument::vector() const
{
    if (const auto* v = std::get_if<KernelVector>(&value))
        return *v;
    return {};
}

const KernelArgument* ArgumentsByName::find(const char* name) const
{
    const QLatin1String wanted(name);
    // The first match wins when a name occurs twice. Only the name is compared: an argument of
    // another type still counts as found, and the conversion then gives its zero value.
    for (const KernelArgument& argument : arguments_)
        if (argument.name == wanted)
            return &argument;
    // Nothing sets this back to true, so one check of complete() after the last lookup covers them
    // all.
    complete_ = false;
    return nullptr;
}

float ArgumentsByName::number(const char* name) const
{
    const KernelArgument* argument = find(name);
    return argument ? argument->number() : 0.f;
}

KernelVector ArgumentsByName::vector(const char* name) const
{
    const KernelArgument* argument = find(name);
    return argument ? argument->vector() : KernelVector();
}

KernelImage ArgumentsByName::image(const char* name) const
{
    const KernelArgument* argument = find(name);
    return argument ? argument->image() : KernelImage();
}

KernelImage imageArgument(const KernelArguments& arguments, int index)
{
    int seen = 0;
    for (const KernelArgument& a : arguments) {
        if (!a.isImage())
            continue;
        // Only images advance the count: in a list of image, float, image, index 1 picks the third
        // argument.
        if (seen++ == index)
            return a.image();
    }
    return {};
}
