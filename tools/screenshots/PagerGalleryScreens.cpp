// The demo picture picker over the program's inspiration pictures, at the
// popup size the AI screens present it with.
#include "ScreenRegistry.h"

#include "browse/explore/DemoImagesView.h"
#include "catalogue/KestruneData.h"

namespace screenshots {

void registerPagerGalleryScreens(ScreenRegistry& registry)
{
    const QSize popup(1500, 1200);
    registry.registerScreen(
        QStringLiteral("demo-picker"),
        [](ScreenContext&) -> std::unique_ptr<QWidget> {
            KestruneData::shared().loadInspirationImages();
            auto picker = std::make_unique<DemoImagesView>();
            picker->demoImageCategory = DemoImagesCategory::image;
            picker->hideButtons = true;
            return picker;
        },
        popup);
}

} // namespace screenshots
