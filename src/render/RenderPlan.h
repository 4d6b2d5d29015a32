// A render made ready to run: the source bitmap and the stages of the
// recipe in order, each with its kernel, its arguments, the region it must
// produce and its prepared form. Built by preparePlan from a recipe; the
// executor (RenderContext) and the single-threaded reference run it.
#pragma once

#include "render/kernels/KernelArguments.h"
#include "render/kernels/PreparedKernel.h"

#include <QImage>
#include <QRect>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

struct KernelEntry;

struct PlannedStage {
    const KernelEntry* kernel = nullptr;
    QString name;
    KernelArguments arguments;
    // The part of the picture this stage must produce for the output.
    QRect region;
    std::shared_ptr<const PreparedKernel> prepared;
};

struct RenderPlan {
    QImage source;
    QRect extent;
    std::vector<PlannedStage> stages;

    QStringList stageNames() const;
};

// Prepared stages kept from one plan to the next: a stage whose kernel,
// extent and arguments are those of a kept one (numbers equal, source
// images the same bitmaps, the stage's input the same size) takes the kept
// prepared form instead of preparing its tables again, so a slider drag
// prepares only the stages its value reaches. Holds the stages of the last
// plan made through it. Not thread-safe: one plan at a time, and the
// renders of its plans one at a time.
class PreparedKernelCache {
public:
    std::shared_ptr<const PreparedKernel> find(const KernelEntry* kernel, const QRect& extent,
                                               const KernelArguments& arguments) const;
    // Stages prepared (or found) since the last startPlan.
    void keep(const KernelEntry* kernel, const QRect& extent, const KernelArguments& arguments,
              std::shared_ptr<const PreparedKernel> prepared);
    void startPlan();
    void clear();
    // Stages found instead of prepared, over the cache's life.
    int reused() const { return reused_; }

private:
    struct Entry {
        const KernelEntry* kernel = nullptr;
        QRect extent;
        KernelArguments arguments;
        std::shared_ptr<const PreparedKernel> prepared;
    };
    std::vector<Entry> last_, next_;
    mutable int reused_ = 0;
};

// Flattens a recipe (each stage's first image argument leads back to the
// source) and prepares every stage for the recipe's extent, taking kept
// stages from `cache` when given. Nothing when the recipe is null, a
// stage's first image is not the picture before it, or a stage cannot be
// prepared (a missing or malformed table, guide or texture).
std::optional<RenderPlan> preparePlan(const KernelImage& recipe, PreparedKernelCache* cache = nullptr);
