// The one render core of the editor: the base photograph with its live
// image properties, the current preset, the sky mask and the context that
// draws the final picture; it renders the photograph through the fixed
// chain of stages (RenderChain) and draws the preset thumbnails.
//
// Renders work on a snapshot of what they read. The live photograph, its
// record, the preset and the mask belong to the main thread: only the main
// thread renders them directly (renderImage, presetThumbnail) or copies them
// into a snapshot (snapshot, thumbnailSnapshot). Work off the main thread
// (the editor's sky-video frames, thumbnail batches) renders snapshots that
// the main thread handed it, and never waits for the main thread.
#pragma once

#include "model/RenderCoreInterface.h"
#include "render/RenderChain.h"
#include "render/RenderPlan.h"

#include <QImage>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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
    // Main thread only: called from any other thread it yields no image at
    // once (render a snapshot there instead).
    std::optional<QImage> renderImage(bool draft, bool topGradientPass);

    // What a render reads, copied; main thread only (elsewhere a snapshot
    // without a photograph, whose render yields nothing).
    RenderSnapshot snapshot(bool draft, bool topGradientPass) const;
    // The render of a snapshot; any thread.
    std::optional<QImage> render(const RenderSnapshot& snapshot) const;

    // Main thread only (a null image elsewhere).
    QImage presetThumbnail(qint64 presetNumber);
    void applyPresetToThumbnail(qint64 presetNumber);

    // What the thumbnail of a catalogue preset reads, copied; main thread
    // only. Nothing for a preset the catalogue does not hold or without a
    // photograph. Leaves thumbnail_preset and thumbnail_ip alone.
    std::optional<ThumbnailSnapshot> thumbnailSnapshot(qint64 presetNumber) const;
    // The finished thumbnail of a snapshot (a rounded square of
    // thumbnailSize pixels); nothing when its render yields no image. Any thread.
    std::optional<QImage> renderThumbnail(const ThumbnailSnapshot& snapshot) const;
    // The thumbnails of several snapshots, rendered side by side on the
    // thread pool (one preset per task); any thread.
    std::vector<std::optional<QImage>> renderThumbnails(const std::vector<ThumbnailSnapshot>& snapshots) const;
    // The same from the snapshots alone, with squares of `side` pixels, for
    // workers that outlive the core; any thread.
    static std::optional<QImage> renderThumbnailSnapshot(const ThumbnailSnapshot& snapshot, int side,
                                                         const KernelRegistry& library);
    static std::vector<std::optional<QImage>> renderThumbnailSnapshots(const std::vector<ThumbnailSnapshot>& snapshots,
                                                                       int side, const KernelRegistry& library);
    // The thumbnails of several presets, as presetThumbnail would draw them
    // one after another, rendered side by side; main thread only (null
    // images elsewhere).
    QList<QImage> presetThumbnails(const QList<qint64>& presetNumbers);

    // `image` scaled to fill a square of `side` pixels, cropped to its
    // centre, corners rounded by `cornerRadius` pixels (transparent outside).
    static QImage squareThumbnail(const QImage& image, int side, double cornerRadius);
    // A resource image by a name read from a document or catalogue: only a
    // plain resource name is looked up; anything else gives `fallback`.
    static QImage resourceImage(const std::optional<QString>& name, const QString& fallback);

    // Stages the draft renders found prepared by the draft before (a drag
    // changes one value; the tables of the others are kept).
    int reusedDraftStages() const;

private:
    const KernelRegistry& library_;
    // The prepared stages of the last draft, for the next one; a draft that
    // finds them in use (another thread's draft) prepares its own.
    mutable std::mutex draftPlansMutex_;
    mutable PreparedKernelCache draftPlans_;
    std::shared_ptr<OEImage> image_;
    QImage maskImage_;
};

// Writes the twenty preset values the render core copies into image
// properties (the preset's grain becomes filmGrain, its three colour shifts
// colorShift); every other field keeps its value.
void writePresetValues(const OEPreset& preset, OEImageProperties& ip);
