// The one render core of the editor: the base photograph with its live
// image properties, the current preset, the sky mask and the context that
// draws the final picture; it renders the photograph through the fixed
// chain of stages (RenderChain) and draws the preset thumbnails.
//
// Renders work on a snapshot of what they read. On the main thread the
// snapshot is taken directly; a render called from another thread (the
// editor's sky-video frames) has the main thread take it, so the live
// record is never read while the main thread writes it.
#pragma once

#include "model/RenderCoreInterface.h"
#include "render/RenderChain.h"

#include <QImage>

#include <memory>
#include <optional>

class KernelRegistry;
class OEImage;
class OEPreset;
class RenderContext;
class SkyFilter;

class KestruneCore : public RenderCoreInterface {
public:
    // The one render core, made on first use over the program's kernel library.
    static KestruneCore& shared();
    // Drops the shared instance (tests, between service sets).
    static void resetShared();
    // Makes `shared()` the answer of RenderCoreInterface::shared().
    static void installAsRenderCore();

    explicit KestruneCore(const KernelRegistry& library);
    ~KestruneCore() override;
    KestruneCore(const KestruneCore&) = delete;
    KestruneCore& operator=(const KestruneCore&) = delete;

    // RenderCoreInterface
    std::shared_ptr<OEImage> image() const override { return image_; }
    QImage maskImage() const override { return maskImage_; }
    void applyPreset(qint64 presetNumber) override;

    bool maskVisible = false;
    // Draws the final picture; renders yield no image until it is set.
    std::shared_ptr<RenderContext> context;
    // Private copy of the current catalogue preset.
    std::shared_ptr<OEPreset> preset;
    QImage thumbnail0;
    int thumbnailSize = 70;
    std::shared_ptr<OEPreset> thumbnail_preset;
    OEImageProperties thumbnail_ip;
    std::unique_ptr<SkyFilter> skyFilter;
    QImage skyHistogram;
    // The lens-blur stage of the chain (left out while none is installed).
    LensStageBuilder lensStage;

    // The "blankMask.png" image, loaded once for the whole process.
    static QImage blankMaskImage();

    void setImage(std::shared_ptr<OEImage> newImage);
    void setMaskImage(const QImage& mask);
    void selectPreset(qint64 presetNumber);
    std::optional<QImage> renderImage(bool draft, bool topGradientPass);

    // What a render reads, copied; main thread only.
    RenderSnapshot snapshot(bool draft, bool topGradientPass) const;
    // The render of a snapshot; any thread.
    std::optional<QImage> render(const RenderSnapshot& snapshot) const;

    QImage presetThumbnail(qint64 presetNumber);
    void applyPresetToThumbnail(qint64 presetNumber);

    // `image` scaled to fill a square of `side` pixels, cropped to its
    // centre, corners rounded by `cornerRadius` pixels (transparent outside).
    static QImage squareThumbnail(const QImage& image, int side, double cornerRadius);
    // A resource image by a name read from a document or catalogue: only a
    // plain resource name is looked up; anything else gives `fallback`.
    static QImage resourceImage(const std::optional<QString>& name, const QString& fallback);

private:
    std::optional<QImage> renderThumbnail() const;

    const KernelRegistry& library_;
    std::shared_ptr<OEImage> image_;
    QImage maskImage_;
};

// Writes the twenty preset values the render core copies into image
// properties (the preset's grain becomes filmGrain, its three colour shifts
// colorShift); every other field keeps its value.
void writePresetValues(const OEPreset& preset, OEImageProperties& ip);
