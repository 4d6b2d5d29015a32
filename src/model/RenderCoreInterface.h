// What the document model needs of the render core: its base photo (whose
// `ip` is the live image-properties record), its sky mask and its preset
// application. The render core implements this; tests use a fake.
#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class OEImage;
class QImage;

class RenderCoreInterface {
public:
    virtual ~RenderCoreInterface() = default;

    // The installed base photo; empty until the editor installs the first one.
    virtual std::shared_ptr<OEImage> image() const = 0;
    // The current sky mask; a null image when there is none.
    virtual QImage maskImage() const = 0;
    // Writes the catalogue preset's values into the live record. Callers make
    // sure a base photo is installed and the preset exists.
    virtual void applyPreset(qint64 presetNumber) = 0;

    // The application's render core, reached through a provider that the
    // program installs at start (so the core itself can stay lazily created);
    // null when no provider is installed.
    static RenderCoreInterface* shared();
    static void setSharedProvider(std::function<RenderCoreInterface*()> provider);
};
