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

void ModelManager::setIsLoading(bool value)
{
    if (isLoading_ == value)
        return;
    isLoading_ = value;
    emit changed();
}

void ModelManager::setIsComplete(bool value)
{
    if (isComplete_ == value)
        return;
    isComplete_ = value;
    emit changed();
}

void ModelManager::setThumbnail(std::optional<QImage> value)
{
    thumbnail_ = std::move(value);
    emit changed();
}

void ModelManager::resumeVideoJob()
{
    ++resumeRequests_;
    platform::debugLog(QStringLiteral("resumeVideoJob: no stored job"));
}
