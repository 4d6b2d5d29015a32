// Saves generated pictures to the photo library with the prompt that made
// them in the file's metadata (see platform/photos/PromptMetadata.h). The
// picture is encoded as PNG when the session's image format setting is 2 and
// as JPEG otherwise. While add access is undecided it asks for it first.
// Without add access it falls back to the plain save-to-album call, which
// stores the pixels without metadata. After a save with
// metadata, the coordinator's menu state returns to editing. Main thread.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {
class PhotoLibrary;
enum class PhotoAuthorizationStatus;
} // namespace platform

class KestrunePromptManager {
public:
    static KestrunePromptManager& shared();

    // The setting that holds the product's web domain; empty by default.
    static constexpr const char* webDomainSetting = "web_domain";

    // Encodes the picture with its prompt in the format setting's type and
    // adds it through the change request when add access is authorized;
    // otherwise hands the bare picture to the plain save. While access is
    // undecided it asks first and takes the path the answer allows.
    void saveImage(const QImage& image, const QString& prompt);

private:
    static void saveDecided(platform::PhotoLibrary& library, platform::PhotoAuthorizationStatus status,
                            const QImage& image, const QByteArray& encoded);
};
