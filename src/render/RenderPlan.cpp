#include "render/RenderPlan.h"

#include "render/kernels/KernelRegistry.h"

#include <algorithm>

QStringList RenderPlan::stageNames() const
{
    QStringList names;
    for (const PlannedStage& s : stages)
        names << s.name;
    return names;
}

std::optional<RenderPlan> preparePlan(const KernelImage& recipe)
{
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
        stage.region = region;
        if (node.extent() != plan.extent)
            return std::nullopt;
        auto prepared = node.kernel()->prepare ? node.kernel()->prepare(node.arguments(), node.extent()) : nullptr;
        if (!prepared)
            return std::nullopt;
        stage.prepared = std::move(prepared);
        region = node.regionOfInterest(0, region).intersected(QRect(QPoint(0, 0), plan.source.size()));
        reversed.push_back(std::move(stage));
    }
    plan.stages.assign(std::make_move_iterator(reversed.rbegin()), std::make_move_iterator(reversed.rend()));
    return plan;
}
