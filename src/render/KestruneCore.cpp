#include "render/KestruneCore.h"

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
    if (!instance)
        instance = std::make_unique<KestruneCore>(KernelRegistry::shared());
    return *instance;
}

void KestruneCore::resetShared() { sharedInstance().reset(); }

void KestruneCore::installAsRenderCore()
{
    RenderCoreInterface::setSharedProvider([]() -> RenderCoreInterface* { return &KestruneCore::shared(); });
}

QImage KestruneCore::blankMaskImage()
{
    static const QImage mask = resources().image(QStringLiteral("blankMask.png"));
    return mask;
}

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
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, cropped);
    painter.end();
    return rounded;
}

QImage KestruneCore::resourceImage(const std::optional<QString>& name, const QString& fallback)
{
    // A name from a document or table is a plain resource name or nothing:
    // anything holding a path falls back like a missing name.
    if (!name || name->isEmpty() || !platform::Resources::isPlainName(*name))
        return resources().image(fallback);
    return resources().image(*name);
}

void KestruneCore::setImage(std::shared_ptr<OEImage> newImage)
{
    // Give the old photograph back before holding the new one.
    image_.reset();
    thumbnail0 = QImage();
    skyHistogram = QImage();
    image_ = std::move(newImage);
    if (!image_)
        return;
    thumbnail0 = squareThumbnail(image_->originalImage, thumbnailSize, 0);
    skyFilter->maskImage = KernelImage::fromImage(maskImage_);
    const QImage& original = image_->originalImage;
    if (!original.isNull()) {
        const QSize small(std::max(1, int(original.width() * 0.2)), std::max(1, int(original.height() * 0.2)));
        skyHistogram = original.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
}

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
    preset = found->copy();
    writePresetValues(*preset, *image_->ip);
}

void KestruneCore::selectPreset(qint64 presetNumber)
{
    const qint64 count = OELoadManager::shared().presetTypes.size();
    // A number read from a document may be anything: negative or too large selects preset 0.
    const qint64 n = presetNumber >= 0 && presetNumber < count ? presetNumber : 0;
    if (const auto found = OELoadManager::shared().getPresetByType(n))
        preset = found->copy();
}

RenderSnapshot KestruneCore::snapshot(bool draft, bool topGradientPass) const
{
    RenderSnapshot s;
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
    s.guideImage = s.ip.hasDepthData && !image_->depthImage.isNull() ? image_->depthImage : image_->edgeImage;
    if (positiveOrNaN(s.ip.blur)) {
        const bool phone = platform::ui::currentIdiom() == platform::ui::DeviceIdiom::phone;
        // The catalogue answers the blank mask for any index outside its list.
        s.blurMaskImage = KestruneData::shared().blurMaskImage(phone ? 2 : s.ip.blurTypeID);
    }
    return s;
}

std::optional<QImage> KestruneCore::render(const RenderSnapshot& s) const
{
    const std::shared_ptr<RenderContext> ctx = context;
    if (!ctx)
        return std::nullopt;
    const auto plan = preparePlan(renderChain(s, library_, lensStage));
    if (!plan)
        return std::nullopt;
    QImage picture = ctx->render(*plan);
    if (picture.isNull())
        return std::nullopt;
    return picture;
}

std::optional<QImage> KestruneCore::renderImage(bool draft, bool topGradientPass)
{
    if (!image_)
        return std::nullopt;
    RenderSnapshot s;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        s = snapshot(draft, topGradientPass);
    } else {
        // Off the main thread: the main thread copies what the render reads.
        QMetaObject::invokeMethod(
            app, [&] { s = snapshot(draft, topGradientPass); }, Qt::BlockingQueuedConnection);
    }
    return render(s);
}

void KestruneCore::applyPresetToThumbnail(qint64 presetNumber)
{
    const auto found = OELoadManager::shared().getPresetByType(presetNumber);
    if (!found)
        return;
    thumbnail_preset = found->copy();
    writePresetValues(*thumbnail_preset, thumbnail_ip);
}

std::optional<QImage> KestruneCore::renderThumbnail() const
{
    if (!context || !image_)
        return std::nullopt;
    ThumbnailSnapshot s;
    s.thumbnail = thumbnail0;
    s.lutImage = resourceImage(thumbnail_preset->LUTPath, QStringLiteral("original.png"));
    const bool depth = image_->ip && image_->ip->hasDepthData && !image_->depthImage.isNull();
    s.guideImage = depth ? image_->depthImage : image_->edgeImage;
    s.grainImage = resourceImage(thumbnail_preset->grainPath, QStringLiteral("filmGrain4.png"));
    s.rgbSplitType = thumbnail_preset->rgbSplitType;
    s.ip = thumbnail_ip;
    const auto plan = preparePlan(thumbnailChain(s, library_));
    if (!plan)
        return std::nullopt;
    QImage picture = context->render(*plan);
    if (picture.isNull())
        return std::nullopt;
    return picture;
}

QImage KestruneCore::presetThumbnail(qint64 presetNumber)
{
    const auto found = OELoadManager::shared().getPresetByType(presetNumber);
    if (found)
        thumbnail_preset = found->copy();
    if (found && !thumbnail0.isNull()) {
        applyPresetToThumbnail(presetNumber);
        if (const auto picture = renderThumbnail())
            return squareThumbnail(*picture, thumbnailSize, 4);
    }
    return resources().image(QStringLiteral("filterIcon.jpg"));
}
