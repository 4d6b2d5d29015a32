/*
 * Encodes a picture together with its prompt and files it in the photo library, settling the
 * encoding first and the permission second. An encoding failure therefore skips the access check
 * and goes straight to the plain save. Otherwise the known status, or the user's answer to a fresh
 * request, leads to one shared decision between the metadata save and the plain one. The finished
 * bytes travel with the request, so nothing is encoded again once the answer arrives.
 */
#include "media/KestrunePromptManager.h"

#include "common/Coordinator.h"
#include "model/SessionManager.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/PromptMetadata.h"
#include "platform/settings/Settings.h"

KestrunePromptManager& KestrunePromptManager::shared()
{
    // Stateless, so one plain instance serves every caller and every test.
    static KestrunePromptManager manager;
    return manager;
}

void KestrunePromptManager::saveImage(const QImage& image, const QString& prompt)
{
    const platform::EncodedImageFormat format = SessionManager::shared().defaultImageFormat == 2
                                                    ? platform::EncodedImageFormat::png
                                                    : platform::EncodedImageFormat::jpeg;
    // Trimming turns a setting of nothing but blanks into the same empty string as the default.
    const QString webDomain =
        platform::Services::current().settings().value(QString::fromLatin1(webDomainSetting)).trimmed();
    QString error;
    const std::optional<QByteArray> encoded =
        platform::encodeWithPromptMetadata(image, format, prompt, webDomain, &error);

    platform::PhotoLibrary& library = platform::PhotoLibrary::shared();
    if (!encoded) {
        // The picture still reaches the library, without its prompt.
        platform::debugLog(QStringLiteral("Finalizing the image file failed: ") + error);
        library.saveImageToAlbum(image);
        return;
    }
    const platform::PhotoAuthorizationStatus status = library.authorizationStatus(platform::PhotoAccessLevel::addOnly);
    if (status == platform::PhotoAuthorizationStatus::notDetermined) {
        // Undecided (the first save of a run): ask first, so an answer of
        // yes saves this picture with its prompt and in the chosen format
        // rather than through the plain save without either.
        library.requestAuthorization(platform::PhotoAccessLevel::addOnly,
                                     [&library, image, bytes = *encoded](platform::PhotoAuthorizationStatus answer) {
                                         // The decision is moved to the main queue whatever queue
                                         // the answer arrives on. Image and bytes are captured by
                                         // value because saveImage may have returned by then.
                                         platform::Dispatch::main([&library, image, bytes, answer] {
                                             saveDecided(library, answer, image, bytes);
                                         });
                                     });
        return;
    }
    saveDecided(library, status, image, *encoded);
}

void KestrunePromptManager::saveDecided(platform::PhotoLibrary& library, platform::PhotoAuthorizationStatus status,
                                        const QImage& image, const QByteArray& encoded)
{
    // Denied, or still undecided after asking, is treated alike here: anything but authorized gets
    // the plain save.
    if (status != platform::PhotoAuthorizationStatus::authorized) {
        library.saveImageToAlbum(image);
        return;
    }
    library.performChangesCreatingImageAsset(
        encoded, QString(), [](std::optional<platform::PhotoAsset> asset, const QString& failure) {
            // A failed change request is logged and leaves the menu state as it was.
            if (!asset) {
                platform::debugLog(QStringLiteral("Error occurred while saving photo to photo library: ") + failure);
                return;
            }
            platform::Dispatch::main([] { Coordinator::shared().menuState = MenuState::editMode; });
        });
}
