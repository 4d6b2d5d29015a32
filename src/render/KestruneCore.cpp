/*
 * Keeps the photograph, preset and masks being edited and turns them into pictures in two steps.
 * Main-thread code first copies what a render reads into a snapshot; the render methods then build
 * a kernel chain from that copy, prepare a plan and let the snapshot's context draw it. A render
 * that fails gives an empty optional, which presetThumbnail and presetThumbnails replace with a
 * placeholder picture. setImage has to come first, because thumbnails start from the small square
 * it makes, and nothing is drawn until the context is set.
 */
#include "render/KestruneCore.h"

#include "render/ParallelBands.h"
#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/SkyFilter.h"

#include "catalogue/KestruneData.h"
#include "catalogue/OELoadManager.h"
#include "catalogue/OEPreset.h"
#include "model/OEImage.h"
#include "platform/Services.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

namespace {

// Hands out the pointer itself by reference, so shared() can fill and resetShared() can empty the
// same slot.
std::unique_ptr<KestruneCore>& sharedInstance()
{
    static std::unique_ptr<KestruneCore> instance;
    return instance;
}

platform::Resources& resources() { return platform::Services::current().resources(); }

} // namespace

KestruneCore& KestruneCore::shared()
{
    auto& instance = sharedInstance();
    // Also true after resetShared(): the next call builds a fresh core, and references taken
    // before the reset must no longer be used.
    if (!instance)
        instance = std::make_unique<KestruneCore>(KernelRegistry::shared());
    return *instance;
}

void KestruneCore::resetShared() { sharedInstance().reset(); }

void KestruneCore::installAsRenderCore()
{
    // The lambda captures no instance and asks shared() on each call, so it stays valid across
    // resetShared().
    RenderCoreInterface::setSharedProvider([]() -> RenderCoreInterface* { return &KestruneCore::shared(); });
}

QImage KestruneCore::blankMaskImage()
{
    // Loaded from the service set that is current at the first call; resetShared() does not reload
    // it.
    static const QImage mask = resources().image(QStringLiteral("blankMask.png"));
    return mask;
}

// The core keeps only a reference to the registry, which must outlive it. The sky filter is built
// from the parameter, not from library_: members are initialised in declaration order, and
// library_ is declared after skyFilter.
KestruneCore::KestruneCore(const KernelRegistry& library)
    : preset(std::make_shared<OEPreset>()),
      thumbnail_preset(std::make_shared<OEPreset>()),
      skyFilter(std::make_unique<SkyFilter>(library)),
      lensStage(lensBlurStage),
      library_(library),
      maskImage_(blankMaskImage())
{
}

KestruneCore::~KestruneCore() = default;

// The lens blur amount and blur type are not among the copied values, so they survive a change of
// preset. The table path, grain path and rgbSplitType are not copied either; snapshots read those
// from the preset itself.
void writePresetValues(const OEPreset& p, OEImageProperties& ip)
{
    ip.intensity = p.intensity;
    ip.scanLines = p.scanLines;
    ip.edgeBlur = p.edgeBlur;
    ip.negative = p.negative;
    ip.edgeGlare = p.edgeGlare;
    ip.hueShift = p.hueShift;
    ip.rgbSplit = p.rgbSplit;
    ip.filterIntensity = p.filterIntensity;
    ip.filmGrain = p.grain;
    ip.saturation = p.saturation;
    ip.gamma = p.gamma;
    ip.vignette = p.vignette;
    ip.clarity = p.clarity;
    ip.distortion = p.distortion;
    ip.distortionType = p.distortionType;
    ip.distortionCentered = p.distortionCentered;
    ip.rimBoost = p.rimBoost;
    ip.blurAspect = p.blurAspect;
    ip.apertureType = p.apertureType;
    ip.colorShift = QVector3D(p.colorShiftR, p.colorShiftG, p.colorShiftB);
}

// A 400 x 300 picture with side 70 is scaled to 93 x 70 and then cropped from x = (93 - 70) / 2 =
// 11, y = 0. A null source or a side of 0 or less gives a null image, which callers take as having
// no thumbnail.
QImage KestruneCore::squareThumbnail(const QImage& source, int side, double cornerRadius)
{
    if (source.isNull() || side <= 0)
        return {};
    // Scale to fill, then crop the centre.
    const QImage scaled = source.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QImage cropped = scaled.copy((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side);
    if (cornerRadius <= 0)
        return cropped.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage rounded(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the clip keeps the drawing out of the corners, so
    // they must be cleared first.
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, cropped);
    // Ends painting before the image is returned, so no painter is still active on it.
    painter.end();
    return rounded;
}

QImage KestruneCore::resourceImage(const std::optional<QString>& name, const QString& fallback)
{
    // A name from a document or table is a plain resource name or nothing:
    // anything holding a path falls back like a missing name.
    if (!name || name->isEmpty() || !platform::Resources::isPlainName(*name))
        return resources().image(fallback);
    // The fallback is chosen by the form of the name alone; whatever this lookup gives is returned
    // without a second try.
    return resources().image(*name);
}

void KestruneCore::setImage(std::shared_ptr<OEImage> newImage)
{
    // Give the old photograph back before holding the new one.
    image_.reset();
    // Cleared before the early return below, so that setting no photograph leaves no pictures
    // derived from the old one.
    thumbnail0 = QImage();
    skyHistogram = QImage();
    image_ = std::move(newImage);
    if (!image_)
        return;
    // Uses thumbnailSize as it is now; a later change of that field does not remake this square. A
    // photograph without pixels leaves it null, and then no thumbnail is rendered.
    thumbnail0 = squareThumbnail(image_->originalImage, thumbnailSize, 0);
    skyFilter->maskImage = KernelImage::fromImage(maskImage_);
    const QImage& original = image_->originalImage;
    if (!original.isNull()) {
        // A fifth of each side, but at least one pixel: 4000 x 3000 becomes 800 x 600, while a
        // side of 3 would truncate to 0 and is raised to 1.
        const QSize small(std::max(1, int(original.width() * 0.2)), std::max(1, int(original.height() * 0.2)));
        skyHistogram = original.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
}

// The mask is held twice, as a QImage for maskImage() and the snapshot's hasMaskImage flag, and as
// a kernel image for the sky filter. Both must change together.
void KestruneCore::setMaskImage(const QImage& mask)
{
    maskImage_ = mask;
    skyFilter->maskImage = KernelImage::fromImage(mask);
}

void KestruneCore::applyPreset(qint64 presetNumber)
{
    // Without a base photograph or with a number the catalogue does not
    // hold there is nothing to write; both are ignored.
    if (!image_ || !image_->ip)
        return;
    const auto found = OELoadManager::shared().getPresetByType(presetNumber);
    if (!found)
        return;
    // The preset and the record are replaced together because a snapshot mixes them: the table and
    // rgbSplitType come from the preset, the numbers from the record.
    preset = found->copy();
    writePresetValues(*preset, *image_->ip);
}

// Replaces only the preset; unlike applyPreset it needs no photograph and leaves the image record
// untouched. With 12 presets, 11 is kept, while -1 and 12 both become 0. If the catalogue gives
// nothing even for that number, the old preset stays.
void KestruneCore::selectPreset(qint64 presetNumber)
{
    const qint64 count = OELoadManager::shared().presetTypes.size();
    // A number read from a document may be anything: negative or too large selects preset 0.
    const qint64 n = presetNumber >= 0 && presetNumber < count ? presetNumber : 0;
    if (const auto found = OELoadManager::shared().getPresetByType(n))
        preset = found->copy();
}

namespace {

// Without an application object there is no main thread to compare with, so any thread counts as
// the main one.
bool onMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// The lens mask of a blur type that does not use a mask: blur everywhere.
QImage blurEverywhereMask()
{
    static const QImage mask = [] {
        QImage white(1, 1, QImage::Format_Grayscale8);
        white.fill(255);
        return white;
    }();
    return mask;
}

// The blur mask the lens stage reads for blur type `index`. A row whose
// mask does not gate the blur ("useMask" 0) blurs the whole picture; a
// missing row or mask image falls back to the blank mask (no blur).
QImage lensMaskFor(qint64 index)
{
    const KestruneData& data = KestruneData::shared();
    // The range is tested before at(), which requires a valid index. An index out of range goes on
    // to blurMaskImage, which supplies the fallback.
    if (index >= 0 && index < data.blurTypes.size() && !data.blurTypes.at(index).useMask)
        return blurEverywhereMask();
    return data.blurMaskImage(index);
}

} // namespace

// Copies the live state for one render. QImage shares its pixels until one side writes, so taking
// the pictures costs little.
RenderSnapshot KestruneCore::snapshot(bool draft, bool topGradientPass) const
{
    RenderSnapshot s;
    // The snapshot's context is still empty here, and that is what makes render() return nothing.
    if (!onMainThread())
        return s; // no photograph: its render yields nothing
    s.context = context;
    s.draft = draft;
    s.topGradientPass = topGradientPass;
    s.maskVisible = maskVisible;
    s.hasMaskImage = !maskImage_.isNull();
    s.rgbSplitType = preset ? preset->rgbSplitType : 0.f;
    if (!image_)
        return s;
    s.photo = image_->originalImage;
    if (image_->ip)
        s.ip = *image_->ip;
    s.lutImage = resourceImage(preset ? preset->LUTPath : std::nullopt, QStringLiteral("original.png"));
    // Reads the record just copied into the snapshot, so it must follow that copy. Without a
    // record the defaults apply.
    s.guideImage = s.ip.hasDepthData && !image_->depthImage.isNull() ? image_->depthImage : image_->edgeImage;
    // The same test as the lens gate in renderChain, so the mask is present whenever that stage
    // runs and is not looked up otherwise.
    if (positive(s.ip.blur)) {
        const bool phone = platform::ui::currentIdiom() == platform::ui::DeviceIdiom::phone;
        // On a phone the mask is that of row 2, whatever blur type the record names.
        s.blurMaskImage = lensMaskFor(phone ? 2 : s.ip.blurTypeID);
    }
    return s;
}

// Everything about the picture comes from the snapshot, but the kernel library and lensStage are
// read from the core, so lensStage must not be replaced while another thread renders.
std::optional<QImage> KestruneCore::render(const RenderSnapshot& s) const
{
    if (!s.context)
        return std::nullopt;
    std::unique_lock draftPlans(draftPlansMutex_, std::defer_lock);
    // Only drafts try for the cache, and they never wait for it: if another draft holds it, this
    // one prepares its stages without it. Once taken, the lock lasts until the function returns,
    // so the cached stages cannot change while the context draws them.
    const bool keepStages = s.draft && draftPlans.try_lock();
    const auto plan = preparePlan(renderChain(s, library_, lensStage), keepStages ? &draftPlans_ : nullptr);
    if (!plan)
        return std::nullopt;
    QImage picture = s.context->render(*plan);
    if (picture.isNull())
        return std::nullopt;
    return picture;
}

// Waits for a draft render that holds the cache, since that render keeps the lock while drawing.
int KestruneCore::reusedDraftStages() const
{
    std::lock_guard lock(draftPlansMutex_);
    return draftPlans_.reused();
}

std::optional<QImage> KestruneCore::renderImage(bool draft, bool topGradientPass)
{
    // The live record and photograph belong to the main thread; a caller
    // elsewhere gets nothing rather than a torn read or a wait that could
    // deadlock against a main thread waiting for it.
    if (!onMainThread() || !image_)
        return std::nullopt;
    return render(snapshot(draft, topGradientPass));
}

// Writes only the scratch preset and record. The live preset and the photograph's record stay as
// they are.
void KestruneCore::applyPresetToThumbnail(qint64 presetNumber)
{
    const auto found = OELoadManager::shared().getPresetByType(presetNumber);
    if (!found)
        return;
    thumbnail_preset = found->copy();
    writePresetValues(*thumbnail_preset, thumbnail_ip);
}

namespace {

ThumbnailSnapshot thumbnailSnapshotOf(const OEPreset& preset, const OEImageProperties& ip, const QImage& thumbnail,
                                      const OEImage& image, const std::shared_ptr<RenderContext>& context)
{
    ThumbnailSnapshot s;
    s.thumbnail = thumbnail;
    s.lutImage = KestruneCore::resourceImage(preset.LUTPath, QStringLiteral("original.png"));
    // Asks the photograph's own record about depth, not the `ip` argument, which is a scratch
    // record filled from a preset.
    const bool depth = image.ip && image.ip->hasDepthData && !image.depthImage.isNull();
    s.guideImage = depth ? image.depthImage : image.edgeImage;
    s.grainImage = KestruneCore::resourceImage(preset.grainPath, QStringLiteral("filmGrain4.png"));
    s.rgbSplitType = preset.rgbSplitType;
    s.ip = ip;
    s.context = context;
    return s;
}

} // namespace

std::optional<ThumbnailSnapshot> KestruneCore::thumbnailSnapshot(qint64 presetNumber) const
{
    if (!onMainThread() || !image_ || thumbnail0.isNull())
        return std::nullopt;
    const auto found = OELoadManager::shared().getPresetByType(presetNumber);
    if (!found)
        return std::nullopt;
    // The scratch record only ever holds defaults and preset values.
    OEImageProperties ip;
    writePresetValues(*found, ip);
    return thumbnailSnapshotOf(*found, ip, thumbnail0, *image_, context);
}

std::optional<QImage> KestruneCore::renderThumbnail(const ThumbnailSnapshot& s) const
{
    return renderThumbnailSnapshot(s, thumbnailSize, library_);
}

std::vector<std::optional<QImage>> KestruneCore::renderThumbnails(const std::vector<ThumbnailSnapshot>& snapshots) const
{
    return renderThumbnailSnapshots(snapshots, thumbnailSize, library_);
}

std::optional<QImage> KestruneCore::renderThumbnailSnapshot(const ThumbnailSnapshot& s, int side,
                                                            const KernelRegistry& library)
{
    if (!s.context)
        return std::nullopt;
    // No cache is passed, so thumbnails rendered at the same time share no prepared stages.
    const auto plan = preparePlan(thumbnailChain(s, library));
    if (!plan)
        return std::nullopt;
    const QImage picture = s.context->render(*plan);
    if (picture.isNull())
        return std::nullopt;
    // Squares the drawn picture again, because `side` may differ from the size of the snapshot's
    // thumbnail, and rounds the corners by 4 pixels.
    return squareThumbnail(picture, side, 4);
}

std::vector<std::optional<QImage>> KestruneCore::renderThumbnailSnapshots(const std::vector<ThumbnailSnapshot>& snapshots,
                                                                          int side, const KernelRegistry& library)
{
    // A thumbnail is a few thousand pixels: one task per preset keeps every
    // core busy, where bands of one tiny picture would not.
    std::vector<std::optional<QImage>> pictures(snapshots.size());
    // The 0 allows as many workers as the pool has threads. The vector already has its full size
    // and each task writes only its own element, so no lock is needed.
    parallelBands(int(snapshots.size()), 0, [&](int i, int) {
        pictures[size_t(i)] = renderThumbnailSnapshot(snapshots[size_t(i)], side, library);
    });
    return pictures;
}

QImage KestruneCore::presetThumbnail(qint64 presetNumber)
{
    if (!onMainThread())
        return {};
    const QImage placeholder = resources().image(QStringLiteral("filterIcon.jpg"));
    const auto found = OELoadManager::shared().getPresetByType(presetNumber);
    if (found)
        thumbnail_preset = found->copy();
    if (found && !thumbnail0.isNull() && image_) {
        // Must run before the snapshot is taken, since it fills the thumbnail_ip that the snapshot
        // copies.
        applyPresetToThumbnail(presetNumber);
        const ThumbnailSnapshot s = thumbnailSnapshotOf(*thumbnail_preset, thumbnail_ip, thumbnail0, *image_, context);
        if (const auto picture = renderThumbnail(s))
            return *picture;
    }
    return placeholder;
}

QList<QImage> KestruneCore::presetThumbnails(const QList<qint64>& presetNumbers)
{
    QList<QImage> result;
    if (!onMainThread()) {
        result.resize(presetNumbers.size());
        return result;
    }
    const QImage placeholder = resources().image(QStringLiteral("filterIcon.jpg"));
    std::vector<ThumbnailSnapshot> snapshots;
    // Maps each snapshot back to its place in the request. For numbers 3, 999, 5 with 999 unknown,
    // there are two snapshots with positions 0 and 2, and entry 1 keeps the placeholder.
    std::vector<qsizetype> positions;
    for (qsizetype i = 0; i < presetNumbers.size(); ++i) {
        if (auto s = thumbnailSnapshot(presetNumbers[i])) {
            snapshots.push_back(std::move(*s));
            positions.push_back(i);
        }
    }
    // As after drawing them one by one: the scratch fields hold the last preset.
    if (!presetNumbers.isEmpty()) {
        if (const auto last = OELoadManager::shared().getPresetByType(presetNumbers.last())) {
            thumbnail_preset = last->copy();
            if (!thumbnail0.isNull())
                writePresetValues(*thumbnail_preset, thumbnail_ip);
        }
    }
    const auto pictures = renderThumbnails(snapshots);
    // Starts with placeholders everywhere; only renders that gave a picture overwrite theirs.
    result.fill(placeholder, presetNumbers.size());
    for (size_t k = 0; k < pictures.size(); ++k)
        if (pictures[k])
            result[positions[k]] = *pictures[k];
    return result;
}
