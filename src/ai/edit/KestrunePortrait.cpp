/*
 * Cuts the background out of an imported picture and keeps a late mask from replacing newer work.
 * An accepted import gets a number and, once the model is loaded, starts a segmentation; the mask
 * returns through segmentationComplete, which cuts the picture and shows it. segmentedImport_ ties
 * the two ends together: it holds the number of the import whose mask is awaited, and zero when
 * none is.
 */
#include "ai/edit/KestrunePortrait.h"

#include "common/SharedConstants.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/vision/SegmentationModel.h"

#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace {

KestrunePromptFrame::Settings portraitSettings()
{
    KestrunePromptFrame::Settings settings;
    settings.startText = QString::fromLatin1(KestrunePortrait::startText);
    settings.promptLimit = ImageEditScreen::promptLimit;
    settings.createButtonTitle = QStringLiteral("PORTRAIT");
    settings.busyTitles = KestrunePortrait::busyTitles();
    return settings;
}

ImageEditScreen::Look portraitLook()
{
    const GradientCGColors& accent = purpleGradientCGColors();
    ImageEditScreen::Look look;
    look.title = QStringLiteral("PORTRAIT");
    look.missingPrompt = QStringLiteral("Portrait requires a prompt!");
    look.infoTitle = QStringLiteral("Portrait");
    look.infoMessage = QStringLiteral("Be anywhere you can imagine by describing the background.");
    look.accent = accent[0];
    look.accentEnd = accent[1];
    look.overlay = QColor::fromRgbF(0.2f, 0.0f, 0.4f, 0.3f);
    look.editMode = ImageEditMode::portrait;
    look.demoButtons = false;
    return look;
}

} // namespace

const char* const KestrunePortrait::startText = "Import photo and describe the background...";

QStringList KestrunePortrait::busyTitles()
{
    return {QStringLiteral("Thinking..."),      QStringLiteral("Dreaming..."),        QStringLiteral("Imagining..."),
            QStringLiteral("Designing..."),     QStringLiteral("Looking great!"),     QStringLiteral("Astral traveling..."),
            QStringLiteral("Verse jumping"),    QStringLiteral("Who is that?"),       QStringLiteral("Great pic!"),
            QStringLiteral("What if?"),         QStringLiteral("Discovering...")};
}

KestrunePortrait::KestrunePortrait(QWidget* parent) : KestrunePortrait(DeepLabV3::load(), parent) {}

KestrunePortrait::KestrunePortrait(std::unique_ptr<SegmentationModel> model, QWidget* parent)
    : ImageEditScreen(portraitSettings(), portraitLook(), parent),
      pdlVision_(std::make_unique<PDLVision>(std::move(model)))
{
    setObjectName(QStringLiteral("KestrunePortrait"));
    insetButton = addInsetButton();
    connect(insetButton, &QPushButton::clicked, this, &KestrunePortrait::onInset);
}

KestrunePortrait::~KestrunePortrait()
{
    // Runs before pdlVision_ is destroyed as a member, so that object no longer points at a screen
    // that is half torn down.
    pdlVision_->delegate = nullptr;
}

void KestrunePortrait::viewDidLoad()
{
    ImageEditScreen::viewDidLoad();
    QPointer<KestrunePortrait> self(this);
    platform::Dispatch::mainAfter(modelLoadDelay, [self] {
        if (!self)
            return;
        self->pdlVision_->delegate = self;
        self->pdlVision_->loadModel();
    });
}

void KestrunePortrait::setImportedImage(const QImage& picture)
{
    // The base may refuse a picture. Copies of a QImage share their cache key, so an unchanged key
    // afterwards means originalImage was not replaced and there is nothing new to segment.
    const qint64 before = originalImage.cacheKey();
    ImageEditScreen::setImportedImage(picture);
    if (originalImage.isNull() || originalImage.cacheKey() == before)
        return;
    ++importCount_;
    segmentedImport_ = 0;
    if (!pdlVision_->modelLoaded())
        return;
    // Set before segment() is called, so that a mask delivered during the call would already
    // match.
    segmentedImport_ = importCount_;
    pdlVision_->segment(originalImage);
}

QImage KestrunePortrait::cutOut(const QImage& picture, const QImage& mask)
{
    if (picture.isNull() || mask.isNull())
        return {};
    // DestinationOut works by lowering alpha, so the copy needs an alpha channel even when the
    // picture had none.
    QImage result = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    // The target rectangle stretches the mask over the whole picture: a 512 × 512 mask on a 1024 ×
    // 768 picture is scaled to 1024 × 768. Mask alpha 255 clears a pixel, 0 keeps it, and 128
    // leaves about half its opacity.
    painter.drawImage(QRectF(QPointF(0, 0), result.deviceIndependentSize()), mask);
    painter.end();
    return result;
}

void KestrunePortrait::segmentationComplete(const QImage& mask)
{
    // PDLVision drops the mask of a photo replaced by a newer one; this
    // screen also drops one that the mask editor's cut-out has overtaken.
    if (segmentedImport_ == 0 || segmentedImport_ != importCount_ || pdlVision_->originalImage() != originalImage) {
        platform::debugLog(QStringLiteral("segmentation mask of an older picture dropped"));
        return;
    }
    // One mask per import: a second delivery for the same import now fails the check above.
    segmentedImport_ = 0;
    maskImage = mask;
    if (originalImage.isNull())
        return;
    const QImage result = cutOut(originalImage, mask);
    if (result.isNull())
        return;
    image = result;
    imageLoaded = true;
    showImage(image);
}

void KestrunePortrait::imageEditDidFinish(const QImage& snapshot, const QImage& mask)
{
    segmentedImport_ = 0;
    ImageEditScreen::imageEditDidFinish(snapshot, mask);
}

void KestrunePortrait::onInset()
{
    insetMode = !insetMode;
    insetButton->setChecked(insetMode);
    setPictureInset(insetMode);
}
