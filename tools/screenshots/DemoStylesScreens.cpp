// The style picker over the program's own remix styles, one of them chosen,
// at the popup size.
#include "ScreenRegistry.h"

#include "ai/image/ImageStylesViewHost.h"
#include "ai/video/ModelManager.h"
#include "catalogue/KestruneData.h"

namespace screenshots {

void registerDemoStylesScreens(ScreenRegistry& registry)
{
    registry.registerScreen(
        QStringLiteral("image-styles"),
        [](ScreenContext&) -> std::unique_ptr<QWidget> {
            KestruneData::shared().loadRemixStyleTypes();
            if (KestruneData::shared().remixStyleTypes.size() < 3)
                return nullptr;
            ModelManager::shared().setStyleID(int(KestruneData::shared().remixStyleTypes[2].styleID));
            return std::make_unique<ImageStylesViewHost>();
        },
        QSize(1500, 1200));
}

} // namespace screenshots
