// The live properties of the base photo, as the tools edit them: those of
// the render core's installed photo, or none before the first photo.
#pragma once

#include <memory>

struct OEImageProperties;

std::shared_ptr<OEImageProperties> liveImageProperties();
