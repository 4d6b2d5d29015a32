#include "app/KestruneManager.h"

#include "app/SplitViewController.h"
#include "editor/MainViewController.h"

#include <memory>

namespace {

std::unique_ptr<KestruneManager>& instance()
{
    static std::unique_ptr<KestruneManager> manager;
    return manager;
}

} // namespace

KestruneManager& KestruneManager::shared()
{
    if (!instance())
        instance() = std::make_unique<KestruneManager>();
    return *instance();
}

void KestruneManager::resetShared() { instance().reset(); }
