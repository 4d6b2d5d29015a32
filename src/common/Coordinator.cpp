/*
 * Keeps one borrowed pointer to the installed coordinator and one owned fallback, which is built
 * when first asked for while nothing is installed.
 */
#include "common/Coordinator.h"

#include <memory>

namespace {

Coordinator*& installed()
{
    static Coordinator* coordinator = nullptr;
    return coordinator;
}

std::unique_ptr<Coordinator>& plain()
{
    static std::unique_ptr<Coordinator> coordinator;
    return coordinator;
}

} // namespace

Coordinator::~Coordinator()
{
    // Without this, shared() could return a destroyed coordinator.
    if (installed() == this)
        installed() = nullptr;
}

Coordinator& Coordinator::shared()
{
    if (Coordinator* coordinator = installed())
        return *coordinator;
    if (!plain())
        plain() = std::make_unique<Coordinator>();
    return *plain();
}

void Coordinator::install(Coordinator* coordinator)
{
    installed() = coordinator;
    // Dropping the fallback discards its menu state, so the next one starts in editMode.
    if (!coordinator)
        plain().reset();
}
