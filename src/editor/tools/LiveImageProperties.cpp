#include "editor/tools/LiveImageProperties.h"

#include "model/OEImage.h"
#include "render/KestruneCore.h"

std::shared_ptr<OEImageProperties> liveImageProperties()
{
    const auto image = KestruneCore::shared().image();
    return image ? image->ip : nullptr;
}
