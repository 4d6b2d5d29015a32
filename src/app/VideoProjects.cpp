/*
 * Adapts the video jobs' creator interface to the shared manager, with one stateless object that
 * the install call shares out.
 */
#include "app/VideoProjects.h"

#include "ai/video/VideoProjectCreator.h"
#include "app/KestruneManager.h"
#include "platform/log/Log.h"

#include <memory>

namespace {

class CoordinatorVideoProjects final : public VideoProjectCreator {
public:
    void createProjectVideo(const QImage& image, const QString& prompt, const QString& model,
                            const QString& videoFileName) override
    {
        // The interface returns nothing, so a project that could not be written shows up in the
        // debug log alone.
        if (!KestruneManager::shared().createProjectVideo(image, prompt, model, videoFileName))
            platform::debugLog(QStringLiteral("createProjectVideo: no project written"));
    }
};

} // namespace

void installVideoProjectCreator() { VideoProjectCreator::install(std::make_shared<CoordinatorVideoProjects>()); }
