/*
 * Takes a picture in, has it described, and passes the resulting text on as a prompt. Both import
 * routes resize the picture and set the image and its loaded flag together; create checks these
 * two before anything is sent. Starting a request covers the image view and hides the tab bar, and
 * the reply, good or bad, goes through the finishing step that takes this down again. A
 * description also unlocks the second create button, which dismisses the screen and gives the text
 * to the delegate. The prompt lives both in the text view and in the frame, so code that changes
 * one here sets the other too.
 */
#include "ai/edit/KestruneAnalyze.h"

#include "ai/image/KestruneDelegate.h"
#include "common/Coordinator.h"
#include "common/ImageHelpers.h"
#include "common/SharedConstants.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/Presenter.h"
#include "settings/KestruneAnalytics.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Runs as an argument of the base constructor, before any member of the screen exists, so it may
// use nothing but static members of the class.
KestrunePromptFrame::Settings analyzeSettings()
{
    KestrunePromptFrame::Settings settings;
    settings.startText = QString::fromLatin1(KestruneAnalyze::startText);
    settings.promptLimit = KestruneAnalyze::promptLimit;
    settings.createButtonTitle = QStringLiteral("DESCRIBE");
    settings.busyTitles = KestruneAnalyze::busyTitles();
    return settings;
}

QPushButton* plainButton(QWidget* parent, const QString& title, const char* name)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(120, 40);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border-radius: 8px; }"
                                         "QPushButton:disabled { color: #666; }"));
    return button;
}

struct AspectItem {
    const char* title;
    RENDER_ASPECT_RATIO aspect;
};
// Read twice: to build the aspect menu and to find the button title for a chosen aspect. An aspect
// without a row here could not be picked and would leave the old title on the button.
constexpr AspectItem kAspects[] = {
    {"Landscape", RENDER_ASPECT_RATIO::landscape},
    {"Portrait", RENDER_ASPECT_RATIO::portrait},
    {"Square", RENDER_ASPECT_RATIO::square},
};

} // namespace

// Also serves as a marker: handOverPrompt compares the prompt with this text and refuses it when
// the two are equal, so the settings and that check must use the same string.
const char* const KestruneAnalyze::startText = "Import a photo to generate a prompt...";
const char* const KestruneAnalyze::errorMessage = "Unable to process request. Please try again.";

QStringList KestruneAnalyze::busyTitles()
{
    return {QStringLiteral("Analyzing..."), QStringLiteral("Thinking..."), QStringLiteral("Studying..."),
            QStringLiteral("Imagining...")};
}

KestruneAnalyze::KestruneAnalyze(QWidget* parent) : KestrunePromptScreen(analyzeSettings(), parent)
{
    setObjectName(QStringLiteral("KestruneAnalyze"));
    // A picture to start with, not an import: imageLoaded stays false, so viewDidLoad shows the
    // import hint instead and startCreate refuses to send this one.
    image = platform::Resources::shared().image(QStringLiteral("rocket_launch.png"));

    // No styles, ideas, count or clear; the aspect menu stands for the
    // frame's aspect buttons.
    for (QWidget* unused : QList<QWidget*>{landscapeButton, portraitButton, squareButton, landscapeButton2,
                                           portraitButton2, stylesLabel, stylesView, ideasLabel, promptsView,
                                           promptCountLabel, clearButton, expandWindowButton})
        unused->hide();

    // With the horizontal policy on Ignored, the size hint of a wide picture cannot push the page
    // wider; the height is fixed for the same steadiness.
    imageView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    imageView->setFixedHeight(640);
    // Lets eventFilter see the view's resizes and fit the picture again.
    imageView->installEventFilter(this);

    cameraButton = plainButton(homeContentView, QStringLiteral("CAMERA"), "cameraButton");
    aspectButton = plainButton(homeContentView, QStringLiteral("Landscape"), "aspectButton");
    auto* menu = new QMenu(QStringLiteral("Aspect Menu"), aspectButton);
    for (const AspectItem& item : kAspects) {
        QAction* action = menu->addAction(QString::fromLatin1(item.title));
        // Copied so that each menu action carries its own value and does not depend on the loop's
        // reference.
        const RENDER_ASPECT_RATIO aspect = item.aspect;
        connect(action, &QAction::triggered, this, [this, aspect] { setRenderAspect(aspect); });
    }
    aspectButton->setMenu(menu);
    DALLE_button = plainButton(homeContentView, QStringLiteral("DALL·E"), "DALLE_button");
    SDXL_button = plainButton(homeContentView, QStringLiteral("SDXL"), "SDXL_button");
    createButton2 = plainButton(homeContentView, QStringLiteral("CREATE"), "createButton2");
    // There is nothing to hand over yet; showDescription enables the button and restores its full
    // opacity.
    createButton2->setEnabled(false);
    ViewHelpers::setAlpha(createButton2, 0.5);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* button : {cameraButton, aspectButton, DALLE_button, SDXL_button, createButton2}) {
        row->addWidget(button);
        row->addSpacing(12);
    }
    row->addStretch(1);
    if (auto* page = qobject_cast<QVBoxLayout*>(homeContentView->layout()))
        page->insertLayout(page->indexOf(importButton) + 1, row);

    connect(DALLE_button, &QPushButton::clicked, this, [this] { selectImageModel(IMAGE_MODELS::dalle); });
    connect(SDXL_button, &QPushButton::clicked, this, [this] { selectImageModel(IMAGE_MODELS::sdxl); });
    connect(createButton2, &QPushButton::clicked, this, &KestruneAnalyze::handOverPrompt);
}

KestruneAnalyze::~KestruneAnalyze() = default;

void KestruneAnalyze::viewDidLoad()
{
    // The base class sets up first, so the title, button and picture settings below are applied on
    // top of its work.
    KestrunePromptScreen::viewDidLoad();
    const GradientCGColors& green = greenGradientCGColors();
    Coordinator::shared().setMenuState(MenuState::editModeText);
    viewTitle->setText(QStringLiteral("DESCRIBE"));
    QFont title = viewTitle->font();
    title.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    viewTitle->setFont(title);
    viewTitle->setStyleSheet(QStringLiteral("color: %1;").arg(green[1].name()));
    ButtonHelpers::setKern(createButton, frame().settings().createButtonTitle, 3);
    setImageImportEnabled(true);
    // The flag decides, not a null check, because image holds the constructor's picture even
    // before an import.
    showImage(imageLoaded ? image
                          : platform::Resources::shared().image(QStringLiteral("tap_to_import2_drop.jpg")));
    // No camera on this system.
    cameraButton->setEnabled(false);
    ViewHelpers::setAlpha(cameraButton, 0.3);
    ViewHelpers::addBlurBackground(bottomView, ViewHelpers::BlurStyle::systemUltraThinMaterialDark);
    closeButton->setVisible(platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad);
    ViewHelpers::addGradientBorder(createButton, {green[0], green[1]}, 90, 24);
    showFrameState();
}

bool KestruneAnalyze::eventFilter(QObject* watched, QEvent* event)
{
    // A resize changes the room for the picture, so it is fitted anew. The event is still passed
    // to the base class and not consumed here.
    if (watched == imageView && event->type() == QEvent::Resize)
        showImage(shown_);
    return KestrunePromptScreen::eventFilter(watched, event);
}

void KestruneAnalyze::showImage(const QImage& picture)
{
    // Keeps the picture as it was given, so a later resize fits from this source and not from an
    // already scaled copy.
    shown_ = picture;
    showFitted(picture);
}

// ---- imports -----------------------------------------------------------------------------

QImage KestruneAnalyze::pickedSize(const QImage& picture)
{
    // The longer side picks the target: 4000 × 3000 takes 1344 × 768, 3000 × 4000 takes 768 ×
    // 1344. The square is left for exactly equal sides; 1001 × 1000 already counts as wide.
    const QSizeF size = picture.deviceIndependentSize();
    QSizeF target(1024, 1024);
    if (size.width() > size.height())
        target = QSizeF(1344, 768);
    else if (size.height() > size.width())
        target = QSizeF(768, 1344);
    return aspectFilled(picture, target);
}

QImage KestruneAnalyze::droppedSize(const QImage& picture)
{
    return aspectFitted(picture, QSizeF(1024, 1024));
}

void KestruneAnalyze::setImportedImage(const QImage& picture)
{
    const QImage sized = pickedSize(picture);
    // A picture that cannot be sized leaves the earlier picture and its flag as they were, so a
    // failed import does not undo a good one.
    if (sized.isNull())
        return;
    image = sized;
    imageLoaded = true;
    showImage(image);
}

void KestruneAnalyze::setDroppedImage(const QImage& picture)
{
    const QImage sized = droppedSize(picture);
    if (sized.isNull())
        return;
    image = sized;
    imageLoaded = true;
    showImage(image);
}

// A picked picture (the picker's answer); drops come through `importImage`.
void KestruneAnalyze::importPhoto(const QImage& picture)
{
    // The import is handed to the main queue, and the screen may be gone when the block runs; the
    // guarded pointer then turns it into a no-op. The picture is captured by value for the same
    // reason.
    QPointer<KestruneAnalyze> self(this);
    platform::Dispatch::main([self, picture] {
        if (self)
            self->setImportedImage(picture);
    });
}

// Drops keep their own proportions, whereas picks are filled into one of three fixed shapes.
void KestruneAnalyze::importImage(const QImage& picture) { setDroppedImage(picture); }

// ---- choices -----------------------------------------------------------------------------

void KestruneAnalyze::setRenderAspect(RENDER_ASPECT_RATIO aspect)
{
    renderAspect = aspect;
    // The button title doubles as the display of the current choice, so it follows the aspect even
    // when this is called from code and not from the menu.
    for (const AspectItem& item : kAspects)
        if (item.aspect == aspect)
            aspectButton->setText(QString::fromLatin1(item.title));
}

void KestruneAnalyze::selectImageModel(IMAGE_MODELS model)
{
    // Stored in the shared user object and not in the screen, so the choice outlives this screen.
    KestruneUser::shared().imageModel = model;
    QPushButton* chosen = model == IMAGE_MODELS::dalle ? DALLE_button : SDXL_button;
    // Both buttons are restyled on each call; otherwise the one chosen before would keep its
    // filled look.
    for (QPushButton* button : {DALLE_button, SDXL_button}) {
        const bool on = button == chosen;
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: white; border-radius: 8px; background: %1; }")
                .arg(on ? tealAccent().name() : QStringLiteral("transparent")));
        ButtonHelpers::setBorderColor(button, on ? tealAccent() : QColor(Qt::lightGray));
        ButtonHelpers::setBorderWidth(button, 1);
    }
}

void KestruneAnalyze::handOverPrompt()
{
    const QString text = promptText();
    // The frame takes the text even when the check below turns it down.
    frame().prompt = text;
    // Two characters or fewer are refused, three pass, and so is the untouched start text. The
    // screen then simply stays open.
    if (KestrunePromptFrame::characterCount(text) <= 2 || text == QString::fromLatin1(startText))
        return;
    // Owner and text are copied out so that the callback needs nothing from the screen that is
    // being dismissed.
    KestruneDelegate* owner = delegate;
    platform::ui::Presenter::dismiss(this, false, [owner, text] {
        if (owner)
            owner->createImage(text);
    });
}

// ---- create ------------------------------------------------------------------------------

void KestruneAnalyze::startCreate()
{
    // Only the picture is sent: no prompt is read or required.
    if (!imageLoaded || image.isNull()) {
        // Both conditions count: a non-null image alone may be the constructor's picture, which
        // was not imported.
        frame().reject(QString());
        return;
    }
    frame().accept(QString());
}

void KestruneAnalyze::startRequest()
{
    // The blur, the tinted loader and the hidden tab bar set here are undone in finishGeneration.
    // A new covering added here needs its removal there.
    ViewHelpers::addBlurBackground(imageView, ViewHelpers::BlurStyle::dark);
    setTabBarHidden(true);
    const GradientCGColors& green = greenGradientCGColors();
    ViewHelpers::addColorOverlay(imageView, green[0], green[1], QColor::fromRgbF(0.0f, 0.4f, 0.3f, 0.2f));
    addCancelButton(imageView);
    // The reply comes through a callback that may outlast the screen, hence the guarded pointer in
    // place of a plain this.
    QPointer<KestruneAnalyze> self(this);
    request_.start(image, [self](const AnalyzeRequest::Result& result) {
        if (self)
            self->showResult(result);
    });
}

void KestruneAnalyze::showResult(const AnalyzeRequest::Result& result)
{
    switch (result.outcome) {
    case AnalyzeRequest::Outcome::described:
        showDescription(result.description);
        return;
    case AnalyzeRequest::Outcome::failed:
    case AnalyzeRequest::Outcome::notEncoded:
    case AnalyzeRequest::Outcome::unusable:
        // The three failures are treated alike. The busy state ends first, so the alert does not
        // open over a loader that is still running.
        finishGeneration();
        presentErrorAlert();
        return;
    }
}

void KestruneAnalyze::showDescription(const QString& text)
{
    // The quotes are stripped once, and the same cleaned text goes to the view and the frame,
    // which keeps the two equal for a later hand-over.
    const QString shown = AnalyzeRequest::withoutQuotes(text);
    setPromptText(shown);
    frame().prompt = shown;
    // Nothing in this class disables the button again, so it stays usable after the first
    // description; handOverPrompt therefore checks the text itself.
    createButton2->setEnabled(true);
    ViewHelpers::setAlpha(createButton2, 1.0);
    ViewHelpers::animate(createButton2, true, AnimateType::scale);
    finishGeneration();
    Coordinator::shared().playSound(SoundType::analyze);
    KestruneAnalytics::shared().trackAnalyze();
}

void KestruneAnalyze::presentErrorAlert()
{
    auto* alert = new platform::ui::ActionSheet(QStringLiteral("Error"), QString::fromLatin1(errorMessage),
                                                platform::ui::ActionSheet::Style::alert);
    alert->addAction(QStringLiteral("OK"), platform::ui::ActionSheet::ActionStyle::defaultStyle);
    alert->present(this);
}

void KestruneAnalyze::cancelCreate()
{
    // The request is cancelled before the base class does its part, and the blur laid over the
    // image view by startRequest goes last.
    request_.cancel();
    KestrunePromptScreen::cancelCreate();
    ViewHelpers::removeBlurViews(imageView);
}

void KestruneAnalyze::finishGeneration()
{
    // Counterpart of startRequest, reached from both a description and a failure. It is also a
    // prompt-screen hook, so it should stay harmless when no loader is up.
    KestrunePromptScreen::finishGeneration();
    setTabBarHidden(false);
    ViewHelpers::removeBlurLoader(imageView);
    ViewHelpers::removeBlurViews(imageView);
}

// ---- demo pictures ------------------------------------------------------------------------

void KestruneAnalyze::demoImagesUsePrompt(const QString& prompt)
{
    if (homeScrollView)
        homeScrollView->verticalScrollBar()->setValue(0);
    {
        // Blocks the view's change signals while its text is replaced, so the new text is not
        // handled as typing. Since no listener hears of it, the frame's prompt is set by hand
        // below.
        const QSignalBlocker quiet(textView);
        textView->setPlainText(prompt);
    }
    frame().prompt = prompt;
    textView->setFont(platform::ui::fontNamed(fontName, defaultFontSize));
    textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: white; }"));
}

void KestruneAnalyze::demoImagesEdit(const QImage& picture, const QString& prompt)
{
    dismissKeyboard();
    // The delegate is called from the dismissal's callback, with copies of what it needs, so
    // nothing is read from this screen there.
    KestruneDelegate* owner = delegate;
    platform::ui::Presenter::dismiss(this, false, [owner, picture, prompt] {
        if (owner)
            owner->useImage(picture, prompt);
    });
}

void KestruneAnalyze::demoImagesOpenEntry(const std::shared_ptr<PDLEntry>& entry)
{
    dismissKeyboard();
    // Here the delegate is called before the dismissal starts, unlike in handOverPrompt and
    // demoImagesEdit, where it waits for the callback.
    if (delegate)
        delegate->openProject(entry);
    platform::ui::Presenter::dismiss(this, false);
}
