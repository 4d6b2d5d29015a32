// The image value of the render recipe: either a photo or texture held as
// an 8-bit bitmap, or a kernel applied to an argument list over an extent.
// Building one computes nothing; the executor runs the recipe when the
// final picture is drawn. Values are immutable and cheap to copy, so a
// recipe can be handed to another thread.
#pragma once

#include <QImage>
#include <QRect>

#include <functional>
#include <memory>

struct KernelEntry;
struct KernelArgument;
template <typename T> class QList;

// Answers, for an image argument's index (0 for the first image) and a
// requested output rectangle, the rectangle of that image the kernel reads.
using RegionOfInterest = std::function<QRect(int imageIndex, const QRect& requested)>;

class KernelImage {
public:
    KernelImage() = default;

    // A bitmap source; a null image gives a null KernelImage.
    static KernelImage fromImage(const QImage& image);
    // A kernel application (what a filter's outputImage builds).
    static KernelImage applied(std::shared_ptr<const KernelEntry> kernel, const QRect& extent,
                               RegionOfInterest roi, const QList<KernelArgument>& arguments);

    bool isNull() const { return !node_; }
    QRect extent() const;
    // For a source: its bitmap; null for a kernel application.
    QImage bitmap() const;
    // For a kernel application: its kernel, arguments and region rule.
    const KernelEntry* kernel() const;
    const QList<KernelArgument>& arguments() const;
    QRect regionOfInterest(int imageIndex, const QRect& requested) const;

private:
    struct Node;
    std::shared_ptr<const Node> node_;
};
