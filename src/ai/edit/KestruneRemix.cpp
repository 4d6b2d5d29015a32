/*
 * Redraws an imported picture in a chosen style and opens the result in a viewer. A style, whether
 * tapped in the strip or picked in the full grid, becomes two strings in frame(): the visible
 * prompt and a separate instruction. An import supplies the picture and aspect ratio, and without
 * one startCreate goes no further. startRequest then hands all four to request_, whose outcome
 * comes back to showResult, which ends the busy state before it presents a picture or an alert.
 * The strip is built in viewDidLoad, so the view has to be loaded before a style is taken over.
 */
#include "ai/edit/KestruneRemix.h"

#include "ai/image/ImageStylesViewHost.h"
#include "ai/image/KestruneDelegate.h"
#include "ai/image/OrvineImageHost.h"
#include "ai/launcher/ToolLauncher.h"
#include "ai/video/ModelManager.h"
#include "catalogue/KestruneData.h"
#include "catalogue/RemixStyleType.h"
#include "common/Coordinator.h"
#include "common/SharedConstants.h"
#include "media/KestrunePromptManager.h"
#include "model/SessionManager.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/PopupContentSize.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "widgets/controls/SelectionFeedbackGenerator.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kTabletStylesHeight = 110;

KestrunePromptFrame::Settings remixSettings()
{
    KestrunePromptFrame::Settings settings;
    settings.startText = QStringLiteral("(Optional) Add more details to the style.");
    settings.promptLimit = KestruneRemix::remixPromptLimit;
    settings.createButtonTitle = QStringLiteral("REMIX");
    settings.busyTitles = KestruneRemix::busyTitles();
    return settings;
}

QList<QColor> greenPair()
{
    const GradientCGColors& c = greenGradientCGColors();
    return {c[0], c[1]};
}

// The accent of the chosen model button: hue 156°, full saturation, brightness 0.8.
QColor accentColour() { return QColor::fromHsvF(0.4333333f, 1.0f, 0.8f); }

// Returns a pointer into the caller's list, valid only while that list is neither changed nor
// destroyed. With duplicate ids the first entry wins; an unknown id gives null, which callers must
// check.
const RemixStyleType* styleWithID(int id, const QList<RemixStyleType>& styles)
{
    for (const RemixStyleType& style : styles)
        if (style.styleID == id)
            return &style;
    return nullptr;
}

QPushButton* modelButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Book"), 13));
    button->setMinimumWidth(90);
    ViewHelpers::layer(button)->setCornerRadius(8);
    ViewHelpers::layer(button)->setBorderWidth(1);
    return button;
}

// The style sheet turns the button's own border off because the visible border is drawn by the
// layer; its width is set in modelButton and its colour here.
void paintModelButton(QPushButton* button, bool chosen)
{
    const QColor border = chosen ? accentColour() : QColor(Qt::lightGray);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; padding: 6px 12px;"
                                         " background: %1; }")
                              .arg(chosen ? accentColour().name() : QStringLiteral("transparent")));
    ViewHelpers::layer(button)->setBorderColor(border);
}

} // namespace

const char* const KestruneRemix::errorMessage = "Unable to process request. Please try again in a minute.";
// The comment marks are inside the string literal, so they are part of the prompt text and not a
// comment in this code.
const char* const KestruneRemix::hairColourPrompt =
    "Change hair color to PINK\n/* change to your favorite hair color */ ";

QStringList KestruneRemix::busyTitles()
{
    return {QStringLiteral("Remix..."), QStringLiteral("Styling..."), QStringLiteral("Mixing up..."),
            QStringLiteral("Imagining...")};
}

QString KestruneRemix::stylePrompt(int id, const QList<RemixStyleType>& styles)
{
    // Tested before the lookup, so the hair colour prompt does not depend on the list containing
    // that id. Other styles give their name plus a suffix: a style named "Comic" becomes "Comic
    // style".
    if (id == hairColourStyleID)
        return QString::fromLatin1(hairColourPrompt);
    const RemixStyleType* style = styleWithID(id, styles);
    return (style ? style->name : QString()) + QStringLiteral(" style");
}

// The hair colour id has no special case here, so its instruction comes from the list like that of
// other styles. An unknown id gives an empty instruction.
QString KestruneRemix::styleInstruction(int id, const QList<RemixStyleType>& styles)
{
    const RemixStyleType* style = styleWithID(id, styles);
    return style ? style->prompt : QString();
}

KestruneRemix::KestruneRemix(QWidget* parent) : KestrunePromptScreen(remixSettings(), parent)
{
    setObjectName(QStringLiteral("KestruneRemix"));
    // One prompt size on every idiom; the fit here only ever shrinks it.
    defaultFontSize = 16;
    fontSize = 16;
    maxFontSize = 16;
    // A picture is set here before anything has been imported, which is why startCreate tests
    // imageLoaded and not whether image is null.
    image = platform::Services::current().resources().image(QStringLiteral("outpaint1"));

    // No idea cloud and no window-size button on this screen.
    for (QWidget* unused : QList<QWidget*>{ideasLabel, promptsView, expandWindowButton})
        unused->hide();

    // Ignored width and a fixed height keep the view's size independent of the picture in it.
    // Otherwise fitting a picture could resize the view, and the event filter installed below
    // answers a resize by fitting again.
    imageView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    imageView->setFixedHeight(560);
    imageView->installEventFilter(this);

    DALLE_button = modelButton(QStringLiteral("DALLE"), homeContentView);
    DALLE_button->setObjectName(QStringLiteral("DALLE_button"));
    SDXL_button = modelButton(QStringLiteral("SDXL"), homeContentView);
    SDXL_button->setObjectName(QStringLiteral("SDXL_button"));
    paintModelButton(DALLE_button, false);
    paintModelButton(SDXL_button, false);
    auto* models = new QHBoxLayout;
    models->setSpacing(8);
    models->addWidget(DALLE_button);
    models->addWidget(SDXL_button);
    models->addStretch(1);
    // The style picker: every remix style in a grid.
    stylesButton = modelButton(QStringLiteral("STYLES"), homeContentView);
    stylesButton->setObjectName(QStringLiteral("stylesButton"));
    stylesButton->setToolTip(QStringLiteral("All Styles"));
    paintModelButton(stylesButton, false);
    models->addWidget(stylesButton);
    // Puts the row directly above the styles label. If the label were not in this layout, indexOf
    // would give -1 and insertLayout would append the row at the end.
    if (auto* page = qobject_cast<QVBoxLayout*>(homeContentView->layout()))
        page->insertLayout(page->indexOf(stylesLabel), models);
    connect(DALLE_button, &QPushButton::clicked, this, &KestruneRemix::onDALLE);
    connect(SDXL_button, &QPushButton::clicked, this, &KestruneRemix::onSDXL);
    connect(stylesButton, &QPushButton::clicked, this, &KestruneRemix::showStylesView);
}

KestruneRemix::~KestruneRemix() = default;

void KestruneRemix::viewDidLoad()
{
    Coordinator::shared().setMenuState(MenuState::editModeText);
    viewTitle->setText(QStringLiteral("REMIX"));
    setImageImportEnabled(true);
    setupStylesBar();

    textView->setPlainText(frame().settings().startText);
    textView->setFont(platform::ui::fontNamed(fontName, defaultFontSize));
    textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: gray; }"));
    textView->document()->setDocumentMargin(10);

    ButtonHelpers::setKern(createButton, frame().settings().createButtonTitle, 3);
    QFont title = viewTitle->font();
    title.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    viewTitle->setFont(title);
    viewTitle->setStyleSheet(QStringLiteral("color: %1;").arg(greenGradientCGColors()[0].name()));
    // Changes only what is displayed: showImage stores the picture in shown_ and leaves image and
    // imageLoaded alone, so this drop hint does not count as an import.
    showImage(platform::Services::current().resources().image(QStringLiteral("import_video_drop.jpg")));
    ViewHelpers::addBlurBackground(bottomView, ViewHelpers::BlurStyle::systemUltraThinMaterialDark);
    showFrameState();
}

void KestruneRemix::showEvent(QShowEvent* event)
{
    // In place of the frame's appearance: the page keeps its scroll position.
    loadViewIfNeeded();
    QWidget::showEvent(event);
    ViewHelpers::addGradientBorder(createButton, greenPair(), 90, 24);
    ViewHelpers::setGradientBackground(textContainer, greenPair(), 17, 2, 90);
    // Needs the chips that setupStylesBar creates, so it has to come after loadViewIfNeeded.
    takePickedStyle();
    layoutRemix();
}

void KestruneRemix::takePickedStyle()
{
    frame().styleID = ModelManager::shared().styleID();
    selectStyle(frame().styleID);
    for (QPushButton* chip : styleIcons)
        if (ViewHelpers::viewTag(chip) == frame().styleID)
            styleTypesScrollView->horizontalScrollBar()->setValue(chip->x());
}

void KestruneRemix::showStylesView()
{
    auto* picker = new ImageStylesViewHost;
    // The picker lies over this screen, which stays on screen meanwhile:
    // its going is when this screen comes into view again. A style picked
    // there is taken then; a picker closed without a pick changes nothing.
    const int before = ModelManager::shared().styleID();
    QPointer<KestruneRemix> self(this);
    connect(picker, &QObject::destroyed, this, [self, before] {
        // Compares with the id read before the picker opened. Picking the same style again
        // therefore counts as no change, and the text in the prompt field is left as it is.
        if (self && ModelManager::shared().styleID() != before)
            self->takePickedStyle();
    });
    platform::ui::Presenter::present(picker, this, popupSheet());
}

void KestruneRemix::resizeEvent(QResizeEvent* event)
{
    KestrunePromptScreen::resizeEvent(event);
    // A resize can arrive before the view is loaded; it is skipped then, because showEvent does
    // the layout itself after loading.
    if (isViewLoaded())
        layoutRemix();
}

void KestruneRemix::layoutRemix()
{
    // Null until setupStylesBar has run.
    if (styleTypesScrollView)
        styleTypesScrollView->setGeometry(10, 0, stylesView->width(), stylesView->height());
    ViewHelpers::layer(textContainer)->setBorderWidth(0);
    ViewHelpers::setGradientBackground(textContainer, greenPair(), 17, 2, 90);
}

bool KestruneRemix::eventFilter(QObject* watched, QEvent* event)
{
    // Fits the last shown picture to the new size. The event is still passed on to the base class.
    if (watched == imageView && event->type() == QEvent::Resize)
        showImage(shown_);
    return KestrunePromptScreen::eventFilter(watched, event);
}

void KestruneRemix::showImage(const QImage& picture)
{
    // When called from eventFilter, picture is a reference to shown_ itself; assigning a QImage to
    // itself is harmless.
    shown_ = picture;
    showFitted(picture);
}

// --- Styles -----------------------------------------------------------------------------

void KestruneRemix::setupStylesBar()
{
    // Must come before the height is read into H, since chip width, chip height and corner radius
    // are all derived from it.
    if (platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad)
        stylesView->setFixedHeight(kTabletStylesHeight);
    const int H = stylesView->height();
    styleTypesScrollView = new QScrollArea(stylesView);
    styleTypesScrollView->setObjectName(QStringLiteral("styleTypesScrollView"));
    styleTypesScrollView->setFrameShape(QFrame::NoFrame);
    styleTypesScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styleTypesScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styleTypesScrollView->setPalette(palette());
    styleTypesScrollView->viewport()->setAutoFillBackground(false);
    styleTypesScrollView->setGeometry(0, 0, stylesView->width(), H);
    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);

    // On a tablet H is 110, so w is int(102 × 1.3) = 132 and h is 110 - 16 = 94.
    const int w = int((H - 8) * 1.3);
    const int h = platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad ? H - 16 : H - 8;
    const QList<RemixStyleType>& styles = KestruneData::shared().remixStyleTypes;
    int i = 0;
    for (const RemixStyleType& style : styles) {
        auto* chip = new QPushButton(strip);
        chip->setObjectName(QStringLiteral("styleIcon"));
        // The tag carries the style id. takePickedStyle, highlightStyleIcon and onStyleType read
        // it back to match chips with styles, so it must be the id and not the position in the
        // strip.
        ViewHelpers::setViewTag(chip, int(style.styleID));
        chip->setGeometry(i * (w + 20), 0, w, h);
        chip->setFlat(true);
        chip->setCursor(Qt::PointingHandCursor);
        const QImage picture = platform::Resources::shared().image(style.iconPath);
        if (!picture.isNull()) {
            // Scales until the chip is covered, then cuts off the excess at the right or bottom.
            // For a 132 × 94 chip a square picture becomes 132 × 132 and keeps its top 94 rows.
            chip->setIcon(QPixmap::fromImage(
                picture.scaled(w, h, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                    .copy(0, 0, w, h)));
            chip->setIconSize(QSize(w, h));
        }
        chip->setStyleSheet(QStringLiteral("QPushButton { border: none; background: #202020; }"));
        ViewHelpers::layer(chip)->setCornerRadius(0.09 * H);
        auto* name = new QLabel(style.name, chip);
        name->setGeometry(0, h - 22, w, 22);
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        name->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Heavy"), 12));
        name->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 178); background: transparent;"));
        // The label lies over the bottom of the chip; with this attribute a click on the name
        // reaches the button beneath.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(chip, &QPushButton::clicked, this, [this, chip] { onStyleType(chip); });
        styleIcons.append(chip);
        ++i;
    }
    const int n = int(styles.size());
    // Each chip takes its width plus a gap of 20, with 20 more at the end: ten chips of 132 make
    // 1540. The size is set before setWidget because the strip has no layout to give it one.
    strip->resize(n * 20 + w * n + 20, h);
    styleTypesScrollView->setWidget(strip);
    styleTypesScrollView->show();
    highlightStyleIcon(frame().styleID);
}

// Only adds a border. Removing the previous one is left to the caller, as selectStyle does before
// calling this.
void KestruneRemix::highlightStyleIcon(int id)
{
    for (QPushButton* chip : styleIcons) {
        if (ViewHelpers::viewTag(chip) == id) {
            ViewHelpers::layer(chip)->setBorderWidth(2);
            ViewHelpers::layer(chip)->setBorderColor(greenGradientCGColors()[0]);
        }
    }
}

void KestruneRemix::selectStyle(int id)
{
    const QList<RemixStyleType>& styles = KestruneData::shared().remixStyleTypes;
    // The instruction is kept apart from the visible prompt, so the text field never shows it and
    // the two reach the request as separate arguments.
    frame().styleKeys = styleInstruction(id, styles);
    frame().prompt = stylePrompt(id, styles);
    putPromptText(frame().prompt);
    for (QPushButton* chip : styleIcons)
        ViewHelpers::layer(chip)->setBorderWidth(0);
    highlightStyleIcon(id);
}

void KestruneRemix::onStyleType(QPushButton* chip)
{
    feedbackGenerator->selectionChanged();
    selectStyle(ViewHelpers::viewTag(chip));
}

void KestruneRemix::putPromptText(const QString& text)
{
    setPromptText(text);
    // Set after the text, so that it is shown at the default size whatever size setPromptText left
    // behind.
    textView->setFont(platform::ui::fontNamed(fontName, defaultFontSize));
}

void KestruneRemix::selectModel(IMAGE_MODELS model)
{
    // The choice is stored in the shared user object and not in this screen, so it outlasts the
    // screen.
    KestruneUser::shared().imageModel = model;
    paintModelButton(SDXL_button, model == IMAGE_MODELS::sdxl);
    paintModelButton(DALLE_button, false);
}

void KestruneRemix::onSDXL() { selectModel(IMAGE_MODELS::sdxl); }

void KestruneRemix::demoImagesUsePrompt(const QString& prompt)
{
    for (QPushButton* chip : styleIcons)
        ViewHelpers::layer(chip)->setBorderWidth(0);
    // A demo prompt replaces the style altogether: no chip stays bordered, and an empty
    // instruction keeps the earlier style from being sent along with the new text.
    frame().styleKeys.clear();
    homeScrollView->verticalScrollBar()->setValue(0);
    frame().prompt = prompt;
    putPromptText(prompt);
}

// --- Import -----------------------------------------------------------------------------

void KestruneRemix::setImportedImage(const QImage& picture)
{
    const QImage redrawn = RemixRequest::importedPicture(picture);
    // A picture that cannot be redrawn changes nothing: the previous image, aspect ratio and
    // imageLoaded all stay as they were.
    if (redrawn.isNull())
        return;
    // The ratio is taken from the size of the picture as imported, not from the redrawn copy.
    setAspect(RemixRequest::importAspect(picture.size()));
    image = redrawn;
    showImage(image);
    imageLoaded = true;
}

void KestruneRemix::importImage(const QImage& picture) { setImportedImage(picture); }

// --- Create -----------------------------------------------------------------------------

void KestruneRemix::startCreate()
{
    // Without a picture nothing starts and nothing is said; the button
    // returns to its idle look with the tap guard.
    if (!imageLoaded) {
        frame().reject(QString());
        return;
    }
    KestrunePromptScreen::startCreate();
}

void KestruneRemix::busyTitleShown()
{
    createButton->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-medium"), 15));
}

void KestruneRemix::createTitleRestored()
{
    createButton->setFont(platform::ui::fontNamed(QStringLiteral("PirulenRg-Regular"), 14));
    ButtonHelpers::setKern(createButton, frame().settings().createButtonTitle, 3);
}

void KestruneRemix::startRequest()
{
    setTabBarHidden(true);
    const QList<QColor> spinner = greenPair();
    // Display-P3 (0, 0.4, 0.3) is sRGB (0, 0.408, 0.293).
    ViewHelpers::addColorOverlay(imageView, spinner[0], spinner[1], QColor::fromRgbF(0.0f, 0.408f, 0.293f, 0.3f));
    QPushButton* cancel = addCancelButton(imageView);
    cancel->setIconSize(QSize(40, 40));
    // Centres the 80 × 80 button: in a view of 600 × 560 its corner is at (260, 240). The position
    // is computed once, from the size the view has now.
    cancel->setGeometry(QRect(QPoint(imageView->width() / 2 - 40, imageView->height() / 2 - 40), QSize(80, 80)));
    if (image.isNull())
        return;
    // The result can arrive after this screen has been destroyed; the guarded pointer is null then
    // and the result is ignored.
    QPointer<KestruneRemix> self(this);
    request_.start(image, frame().prompt, frame().styleKeys, aspectRatio, [self](const RemixRequest::Result& result) {
        if (self)
            self->showResult(result);
    });
}

void KestruneRemix::showResult(const RemixRequest::Result& result)
{
    // Every outcome has to call finishGeneration, or the tab bar would stay hidden and the overlay
    // would stay on the picture. It runs first, so the viewer or alert opens over an idle screen.
    switch (result.outcome) {
    case RemixRequest::Outcome::remixed:
        finishGeneration();
        presentResult(result.picture);
        return;
    case RemixRequest::Outcome::failed:
    case RemixRequest::Outcome::notSent:
        finishGeneration();
        presentErrorAlert();
        return;
    case RemixRequest::Outcome::unparsable:
    case RemixRequest::Outcome::noData:
    case RemixRequest::Outcome::noPicture:
        // These three outcomes end without an alert; the screen just becomes idle again.
        finishGeneration();
        return;
    }
}

void KestruneRemix::presentResult(const QImage& picture)
{
    // The photo and the project keep the prompt this screen sent (without
    // the style's instruction); the last prompt belongs to the other screens.
    const QString prompt = frame().prompt;
    const SessionManager& session = SessionManager::shared();
    if (session.defaultAutosave)
        KestrunePromptManager::shared().saveImage(picture, prompt);
    // A result that is not made a project has none, so the viewer's Edit
    // never opens the project of an earlier result.
    fileURL.reset();
    if (session.defaultAutosaveProject) {
        // If no project could be created the optional is empty and fileURL stays unset, as it does
        // when project autosave is off. The photo autosave above does not depend on this setting.
        if (const std::optional<QString> path = Coordinator::shared().createProject(picture, prompt, QString()))
            fileURL = QUrl::fromLocalFile(*path);
    }
    auto* viewer = new OrvineImageHost();
    viewer->fileURL = fileURL;
    viewer->image = picture;
    viewer->prompt = prompt;
    // The viewer's edit, project, video and upscale answers come back to the methods at the end of
    // this class.
    viewer->delegate = this;
    platform::ui::Presenter::present(viewer, this, popupSheet());
}

void KestruneRemix::presentErrorAlert()
{
    auto* alert = new platform::ui::ActionSheet(QStringLiteral("Error"), QString::fromLatin1(errorMessage),
                                                platform::ui::ActionSheet::Style::alert);
    alert->addAction(QStringLiteral("OK"), platform::ui::ActionSheet::ActionStyle::defaultStyle);
    alert->present(this);
}

void KestruneRemix::cancelCreate()
{
    // Cancels the running request before the base class does its own part of the cancel.
    request_.cancel();
    KestrunePromptScreen::cancelCreate();
}

void KestruneRemix::finishGeneration()
{
    KestrunePromptScreen::finishGeneration();
    // Undoes what startRequest did to the screen: the tab bar comes back and the loader leaves the
    // image view.
    setTabBarHidden(false);
    ViewHelpers::removeBlurLoader(imageView);
}

// --- Viewer answers: the owner acts once this screen is gone ------------------------------

void KestruneRemix::editImage(const QImage& picture, const QString& prompt)
{
    dismissThenUseImage(picture, prompt);
}

void KestruneRemix::openProject(const std::shared_ptr<PDLEntry>& entry)
{
    dismissThenOpenProject(entry);
}

void KestruneRemix::createVideo(const QImage& picture)
{
    dismissThenCreateVideo(picture);
}

void KestruneRemix::upscaleImage(const QImage& picture)
{
    // Unlike the three answers above, this one makes no dismissThen call; the tool is launched
    // with this screen passed along.
    ToolLauncher::present(GenerativeTool::upscale, picture, this, nullptr, {.nextTurn = true});
}
