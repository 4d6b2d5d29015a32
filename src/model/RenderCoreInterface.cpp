/*
 * Keeps one process-wide provider function and calls it afresh on each request for the render
 * core; no core pointer is cached here.
 */
#include "model/RenderCoreInterface.h"

namespace {
std::function<RenderCoreInterface*()>& provider()
{
    static std::function<RenderCoreInterface*()> instance;
    return instance;
}
} // namespace

RenderCoreInterface* RenderCoreInterface::shared()
{
    return provider() ? provider()() : nullptr;
}

void RenderCoreInterface::setSharedProvider(std::function<RenderCoreInterface*()> newProvider)
{
    provider() = std::move(newProvider);
}
