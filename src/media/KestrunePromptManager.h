// Saves generated pictures to the photo library with the prompt that made
// them in the file's metadata (see platform/photos/PromptMetadata.h). The
// picture is encoded as PNG when the session's image format setting is 2 and
// as JPEG otherwise. Without add access to the library it falls back to the
// plain save-to-album call, which stores the pixels without metadata and asks
// for access itself when the user has not decided. After a save with
// metadata, the coordinator's menu state returns to editing. Main thread.
#pragma once

#include <QImage>
#include <QString>

class KestrunePromptManager {
public:
    static KestrunePromptManager& shared();

    // The setting that holds the product's web domain; empty by default.
    static constexpr const char* webDomainSetting = "web_domain";

    void saveImage(const QImage& image, const QString& prompt);
};
