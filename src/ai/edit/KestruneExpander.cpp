/*
 * Prepares a picture for outpainting by placing it in the middle of a transparent square, and
 * previews that square on the screen. The imported picture is kept untouched; the canvas is
 * derived from it each time it is shown or sent, using the current inset setting. Switching the
 * inset back and forth therefore costs no quality, and preview and sent picture come from the same
 * function. The prompt, request and result handling are those of the shared edit screen, steered
 * by the settings and look built here.
 */
#include "ai/edit/KestruneExpander.h"

#include "common/ImageHelpers.h"
#include "common/SharedConstants.h"
#include "platform/resources/Resources.h"
#include "platform/ui/FontSubstitution.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Evaluated as a base constructor argument, so it relies on static members alone.
KestrunePromptFrame::Settings expandSettings()
{
    KestrunePromptFrame::Settings settings;
    settings.startText = QString::fromLatin1(KestruneExpander::startText);
    settings.promptLimit = ImageEditScreen::promptLimit;
    settings.createButtonTitle = QStringLiteral("EXPAND");
    settings.busyTitles = KestruneExpander::busyTitles();
    return settings;
}

ImageEditScreen::Look expandLook()
{
    const GradientCGColors& accent = pinkGradientCGColors();
    ImageEditScreen::Look look;
    look.title = QStringLiteral("EXPAND");
    look.missingPrompt = QStringLiteral("Expand requires a prompt!");
    look.infoTitle = QStringLiteral("Expand / Outpaint");
    look.infoMessage = QStringLiteral("Expand will essentially zoom out creating a new wide-angle image. It does this "
                                      "by adding pixels beyond the edge of the image and making it larger.");
    look.errorMessage = QStringLiteral("Unable to process request. Please try again in a minute.");
    look.accent = accent[0];
    look.accentEnd = accent[1];
    look.overlay = QColor::fromRgbF(0.4f, 0.0f, 0.0f, 0.3f);
    look.service = ImageEditRequest::expandService();
    // There is no mask to draw in this tool: the transparent border made by expandCanvas marks
    // what is to be painted.
    look.editsMask = false;
    look.offersDemos = false;
    look.alertOnUnusableReply = true;
    return look;
}

} // namespace

const char* const KestruneExpander::startText = "Describe the entire image.";

QStringList KestruneExpander::busyTitles()
{
    return {QStringLiteral("Thinking..."),     QStringLiteral("Dreaming..."),       QStringLiteral("Expanding..."),
            QStringLiteral("Imagining..."),    QStringLiteral("Designing..."),      QStringLiteral("Uncropping..."),
            QStringLiteral("I have no clue..."), QStringLiteral("Processing..."),   QStringLiteral("Computing...")};
}

KestruneExpander::KestruneExpander(QWidget* parent) : ImageEditScreen(expandSettings(), expandLook(), parent)
{
    setObjectName(QStringLiteral("KestruneExpander"));
    insetButton = new QPushButton(QStringLiteral("INSET"), homeContentView);
    insetButton->setObjectName(QStringLiteral("insetButton"));
    insetButton->setCheckable(true);
    // Set from the member so that button and canvas agree from the start.
    insetButton->setChecked(insetMode);
    insetButton->setMinimumSize(120, 44);
    insetButton->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #222; border-radius: 8px; }"
                                              "QPushButton:checked { background: #553; }"));
    if (auto* page = qobject_cast<QVBoxLayout*>(homeContentView->layout()))
        page->insertWidget(page->indexOf(importButton) + 1, insetButton, 0, Qt::AlignHCenter);
    connect(insetButton, &QPushButton::clicked, this, &KestruneExpander::onInset);
}

KestruneExpander::~KestruneExpander() = default;

QImage KestruneExpander::expandCanvas(const QImage& picture, bool inset)
{
    // With the inset on, a 2000 × 1000 picture is fitted to 624 × 312. The bands become (1024 -
    // 312) / 2 = 356 above and below and (1024 - 624) / 2 = 200 at the sides. With it off, 1024 ×
    // 512 gets 256 above and below and none at the sides.
    const double side = inset ? insetSide : squareSide;
    const QImage fitted = aspectFitted(picture, QSizeF(side, side));
    if (fitted.isNull())
        return {};
    const QSizeF size = fitted.deviceIndependentSize();
    // Rounded down to whole points, so the two bands together do not exceed the free space.
    const double vertical = std::floor((squareSide - size.height()) * 0.5);
    const double horizontal = std::floor((squareSide - size.width()) * 0.5);
    // A square picture without inset already fills the canvas and needs no padding.
    if (vertical <= 0 && horizontal <= 0)
        return fitted;
    return padded(fitted, std::max(0.0, vertical), std::max(0.0, horizontal), std::max(0.0, vertical),
                  std::max(0.0, horizontal));
}

QImage KestruneExpander::pictureToSend() const
{
    // Built from the kept import at send time, so the inset setting at that moment counts.
    return expandCanvas(image, insetMode);
}

// A picked or dropped picture is kept as it is; the canvas is built at send time.
void KestruneExpander::importImage(const QImage& picture)
{
    // A null picture leaves the earlier import in place.
    if (picture.isNull())
        return;
    image = picture;
    // Must be set before showImage, which draws the arrows and canvas for a loaded picture and
    // otherwise falls back to the plain display.
    imageLoaded = true;
    showImage(image);
}

void KestruneExpander::setImportedImage(const QImage& picture, const QString& prompt)
{
    // Takes a prompt as well, so it does not override the one-argument import of the base class.
    // The prompt is set even if the picture was null.
    importImage(picture);
    demoImagesUsePrompt(prompt);
}

void KestruneExpander::onInset()
{
    // The member is the state of record. A click has already flipped the checkable button;
    // setChecked brings it into line when this is called from code.
    insetMode = !insetMode;
    insetButton->setChecked(insetMode);
    showImage(shownImage());
}

// The arrows behind the picture once one is in; with the inset on the
// picture is shown at its size in the canvas.
void KestruneExpander::showImage(const QImage& picture)
{
    if (!imageLoaded || picture.isNull()) {
        ImageEditScreen::showImage(picture);
        return;
    }
    const QImage arrows = platform::Resources::shared().image(QStringLiteral("expand_arrows"));
    QImage preview(QSize(1024, 1024), QImage::Format_ARGB32_Premultiplied);
    preview.fill(Qt::transparent);
    QPainter p(&preview);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!arrows.isNull())
        p.drawImage(preview.rect(), arrows);
    // The same canvas as the one sent. Its transparent bands let the arrows drawn before it show
    // through, so the drawing order matters.
    const QImage canvas = expandCanvas(picture, insetMode);
    p.drawImage(QRectF(0, 0, 1024, 1024), canvas);
    // Painting has to be finished before the preview image is handed on.
    p.end();
    // Passes the bare picture next to the preview: onInset feeds the shown picture back in, and a
    // composed one would be shrunk again with each toggle.
    showComposed(picture, preview);
}
