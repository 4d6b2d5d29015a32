// The photo grid over a generated library, and its long-press preview.
#include "Fixtures.h"
#include "ScreenRegistry.h"

#include "media/photogrid/PDLCustomImagePicker.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/photos/PhotoLibrary.h"

#include <QBuffer>
#include <QPointer>

namespace screenshots {

namespace {

// `count` scenes as JPEG photos; every seventh a favourite, every eleventh with depth.
void fillLibrary(ScreenContext& context, int count)
{
    platform::PhotoLibrary& library = platform::PhotoLibrary::shared();
    library.setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
    for (int k = 0; k < count; ++k) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        scenePicture(k % 4 == 1 ? 400 : 600, k % 4 == 1 ? 600 : 400, k).save(&buffer, "JPEG", 85);
        platform::PhotoAssetTraits traits;
        traits.favorite = k % 7 == 3;
        traits.kind = k % 11 == 5 ? platform::PhotoAssetKind::depthEffect : platform::PhotoAssetKind::standard;
        library.performChangesCreatingImageAsset(jpeg, QString(), traits,
                                                 [](std::optional<platform::PhotoAsset>, QString) {});
    }
    context.advance(0.1);
}

} // namespace

void registerPhotoGridScreens(ScreenRegistry& registry)
{
    // The first page of a library of 130 photos.
    registry.registerScreen(QStringLiteral("photo-grid"), [](ScreenContext& context) -> std::unique_ptr<QWidget> {
        fillLibrary(context, 130);
        auto picker = std::make_unique<PDLCustomImagePicker>();
        picker->enableEpicPhotos(true);
        return picker;
    }, ScreenRegistry::defaultSize, 1.0);

    // A photo held down: shown large over the dimmed grid.
    registry.registerScreen(QStringLiteral("photo-grid-preview"), [](ScreenContext& context) -> std::unique_ptr<QWidget> {
        fillLibrary(context, 40);
        auto picker = std::make_unique<PDLCustomImagePicker>();
        QPointer<PDLCustomImagePicker> guard(picker.get());
        platform::Dispatch::mainAfter(0.5, [guard] {
            if (guard)
                guard->showPreview(2);
        });
        return picker;
    }, ScreenRegistry::defaultSize, 1.0);
    // Full-screen screens: they cover the whole window.
    registry.setPresentation(QStringLiteral("photo-grid"), Presentation::fullScreen);
    registry.setPresentation(QStringLiteral("photo-grid-preview"), Presentation::fullScreen);
}

} // namespace screenshots
