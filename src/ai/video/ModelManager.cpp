#include "ai/video/ModelManager.h"

#include "platform/log/Log.h"

#include <QString>

#include <memory>

namespace {
std::unique_ptr<ModelManager>& instance()
{
    static std::unique_ptr<ModelManager> manager;
    return manager;
}
} // namespace

ModelManager& ModelManager::shared()
{
    if (!instance())
        instance() = std::make_unique<ModelManager>();
    return *instance();
}

void ModelManager::resetShared() { instance().reset(); }

void ModelManager::resumeVideoJob()
{
    ++resumeRequests_;
    platform::debugLog(QStringLiteral("resumeVideoJob: no stored job"));
}
