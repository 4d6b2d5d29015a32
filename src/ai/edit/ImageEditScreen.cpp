/*
 * Drives a screen that imports a picture, optionally masks it, sends it with a prompt and shows
 * the edited result. An import is squared into both originalImage and image; the mask editor
 * starts from originalImage and its snapshot replaces image. Creating validates the picture and
 * prompt, startRequest puts up the busy state, and showResult takes it down before or after
 * presenting the answer. Display is separate from the data sent: showImage adds a grid, and
 * showComposed optionally insets the picture. The Look supplies the texts, colours, service and
 * features that vary between screens.
 */
#include "ai/edit/ImageEditScreen.h"

#include "ai/image/DemoImagesView.h"
#include "ai/image/KestruneDelegate.h"
#include "ai/image/KestruneImageView.h"
#include "ai/launcher/ToolLauncher.h"
#include "common/Coordinator.h"
#include "common/ImageHelpers.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/PopupContentSize.h"
#include "platform/ui/Presenter.h"
#include "widgets/feedback/alerts/PDLAlertAction.h"
#include "widgets/feedback/alerts/PDLAlertController.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr QSize kDemoSize(1000, 890);
constexpr int kCancelSide = 80;

platform::ui::PresentationOptions sheet(QSize size)
{
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    options.preferredContentSize = size;
    options.animated = false;
    return options;
}

} // namespace

const char* const ImageEditScreen::limitText = "1000 char limit";

// request_ is built from look_.service and not from the moved-from parameter, so look_ has to be
// declared before request_ in the class: members are initialised in declaration order.
ImageEditScreen::ImageEditScreen(KestrunePromptFrame::Settings settings, Look look, QWidget* parent)
    : KestrunePromptScreen(std::move(settings), parent), look_(std::move(look)), request_(look_.service)
{
    // Prompts go out without styles or ideas, in any shape.
    for (QWidget* unused : QList<QWidget*>{landscapeButton, portraitButton, squareButton, landscapeButton2,
                                           portraitButton2, stylesLabel, stylesView, ideasLabel, promptsView,
                                           promptCountLabel, expandWindowButton})
        unused->hide();

    // With the width ignored, the layout alone decides how wide the view is, and a large picture
    // cannot stretch the page through its size hint.
    imageView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    imageView->setFixedHeight(640);
    imageView->installEventFilter(this);

    editButton = new QPushButton(QStringLiteral("EDIT MASK"), homeContentView);
    editButton->setObjectName(QStringLiteral("editButton"));
    editButton->setMinimumSize(160, 44);
    infoButton = new QPushButton(QStringLiteral("?"), homeContentView);
    infoButton->setObjectName(QStringLiteral("infoButton"));
    infoButton->setFixedSize(44, 44);
    for (QPushButton* button : {editButton, infoButton})
        button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #222; border-radius: 8px; }"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(editButton);
    row->addSpacing(16);
    row->addWidget(infoButton);
    row->addStretch(1);
    // The row goes directly below the import button. Were that button not in this layout, indexOf
    // would give -1 and the row would land at index 0, the top.
    if (auto* page = qobject_cast<QVBoxLayout*>(homeContentView->layout()))
        page->insertLayout(page->indexOf(importButton) + 1, row);
    connect(editButton, &QPushButton::clicked, this, &ImageEditScreen::onEditImage);
    editButton->setVisible(look_.editsMask);
    inspirationButton->setVisible(look_.offersDemos);
    connect(infoButton, &QPushButton::clicked, this, &ImageEditScreen::onInfo);

    // The limit label of these screens reads "1000 char limit" whatever the limit.
    std::function<void()> shown = frame().changed;
    // The handler already installed is kept and run first, because the label text set afterwards
    // has to win. A prompt error showing in the same label is left alone.
    frame().changed = [this, shown] {
        if (shown)
            shown();
        if (frame().limitLabelVisible() && !frame().promptErrorVisible())
            promptErrorLabel->setText(QString::fromLatin1(limitText));
    };
}

ImageEditScreen::~ImageEditScreen() = default;

void ImageEditScreen::viewDidLoad()
{
    // The base class goes first, so the title, button and picture set below are not overwritten by
    // its own setup.
    KestrunePromptScreen::viewDidLoad();
    Coordinator::shared().setMenuState(MenuState::editModeText);
    viewTitle->setText(look_.title);
    QFont title = viewTitle->font();
    title.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    viewTitle->setFont(title);
    viewTitle->setStyleSheet(QStringLiteral("color: %1;").arg(look_.accent.name()));
    ButtonHelpers::setKern(createButton, frame().settings().createButtonTitle, 3);
    setImageImportEnabled(true);
    // Before an import the placeholder is shown, but image and imageLoaded stay untouched, so
    // startCreate still refuses to send.
    showImage(imageLoaded ? image
                          : platform::Resources::shared().image(QStringLiteral("tap_to_import2_drop.jpg")));
    ViewHelpers::addBlurBackground(bottomView, ViewHelpers::BlurStyle::systemUltraThinMaterialDark);
    closeButton->setVisible(platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad);
    ViewHelpers::addGradientBorder(createButton, {look_.accent, look_.accentEnd}, 90, 24);
    showFrameState();
}

bool ImageEditScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imageView) {
        // The inset layout is drawn at the view's exact size, so a resize needs the picture
        // composed again from shown_.
        if (event->type() == QEvent::Resize)
            showImage(shown_);
        // Once a picture is in, a click on it no longer opens the picker;
        // the import button still does.
        if (imageLoaded && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
            return true;
    }
    return KestrunePromptScreen::eventFilter(watched, event);
}

// The picture over the grid of "mask_background", so transparent parts show.
void ImageEditScreen::showImage(const QImage& picture)
{
    // The placeholder and a null picture go through as they are, without the grid.
    if (picture.isNull() || !imageLoaded) {
        showComposed(picture, picture);
        return;
    }
    // size counts pixels, and the new image has a pixel ratio of 1. A picture of 2048 pixels at
    // ratio 2 thus gives a composed image of 2048 pixels, not 1024.
    QImage composed(picture.size(), QImage::Format_ARGB32_Premultiplied);
    composed.fill(Qt::transparent);
    QPainter painter(&composed);
    const QImage grid = platform::Resources::shared().image(QStringLiteral("mask_background"));
    if (!grid.isNull())
        painter.drawImage(composed.rect(), grid);
    // Pixel for pixel, whatever the picture's scale.
    painter.drawImage(composed.rect(), picture, picture.rect());
    // Painting ends before the image is handed on, so no painter is active on it while others copy
    // it.
    painter.end();
    showComposed(picture, composed);
}

void ImageEditScreen::showComposed(const QImage& picture, const QImage& display)
{
    // Both forms are kept: shown_ lets a resize start again from the bare picture, and display_
    // lets setPictureInset lay it out without drawing the grid again.
    shown_ = picture;
    display_ = display;
    // A view without a size yet cannot hold the inset area, so the plain form is used until a
    // resize event brings one.
    if (!pictureInset_ || display.isNull() || imageView->width() <= 0 || imageView->height() <= 0) {
        showFitted(display);
        return;
    }
    // The picture area at its size, the picture in the inset square.
    QImage area(imageView->size(), QImage::Format_ARGB32_Premultiplied);
    area.fill(Qt::transparent);
    QPainter painter(&area);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture keeps its proportions and is centred in insetFrame. In a frame of 300 by 300, a
    // picture of 1024 by 512 becomes 300 by 150 and is moved down by (300 - 150) / 2 = 75.
    const QSize fitted = display.size().scaled(insetFrame.size(), Qt::KeepAspectRatio);
    const QRect target(insetFrame.topLeft() + QPoint((insetFrame.width() - fitted.width()) / 2,
                                                     (insetFrame.height() - fitted.height()) / 2),
                       fitted);
    painter.drawImage(target, display);
    painter.end();
    showFitted(area);
}

// Creates the toggle without connecting it; the caller has to link it to setPictureInset. It is
// inserted right after the import button, and so above the edit and info row that the constructor
// placed there.
QPushButton* ImageEditScreen::addInsetButton()
{
    auto* button = new QPushButton(QStringLiteral("INSET"), homeContentView);
    button->setObjectName(QStringLiteral("insetButton"));
    button->setCheckable(true);
    button->setMinimumSize(120, 44);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #222; border-radius: 8px; }"
                                         "QPushButton:checked { background: #553; }"));
    if (auto* page = qobject_cast<QVBoxLayout*>(homeContentView->layout()))
        page->insertWidget(page->indexOf(importButton) + 1, button, 0, Qt::AlignHCenter);
    return button;
}

void ImageEditScreen::setPictureInset(bool inset)
{
    pictureInset_ = inset;
    showComposed(shown_, display_);
}

// Fits the picture into the square and pads the shorter direction equally on both sides. Were
// squareSide 1000, a picture fitted to 1000 by 600 would get (1000 - 600) * 0.5 = 200 above and
// below and nothing at the sides. A null fit gives a null image, which setImportedImage takes as a
// reason to change nothing.
QImage ImageEditScreen::squared(const QImage& picture)
{
    const QImage fitted = aspectFitted(picture, QSizeF(squareSide, squareSide));
    if (fitted.isNull())
        return {};
    // Measured in points, the unit of squareSide; pixels would give wrong margins for a picture
    // with a pixel ratio above 1.
    const QSizeF size = fitted.deviceIndependentSize();
    // The lower bound of 0 keeps a fit that comes out slightly over the side from producing a
    // negative margin.
    const double horizontal = std::max(0.0, (squareSide - size.width()) * 0.5);
    const double vertical = std::max(0.0, (squareSide - size.height()) * 0.5);
    if (horizontal > 0 || vertical > 0)
        return padded(fitted, vertical, horizontal, vertical, horizontal);
    return fitted;
}

void ImageEditScreen::setImportedImage(const QImage& picture)
{
    const QImage square = squared(picture);
    if (square.isNull())
        return;
    // The old mask belongs to the previous picture, so it must not reach the editor together with
    // the new one.
    maskImage = QImage();
    originalImage = square;
    image = square;
    // Set before showImage, which draws the grid only for a loaded picture.
    imageLoaded = true;
    showImage(image);
}

void ImageEditScreen::importImage(const QImage& picture) { setImportedImage(picture); }

// ---- the mask editor ---------------------------------------------------------------------

void ImageEditScreen::onEditImage()
{
    if (!imageLoaded)
        return;
    auto* editor = new KestruneImageEdit();
    // The editor gets the untouched import and the mask separately. Passing image instead would
    // hand it a snapshot with the earlier mask already worked in.
    editor->image = originalImage;
    editor->delegate = this;
    editor->imageEditMode = look_.editMode;
    if (!maskImage.isNull())
        editor->maskImage = maskImage;
    platform::ui::Presenter::present(editor, this, popupSheet());
}

// Scales a picture down to its size in points: 3072 pixels at ratio 3 become 1024 at ratio 1. A
// picture already at ratio 1 comes back unchanged, and one whose size rounds to nothing in points
// gives a null image.
QImage ImageEditScreen::atOnePixelAPoint(const QImage& picture)
{
    if (picture.isNull() || picture.devicePixelRatio() == 1.0)
        return picture;
    const QSize points = picture.deviceIndependentSize().toSize();
    if (points.isEmpty())
        return {};
    QImage out = picture.scaled(points, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Set explicitly, so that pixels and points agree whatever ratio the scaled copy carries.
    out.setDevicePixelRatio(1.0);
    return out;
}

void ImageEditScreen::imageEditDidFinish(const QImage& snapshot, const QImage& mask)
{
    dismissKeyboard();
    scrollToTop();
    // The mask editor renders at several pixels a point; the service takes
    // the square as imported, one pixel a point.
    image = atOnePixelAPoint(snapshot);
    imageLoaded = true;
    // The mask is kept for the next visit to the editor; originalImage stays as imported, so
    // masking can be redone from the start.
    maskImage = mask;
    showImage(image);
}

void ImageEditScreen::imageEditDidCancel()
{
    scrollToTop();
    dismissKeyboard();
}

void ImageEditScreen::scrollToTop()
{
    if (homeScrollView)
        homeScrollView->verticalScrollBar()->setValue(0);
}

// ---- create ------------------------------------------------------------------------------

void ImageEditScreen::startCreate()
{
    // Without an import there is nothing to send (no placeholder ever goes out).
    if (!imageLoaded || image.isNull()) {
        presentLoadImageAlert();
        frame().reject(QString());
        return;
    }
    // An empty answer means there is no usable prompt, and the screen's own message is given as
    // the reason.
    const QString prompt = frame().validatedPrompt(promptText());
    if (prompt.isEmpty()) {
        frame().reject(look_.missingPrompt);
        return;
    }
    dismissKeyboard();
    // startRequest reads the prompt from the frame and not from the text view, so the validated
    // text is what goes out.
    frame().accept(prompt);
}

void ImageEditScreen::presentLoadImageAlert()
{
    auto* alert = new PDLAlertController(QStringLiteral("Load Image"), QStringLiteral("Import image or take selfie first!"));
    alert->dismissWithBackgroudTouch = true;
    alert->addAction(new PDLAlertAction(platform::ui::localizedString(QStringLiteral("Ok")), PDLAlertActionStyle::cancel));
    alert->present(this, true);
}

void ImageEditScreen::startRequest()
{
    setTabBarHidden(true);
    // The overlay is added before the cancel button, and the button is raised afterwards, so that
    // it stays visible and clickable above the overlay.
    ViewHelpers::addColorOverlay(this, look_.accent, look_.accentEnd, look_.overlay);
    QPushButton* cancel = addCancelButton(this);
    // Centres the button at half the width and three quarters of the height. On a screen of 1000
    // by 800 its corner is at 500 - 40 = 460 and 600 - 40 = 560. The position is computed once and
    // does not follow a later resize.
    cancel->setGeometry(width() / 2 - kCancelSide / 2, int(height() * 0.75) - kCancelSide / 2, kCancelSide,
                        kCancelSide);
    cancel->raise();
    // The completion runs later, when the screen may already be destroyed; the guarded pointer is
    // then null and the result is ignored.
    QPointer<ImageEditScreen> self(this);
    request_.start(pictureToSend(), frame().prompt, [self](const ImageEditRequest::Result& result) {
        if (self)
            self->showResult(result);
    });
}

void ImageEditScreen::showResult(const ImageEditRequest::Result& result)
{
    // Each outcome calls finishGeneration exactly once. There is no default case, so an added
    // Outcome needs its own branch, or the busy state would stay up.
    switch (result.outcome) {
    case ImageEditRequest::Outcome::edited: {
        // The viewer takes the prompt from the frame and is presented before the busy state ends.
        // In the failing cases the busy state ends first and the alert follows.
        auto* viewer = new KestruneImageView();
        viewer->image = result.picture;
        viewer->prompt = frame().prompt;
        viewer->delegate = this;
        platform::ui::Presenter::present(viewer, this, popupSheet());
        finishGeneration();
        return;
    }
    case ImageEditRequest::Outcome::failed:
    case ImageEditRequest::Outcome::notEncoded:
        finishGeneration();
        presentErrorAlert();
        return;
    // Whether the user hears of this depends on the screen's Look; the three outcomes below end
    // without an alert.
    case ImageEditRequest::Outcome::unusable:
        finishGeneration();
        if (look_.alertOnUnusableReply)
            presentErrorAlert();
        return;
    case ImageEditRequest::Outcome::unparsable:
    case ImageEditRequest::Outcome::noData:
    case ImageEditRequest::Outcome::noPicture:
        finishGeneration();
        return;
    }
}

void ImageEditScreen::presentErrorAlert()
{
    auto* alert = new platform::ui::ActionSheet(QStringLiteral("Error"), look_.errorMessage,
                                                platform::ui::ActionSheet::Style::alert);
    alert->addAction(QStringLiteral("OK"), platform::ui::ActionSheet::ActionStyle::defaultStyle);
    alert->present(this);
}

void ImageEditScreen::cancelCreate()
{
    // The request is dropped first, so a reply arriving from now on cannot reach showResult.
    request_.cancel();
    KestrunePromptScreen::cancelCreate();
}

// Undoes what startRequest put up, after the base class has ended its own part.
void ImageEditScreen::finishGeneration()
{
    KestrunePromptScreen::finishGeneration();
    setTabBarHidden(false);
    ViewHelpers::removeBlurLoader(this);
}

// ---- other screens' answers ----------------------------------------------------------------

void ImageEditScreen::onInfo()
{
    dismissKeyboard();
    auto* alert = new platform::ui::ActionSheet(look_.infoTitle, look_.infoMessage,
                                                platform::ui::ActionSheet::Style::alert);
    alert->addAction(QStringLiteral("OK"), platform::ui::ActionSheet::ActionStyle::defaultStyle);
    alert->present(this);
}

void ImageEditScreen::onInspiration()
{
    dismissKeyboard();
    // The button is hidden on screens without demos, but the slot checks again in case it is
    // reached another way.
    if (!look_.offersDemos)
        return;
    auto* demos = new DemoImagesView();
    demos->demoImageCategory = DemoImagesCategory::portrait;
    demos->hideButtons = !look_.demoButtons;
    // The answer comes back through the demoImages methods below, of which only
    // demoImagesUsePrompt has an effect here.
    demos->delegate = this;
    platform::ui::Presenter::present(demos, this, sheet(kDemoSize));
}

void ImageEditScreen::demoImagesUsePrompt(const QString& prompt)
{
    scrollToTop();
    {
        // The chosen prompt goes in whole: the typing limit does not cut it.
        const QSignalBlocker quiet(textView);
        textView->setPlainText(prompt);
    }
    // With the text view's signals blocked, no change handler passes the text on, so the frame is
    // given the prompt by hand. Without this line the field and the frame could disagree.
    frame().prompt = prompt;
    textView->setFont(platform::ui::fontNamed(fontName, defaultFontSize));
    textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: white; }"));
}

// Deliberately empty: this screen takes prompts from the demos, not their pictures or entries.
void ImageEditScreen::demoImagesEdit(const QImage&, const QString&) {}

void ImageEditScreen::demoImagesOpenEntry(const std::shared_ptr<PDLEntry>&) {}

void ImageEditScreen::editImage(const QImage& picture, const QString& prompt)
{
    dismissKeyboard();
    // The picture and prompt are handed to the base class, which closes what is presented before
    // using them.
    dismissThenUseImage(picture, prompt);
}

void ImageEditScreen::openProject(const std::shared_ptr<PDLEntry>& entry)
{
    dismissKeyboard();
    dismissThenOpenProject(entry);
}

void ImageEditScreen::upscaleImage(const QImage& picture)
{
    // The tool gets the picture it was called with, which need not be the one loaded here; image
    // and maskImage are not touched.
    ToolLauncher::present(GenerativeTool::upscale, picture, this, nullptr, {.nextTurn = true});
}
