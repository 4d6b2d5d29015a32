/*
 * Turns a nested recipe into a flat list of prepared stages, source side first, reusing prepared
 * kernels from an earlier plan. preparePlan walks from the output back to the bitmap, then goes
 * over the stages in that same order to give each its region and prepared form. The cache has two
 * generations: find searches only last_, keep appends only to next_, and startPlan turns the
 * second into the first. So startPlan must come before a plan's lookups, and a kept stage can
 * first be found by a later plan.
 */
#include "render/RenderPlan.h"

#include "render/kernels/KernelRegistry.h"

#include <algorithm>
#include <variant>

QStringList RenderPlan::stageNames() const
{
    QStringList names;
    for (const PlannedStage& s : stages)
        names << s.name;
    return names;
}

namespace {

// Whether two argument lists prepare the same kernel. The first image is
// the stage's input, whose pixels no prepare step reads: only its size
// counts. Other images count as the same when they are the same bitmap.
bool sameArguments(const KernelArguments& a, const KernelArguments& b)
{
    if (a.size() != b.size())
        return false;
    bool input = true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const KernelArgument& x = a[i];
        const KernelArgument& y = b[i];
        // Equal variant indexes let the std::get calls on y below succeed; a qint64 1 and a float
        // 1 therefore count as different.
        if (x.name != y.name || x.value.index() != y.value.index())
            return false;
        if (x.isImage()) {
            const KernelImage p = x.image(), q = y.image();
            if (input) {
                input = false;
                if (p.extent() != q.extent())
                    return false;
                continue;
            }
            // An image that is itself a kernel's result never matches, so its stage is prepared
            // anew.
            if (p.kernel() || q.kernel() || p.bitmap().cacheKey() != q.bitmap().cacheKey())
                return false;
        } else if (const float* f = std::get_if<float>(&x.value)) {
            // NaN equals nothing, so a NaN argument leads to a new preparation.
            if (!(*f == std::get<float>(y.value)))
                return false;
        } else if (const qint64* n = std::get_if<qint64>(&x.value)) {
            if (*n != std::get<qint64>(y.value))
                return false;
        } else if (const double* d = std::get_if<double>(&x.value)) {
            if (!(*d == std::get<double>(y.value)))
                return false;
        } else if (!(std::get<KernelVector>(x.value) == std::get<KernelVector>(y.value))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::shared_ptr<const PreparedKernel> PreparedKernelCache::find(const KernelEntry* kernel, const QRect& extent,
                                                                const KernelArguments& arguments) const
{
    for (const Entry& e : last_)
        if (e.kernel == kernel && e.extent == extent && sameArguments(e.arguments, arguments)) {
            ++reused_;
            return e.prepared;
        }
    return nullptr;
}

void PreparedKernelCache::keep(const KernelEntry* kernel, const QRect& extent, const KernelArguments& arguments,
                               std::shared_ptr<const PreparedKernel> prepared)
{
    next_.push_back(Entry{kernel, extent, arguments, std::move(prepared)});
}

void PreparedKernelCache::startPlan()
{
    // A plan that kept nothing, such as one from a null recipe, leaves last_ for the plan after
    // it.
    if (!next_.empty())
        last_ = std::move(next_);
    next_.clear();
}

void PreparedKernelCache::clear()
{
    last_.clear();
    next_.clear();
}

std::optional<RenderPlan> preparePlan(const KernelImage& recipe, PreparedKernelCache* cache)
{
    if (cache)
        cache->startPlan();
    if (recipe.isNull())
        return std::nullopt;
    std::vector<KernelImage> chain; // output first
    KernelImage current = recipe;
    while (current.kernel()) {
        chain.push_back(current);
        current = imageArgument(current.arguments(), 0);
        if (current.isNull())
            return std::nullopt;
    }
    if (current.bitmap().isNull())
        return std::nullopt;

    RenderPlan plan;
    plan.source = current.bitmap();
    plan.extent = recipe.extent();
    // Regions grow back from the output through each stage's rule for its input.
    QRect region = plan.extent;
    std::vector<PlannedStage> reversed;
    for (const KernelImage& node : chain) {
        PlannedStage stage;
        stage.kernel = node.kernel();
        stage.name = node.kernel()->name;
        stage.arguments = node.arguments();
        // Here region is still what the following stage reads, or the full extent for the output
        // stage; it moves on to this stage's input further down.
        stage.region = region;
        if (node.extent() != plan.extent)
            return std::nullopt;
        std::shared_ptr<const PreparedKernel> prepared =
            cache ? cache->find(node.kernel(), node.extent(), node.arguments()) : nullptr;
        if (!prepared && node.kernel()->prepare)
            prepared = node.kernel()->prepare(node.arguments(), node.extent());
        // Null here means either that the kernel has no prepare function or that prepare returned
        // nothing.
        if (!prepared)
            return std::nullopt;
        // Found stages are kept again too: the next startPlan replaces last_ as a whole, so one
        // left out would be missed by the next plan.
        if (cache)
            cache->keep(node.kernel(), node.extent(), node.arguments(), prepared);
        stage.prepared = std::move(prepared);
        // Clipping to the source turns columns -3 to 10 into 0 to 10.
        region = node.regionOfInterest(0, region).intersected(QRect(QPoint(0, 0), plan.source.size()));
        reversed.push_back(std::move(stage));
    }
    // For a photo through A, then B, reversed holds B, A and the stages become A, B.
    plan.stages.assign(std::make_move_iterator(reversed.rbegin()), std::make_move_iterator(reversed.rend()));
    return plan;
}
