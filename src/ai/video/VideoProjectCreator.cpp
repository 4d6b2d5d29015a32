/*
 * Keeps the installed creator in one shared slot; installing replaces it, and the slot is null
 * until then.
 */
#include "ai/video/VideoProjectCreator.h"

namespace {
std::shared_ptr<VideoProjectCreator>& current()
{
    static std::shared_ptr<VideoProjectCreator> creator;
    return creator;
}
} // namespace

VideoProjectCreator* VideoProjectCreator::installed() { return current().get(); }

void VideoProjectCreator::install(std::shared_ptr<VideoProjectCreator> creator) { current() = std::move(creator); }
