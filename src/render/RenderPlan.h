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

// Flattens a recipe (each stage's first image argument leads back to the
// source) and prepares every stage for the recipe's extent. Nothing when the
// recipe is null, a stage's first image is not the picture before it, or a
// stage cannot be prepared (a missing or malformed table, guide or texture).
std::optional<RenderPlan> preparePlan(const KernelImage& recipe);
