// The gallery pager over three generated pictures, opened on the last, and
// the demo picture picker over the program's inspiration pictures, both at
// the popup size they are presented with.
#include "Fixtures.h"
#include "ScreenRegistry.h"

#include "ai/image/DemoImagesView.h"
#include "browse/explore/ImageViewHost.h"
#include "catalogue/KestruneData.h"

namespace screenshots {

void registerPagerGalleryScreens(ScreenRegistry& registry)
{
    const QSize popup(1500, 1200);
    registry.registerScreen(
        QStringLiteral("demo-picker"),
        [](ScreenContext&) -> std::unique_ptr<QWidget> {
            // Fills the shared catalogue before the picker over those pictures is built.
            KestruneData::shared().loadInspirationImages();
            auto picker = std::make_unique<DemoImagesView>();
            picker->demoImageCategory = DemoImagesCategory::image;
            picker->hideButtons = true;
            return picker;
        },
        popup);
    registry.registerScreen(
        QStringLiteral("image-pager"),
        [](ScreenContext&) -> std::unique_ptr<QWidget> {
            const char* prompts[] = {
                "a quiet harbour at dawn, fishing boats resting on still water, soft pink mist over the hills",
                "a lighthouse on a rock in a storm, waves breaking white, dramatic sky",
                "an alpine lake at golden hour, long shadows across the water, a lone cabin on the far shore",
            };
            QList<GalleryImage> images;
            // The bound is written by hand and must match the number of prompts; a larger one
            // would read past the array.
            for (int k = 0; k < 3; ++k) {
                GalleryImage image;
                image.ID = QString::number(k);
                // Latin-1 decoding takes one byte per character, so the prompts should stay plain
                // ASCII.
                image.prompt = QString::fromLatin1(prompts[k]);
                // Only the middle picture is portrait: k = 1 gives 1024 x 1536 with seed 4, while
                // k = 0 and 2 give 1536 x 1024 with seeds 3 and 5.
                image.icon = scenePicture(k == 1 ? 1024 : 1536, k == 1 ? 1536 : 1024, 3 + k);
                images << image;
            }
            auto host = std::make_unique<ImageViewHost>();
            // Index 2 is the last of the three. The index, the current image and the list are set
            // separately, so a change to one must be carried to the others.
            host->currentIndex = 2;
            host->currentImage = images[2];
            host->images = images;
            return host;
        },
        popup);
}

} // namespace screenshots
