/*
 * Builds the shared prompt-writing screen and ties its widgets to a KestrunePromptFrame, which
 * holds the prompt rules and the create state. The constructor makes the widgets; styles, ideas
 * and placeholder wait for the first show. A create passes through onSend and startCreate to the
 * frame, which calls startRequest after its delay, and each change in the frame comes back through
 * showFrameState. Text set by code is wrapped in applyingText_, so it is not handled as typing.
 * Delayed and background work returns through a QPointer that is null once the screen is gone.
 */
#include "ai/image/KestrunePromptScreen.h"

#include "ai/image/DemoImagesView.h"
#include "ai/image/KestruneDelegate.h"
#include "ai/image/KestruneUser.h"
#include "ai/image/TagCloudCollectionViewCell.h"
#include "ai/notes/HomeVC.h"
#include "catalogue/KestruneData.h"
#include "common/Coordinator.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/net/ImageDecoding.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PopupContentSize.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "widgets/controls/RootTabs.h"
#include "widgets/controls/SelectionFeedbackGenerator.h"
#include "widgets/controls/TagCloudCollectionView.h"
#include "widgets/feedback/alerts/PDLAlertAction.h"
#include "widgets/feedback/alerts/PDLAlertController.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QAbstractTextDocumentLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

constexpr double kLongPressSeconds = 0.5;
constexpr int kStylesHeight = 110;
constexpr int kIdeasHeight = 180;
// Must equal the first entry that KestrunePromptFrame::ideaList puts in the list. Otherwise a tap
// on the first chip would add its text to the prompt instead of opening the alert.
const QString kAddIdea = QStringLiteral("+");
const QString kPromptError = QStringLiteral("Please enter a prompt.");

QPushButton* makeButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Book"), 13));
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none;"
                                         " padding: 6px 12px; }"));
    return button;
}

QLabel* makeCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Book"), 12));
    label->setStyleSheet(QStringLiteral("color: gray;"));
    return label;
}

} // namespace

KestrunePromptScreen::KestrunePromptScreen(KestrunePromptFrame::Settings settings, QWidget* parent)
    : QWidget(parent), frame_(std::make_unique<KestrunePromptFrame>(std::move(settings)))
{
    setObjectName(QStringLiteral("KestrunePromptScreen"));
    // Screens other than phones start with a larger prompt font and may grow it further; phones
    // keep the values the fields start with.
    if (platform::ui::currentIdiom() != platform::ui::DeviceIdiom::phone) {
        defaultFontSize = 18;
        maxFontSize = 28;
    }
    feedbackGenerator = new SelectionFeedbackGenerator(this);
    buildViews();

    // Hooked up after buildViews, because showFrameState uses createButton and promptErrorLabel
    // without checking that they exist.
    frame_->changed = [this] { showFrameState(); };
    frame_->startRequest = [this] { startRequest(); };
    // A cancel ends through the screen's finishGeneration instead of going straight to the
    // frame's, so both ways of ending a request share one path.
    frame_->finishRequested = [this] { finishGeneration(); };
    frame_->generationFinished = [this] {
        if (cancelButton)
            cancelButton->deleteLater();
        // The button itself is destroyed in a later turn of the event loop. Clearing the pointer
        // now means that a second finish finds nothing left to delete.
        cancelButton = nullptr;
    };
}

KestrunePromptScreen::~KestrunePromptScreen()
{
    platform::debugLog(QStringLiteral("kestrunecontroller deinit"));
    // The frame's callbacks point back here; nothing may call them from now on.
    frame_->changed = nullptr;
    frame_->startRequest = nullptr;
    frame_->finishRequested = nullptr;
    frame_->generationFinished = nullptr;
}

// --- Views -------------------------------------------------------------------------

void KestrunePromptScreen::buildViews()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    headerView = new QWidget(this);
    headerView->setObjectName(QStringLiteral("headerView"));
    auto* header = new QHBoxLayout(headerView);
    header->setContentsMargins(20, 12, 20, 12);
    closeButton = makeButton(QString(), headerView);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setIcon(platform::ui::systemSymbol(QStringLiteral("xmark")));
    closeButton->setAccessibleName(QStringLiteral("Close"));
    closeButton->setToolTip(QStringLiteral("Close"));
    expandWindowButton = makeButton(QString(), headerView);
    expandWindowButton->setObjectName(QStringLiteral("expandWindowButton"));
    expandWindowButton->setIcon(
        platform::ui::systemSymbol(QStringLiteral("arrow.up.left.and.arrow.down.right")));
    expandWindowButton->setAccessibleName(QStringLiteral("Window Size"));
    expandWindowButton->setToolTip(QStringLiteral("Window Size"));
    // Stays hidden until viewDidLoad shows it.
    expandWindowButton->hide();
    viewTitle = new QLabel(headerView);
    viewTitle->setObjectName(QStringLiteral("viewTitle"));
    viewTitle->setAlignment(Qt::AlignCenter);
    viewTitle->setFont(platform::ui::fontNamed(QStringLiteral("PirulenRg-Regular"), 18));
    header->addWidget(closeButton);
    header->addStretch(1);
    header->addWidget(viewTitle);
    header->addStretch(1);
    header->addWidget(expandWindowButton);
    root->addWidget(headerView);

    homeScrollView = new QScrollArea(this);
    homeScrollView->setObjectName(QStringLiteral("homeScrollView"));
    homeScrollView->setFrameShape(QFrame::NoFrame);
    homeScrollView->setWidgetResizable(true);
    homeScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page is black under everything it holds, as the screen is.
    homeScrollView->setPalette(pal);
    homeScrollView->viewport()->setAutoFillBackground(true);
    // Made without a parent; setWidget hands it to the scroll area once the page has been filled.
    homeContentView = new QWidget;
    homeContentView->setObjectName(QStringLiteral("homeContentView"));
    homeContentView->setAutoFillBackground(false);
    auto* page = new QVBoxLayout(homeContentView);
    page->setContentsMargins(40, 10, 40, 30);
    page->setSpacing(14);

    imageView = new QLabel(homeContentView);
    imageView->setObjectName(QStringLiteral("imageView"));
    imageView->setAlignment(Qt::AlignCenter);
    imageView->setMinimumHeight(200);
    importButton = makeButton(QStringLiteral("IMPORT"), homeContentView);
    importButton->setObjectName(QStringLiteral("importButton"));
    page->addWidget(imageView);
    page->addWidget(importButton, 0, Qt::AlignHCenter);

    auto* aspects = new QHBoxLayout;
    aspects->setSpacing(8);
    // The position in this list is the aspect value given to setAspect: 0 is 16:9, 1 is 9:16, 2 is
    // 1:1, 3 is 4:3 and 4 is 3:4. updateAspectButtons lists the buttons again and must keep the
    // same order.
    const QList<std::pair<QPushButton**, QString>> aspectButtons = {
        {&landscapeButton, QStringLiteral("16:9")}, {&portraitButton, QStringLiteral("9:16")},
        {&squareButton, QStringLiteral("1:1")},     {&landscapeButton2, QStringLiteral("4:3")},
        {&portraitButton2, QStringLiteral("3:4")},
    };
    for (int i = 0; i < aspectButtons.size(); ++i) {
        QPushButton* button = makeButton(aspectButtons[i].second, homeContentView);
        ViewHelpers::layer(button)->setCornerRadius(8);
        *aspectButtons[i].first = button;
        connect(button, &QPushButton::clicked, this, [this, i] { setAspect(i); });
        aspects->addWidget(button);
    }
    landscapeButton->setObjectName(QStringLiteral("landscapeButton"));
    portraitButton->setObjectName(QStringLiteral("portraitButton"));
    squareButton->setObjectName(QStringLiteral("squareButton"));
    landscapeButton2->setObjectName(QStringLiteral("landscapeButton2"));
    portraitButton2->setObjectName(QStringLiteral("portraitButton2"));
    aspects->addStretch(1);
    page->addLayout(aspects);

    textContainer = new QWidget(homeContentView);
    textContainer->setObjectName(QStringLiteral("textContainer"));
    auto* container = new QVBoxLayout(textContainer);
    container->setContentsMargins(1, 1, 1, 1);
    textView = new QPlainTextEdit(textContainer);
    textView->setObjectName(QStringLiteral("textView"));
    textView->setAccessibleName(QStringLiteral("Prompt"));
    textView->setFrameShape(QFrame::NoFrame);
    textView->setMinimumHeight(160);
    textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: gray; }"));
    // The filter gives Return its own meaning and removes the placeholder when the view gets the
    // focus.
    textView->installEventFilter(this);
    // A prompt set before the first layout is fitted again once the view has its size.
    textView->viewport()->installEventFilter(this);
    container->addWidget(textView);
    auto* textTools = new QHBoxLayout;
    promptCountLabel = makeCaption(QString(), textContainer);
    promptCountLabel->setObjectName(QStringLiteral("promptCountLabel"));
    promptErrorLabel = new QLabel(textContainer);
    promptErrorLabel->setObjectName(QStringLiteral("promptErrorLabel"));
    promptErrorLabel->setStyleSheet(QStringLiteral("color: #ff5a5a;"));
    promptErrorLabel->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Book"), 13));
    promptErrorLabel->hide();
    copyButton = makeButton(QStringLiteral("COPY"), textContainer);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    clearButton = makeButton(QStringLiteral("CLEAR"), textContainer);
    clearButton->setObjectName(QStringLiteral("clearButton"));
    textTools->addWidget(promptErrorLabel);
    textTools->addStretch(1);
    textTools->addWidget(promptCountLabel);
    textTools->addWidget(copyButton);
    textTools->addWidget(clearButton);
    container->addLayout(textTools);
    page->addWidget(textContainer);

    auto* tools = new QHBoxLayout;
    promptHistory = makeButton(QStringLiteral("HISTORY"), homeContentView);
    promptHistory->setObjectName(QStringLiteral("promptHistory"));
    ViewHelpers::layer(promptHistory)->setBorderWidth(1);
    ViewHelpers::layer(promptHistory)->setCornerRadius(8);
    inspirationButton = makeButton(QStringLiteral("INSPIRATION"), homeContentView);
    inspirationButton->setObjectName(QStringLiteral("inspirationButton"));
    tools->addWidget(promptHistory);
    tools->addWidget(inspirationButton);
    tools->addStretch(1);
    page->addLayout(tools);

    stylesLabel = makeCaption(QStringLiteral("STYLES"), homeContentView);
    stylesLabel->setObjectName(QStringLiteral("stylesLabel"));
    // An empty holder of fixed height without a layout. setupStylesBar puts the strip in it later,
    // and layoutStylesAndModels has to size that strip by hand; promptsView is used the same way
    // for the ideas.
    stylesView = new QWidget(homeContentView);
    stylesView->setObjectName(QStringLiteral("stylesView"));
    stylesView->setFixedHeight(kStylesHeight);
    page->addWidget(stylesLabel);
    page->addWidget(stylesView);

    ideasLabel = makeCaption(QStringLiteral("IDEAS"), homeContentView);
    ideasLabel->setObjectName(QStringLiteral("ideasLabel"));
    promptsView = new QWidget(homeContentView);
    promptsView->setObjectName(QStringLiteral("promptsView"));
    promptsView->setFixedHeight(kIdeasHeight);
    page->addWidget(ideasLabel);
    page->addWidget(promptsView);
    page->addStretch(1);

    homeScrollView->setWidget(homeContentView);
    root->addWidget(homeScrollView, 1);

    bottomView = new QWidget(this);
    bottomView->setObjectName(QStringLiteral("bottomView"));
    auto* bottom = new QHBoxLayout(bottomView);
    bottom->setContentsMargins(40, 12, 40, 16);
    createLabel = makeCaption(QString(), bottomView);
    createLabel->setObjectName(QStringLiteral("createLabel"));
    createButton = new QPushButton(bottomView);
    createButton->setObjectName(QStringLiteral("createButton"));
    createButton->setMinimumSize(320, 48);
    createButton->setCursor(Qt::PointingHandCursor);
    createButton->setFont(platform::ui::fontNamed(QStringLiteral("PirulenRg-Regular"), 14));
    createButton->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #1c1c1e; border: none;"
                                               " border-radius: 24px; }"));
    bottom->addWidget(createLabel);
    bottom->addStretch(1);
    bottom->addWidget(createButton);
    bottom->addStretch(1);
    root->addWidget(bottomView);

    connect(createButton, &QPushButton::clicked, this, &KestrunePromptScreen::onSend);
    connect(closeButton, &QPushButton::clicked, this, &KestrunePromptScreen::onClose);
    connect(expandWindowButton, &QPushButton::clicked, this, &KestrunePromptScreen::onExpandWindow);
    connect(copyButton, &QPushButton::clicked, this, &KestrunePromptScreen::onCopy);
    connect(clearButton, &QPushButton::clicked, this, &KestrunePromptScreen::onClear);
    connect(importButton, &QPushButton::clicked, this, &KestrunePromptScreen::onImport);
    connect(inspirationButton, &QPushButton::clicked, this, &KestrunePromptScreen::onInspiration);
    connect(promptHistory, &QPushButton::clicked, this, &KestrunePromptScreen::onPromptHistory);
    // textChanged fires for changes made by code as well. Without the flag, the write-back in
    // textViewDidChange would call it again from inside itself.
    connect(textView, &QPlainTextEdit::textChanged, this, [this] {
        if (!applyingText_)
            textViewDidChange();
    });
}

void KestrunePromptScreen::loadViewIfNeeded()
{
    if (loaded_)
        return;
    // Set before viewDidLoad runs, so a call that comes back here during loading does not build
    // the styles and ideas a second time.
    loaded_ = true;
    viewDidLoad();
}

void KestrunePromptScreen::viewDidLoad()
{
    updateAspectButtons();
    Coordinator::shared().setMenuState(MenuState::editModeText);
    // The styles and ideas come from KestruneData and KestruneUser as they are at this moment.
    // loadIdeas has to come before setupIdeasCloud, which reads the list as soon as it reloads.
    setupStylesBar();
    loadIdeas();
    setupIdeasCloud();

    // The placeholder goes in under the flag, so it is neither measured against the limit nor used
    // to fit the font. The default size is set explicitly just after.
    applyingText_ = true;
    textView->setPlainText(frame_->settings().startText);
    applyingText_ = false;
    applyPromptFont(defaultFontSize);
    textView->setContentsMargins(10, 10, 30, 10);

    setKernedTitle(frame_->settings().createButtonTitle);
    viewTitle->setStyleSheet(QStringLiteral("color: rgb(94, 92, 230);"));
    for (QPushButton* button : {landscapeButton, portraitButton, squareButton, landscapeButton2, portraitButton2})
        ViewHelpers::layer(button)->setBorderColor(frameGreyColour());
    expandWindowButton->show();
    showFrameState();
}

void KestrunePromptScreen::setKernedTitle(const QString& title)
{
    ButtonHelpers::setKern(createButton, title, 1);
}

void KestrunePromptScreen::showEvent(QShowEvent* event)
{
    // Loading comes first, because the layout step below sizes the style strip and the ideas cloud
    // that viewDidLoad creates.
    loadViewIfNeeded();
    QWidget::showEvent(event);
    layoutStylesAndModels();
    // Until a result has been shown, each show scrolls to the prompt. After that the scroll
    // position is left alone, so the result does not move out of sight.
    if (!frame_->isComplete)
        homeScrollView->verticalScrollBar()->setValue(textContainer->y());
}

void KestrunePromptScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize that comes before loading needs no layout here, since showEvent does it right after
    // loading.
    if (loaded_)
        layoutStylesAndModels();
}

void KestrunePromptScreen::layoutStylesAndModels()
{
    // The strip and the cloud are plain children of holders without a layout, so they keep their
    // old size unless it is set here on each show and resize.
    if (styleTypesScrollView)
        styleTypesScrollView->setGeometry(stylesView->rect());
    ViewHelpers::Layer* container = ViewHelpers::layer(textContainer);
    container->setBorderWidth(1);
    container->setBorderColor(frameGreyColour());
    container->setCornerRadius(14);
    if (collectionView)
        collectionView->setGeometry(promptsView->rect());
    ViewHelpers::layer(promptHistory)->setBorderColor(frameGreyColour());
}

// --- Frame state on screen ----------------------------------------------------------

void KestrunePromptScreen::showFrameState()
{
    const KestrunePromptFrame::CreateButtonLook& look = frame_->createButton();
    // The title last applied is kept as a property of the button, so an unchanged title is not set
    // again each time the frame reports some other change.
    const QString shownTitle = createButton->property("kestruneTitle").toString();
    if (shownTitle != look.title) {
        // True when the button goes from another title back to the create title. The first call
        // finds no stored title, so filling the button initially does not count; a change from the
        // create title to a busy title does not either.
        const bool restored = look.title == frame_->settings().createButtonTitle && !shownTitle.isEmpty();
        // Stored before createTitleRestored is called, so if that leads back here the title
        // already counts as shown.
        createButton->setProperty("kestruneTitle", look.title);
        setKernedTitle(look.title);
        if (restored)
            createTitleRestored();
    }
    if (look.spinner) {
        ButtonHelpers::showBusySpinner(createButton);
    } else if (QWidget* spinner = ViewHelpers::viewWithTag(createButton, ButtonHelpers::busySpinnerTag);
               spinner && spinner != createButton) {
        spinner->hide();
        spinner->deleteLater();
        // deleteLater leaves the spinner alive for a while. Without its tag, viewWithTag no longer
        // finds it, and the next call does not take the dying spinner for a current one.
        ViewHelpers::setViewTag(spinner, 0);
    }
    createButton->setEnabled(look.enabled);
    ViewHelpers::setAlpha(createButton, look.alpha);

    // The prompt error and the limit notice share one label. The error wins while both are due,
    // and the limit text appears once the error's time is over if its own has not run out.
    if (frame_->promptErrorVisible()) {
        promptErrorLabel->setText(frame_->promptErrorText());
        promptErrorLabel->show();
    } else if (frame_->limitLabelVisible()) {
        promptErrorLabel->setText(frame_->limitLabelText());
        promptErrorLabel->show();
    } else {
        promptErrorLabel->hide();
    }
}

// --- Prompt view ---------------------------------------------------------------------

QString KestrunePromptScreen::promptText() const { return textView->toPlainText(); }

void KestrunePromptScreen::setPromptText(const QString& text)
{
    // The text is set silently and the font put back to its default before textViewDidChange is
    // called by hand. The limit and the fit then run once, starting from the default size and not
    // from the size of the previous text.
    applyingText_ = true;
    textView->setPlainText(text);
    applyingText_ = false;
    applyPromptFont(defaultFontSize);
    textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: white; }"));
    textViewDidChange();
}

void KestrunePromptScreen::textViewDidChange()
{
    const QString text = textView->toPlainText();
    // limitTypedText also raises the limit notice, so it should be called once for each change and
    // not as a mere test.
    const QString kept = frame_->limitTypedText(text);
    if (kept != text) {
        applyingText_ = true;
        textView->setPlainText(kept);
        // setPlainText puts the cursor at the start. Moving it to the end lets the user go on
        // typing after the cut.
        textView->moveCursor(QTextCursor::End);
        applyingText_ = false;
    }
    fitFont();
}

void KestrunePromptScreen::applyPromptFont(double size)
{
    fontSize = size;
    textView->setFont(platform::ui::fontNamed(fontName, size));
}

void KestrunePromptScreen::fitFont()
{
    // Keeps the width positive while the view has not been laid out yet.
    const double width = std::max(1, textView->viewport()->width());
    const double viewHeight = textView->viewport()->height();
    // Trial sizes are tried on a clone, so the visible text is not laid out anew for each of them
    // and keeps its font until the final size is known.
    std::unique_ptr<QTextDocument> measure(textView->document()->clone());
    measure->setDocumentMargin(textView->document()->documentMargin());
    measure->setTextWidth(width);
    // The search starts from the current size, not the default, so a small change of the text
    // usually takes few steps. The lambda changes the clone's font before measuring, so each
    // answer belongs to the size asked for.
    const double size = fitFontSize(fontSize, viewHeight, minFontSize, maxFontSize, [&](double pointSize) {
        measure->setDefaultFont(platform::ui::fontNamed(fontName, pointSize));
        return measure->documentLayout()->documentSize().height();
    });
    if (size != fontSize)
        applyPromptFont(size);
}

bool KestrunePromptScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == textView) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // Enter on the numeric keypad carries KeypadModifier. Masking it out makes that key
            // act like the plain Return key.
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            // Plain Return ends typing and is swallowed, so no line break enters the prompt. With
            // Shift held a modifier remains and the key goes on to the text view.
            if (isReturn && modifiers == Qt::NoModifier) {
                dismissKeyboard();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // The placeholder is real text in the view, so it has to be removed when the user
            // enters. It goes under the flag, as this is not typing.
            if (textView->toPlainText() == frame_->settings().startText) {
                applyingText_ = true;
                textView->clear();
                applyingText_ = false;
            }
            textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: white; }"));
        }
        return QWidget::eventFilter(watched, event);
    }
    if (textView && watched == textView->viewport() && event->type() == QEvent::Resize)
        fitFont();
    if (watched == imageView && imageImportEnabled_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        onImport();
        return true;
    }
    if (collectionView && watched == collectionView->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const std::optional<IndexPath> index = collectionView->indexPathForItemAtPoint(mouse->position());
            // -1 marks a press that began between the chips; the release then starts no deletion.
            heldChip_ = index ? index->item : -1;
            holdStart_ = platform::Dispatch::now();
            // A right press is kept from the cloud, while a left press goes on to it so that an
            // ordinary tap can still select a chip.
            if (mouse->button() == Qt::RightButton)
                return true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const int chip = heldChip_;
            heldChip_ = -1;
            // A press at 10.0 s released at 10.4 s is a tap; released at 10.5 s or later it is a
            // long press.
            const bool held = platform::Dispatch::now() - holdStart_ >= kLongPressSeconds;
            if (mouse->button() == Qt::RightButton || (mouse->button() == Qt::LeftButton && held)) {
                // The press ends where it ends, as a long press is looked up.
                const std::optional<IndexPath> index = collectionView->indexPathForItemAtPoint(mouse->position());
                if (index && chip >= 0)
                    ideaLongPressed(index->item);
                // Swallowed even when no chip was hit, so the end of a long press is not also
                // taken by the cloud as a tap that adds the idea to the prompt.
                return true;
            }
        } else if (event->type() == QEvent::ContextMenu) {
            // The right click has already been handled on release, so no context menu may open on
            // top of it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KestrunePromptScreen::dismissKeyboard()
{
    textView->clearFocus();
    // If another child already holds the focus, it keeps it. Otherwise the screen takes the focus
    // itself, so the text view does not remain its focus widget.
    if (focusWidget() == textView || !focusWidget())
        setFocus(Qt::OtherFocusReason);
}

void KestrunePromptScreen::showFitted(const QImage& display)
{
    // With no picture, or before the label has a size, there is nothing to scale, so the label is
    // emptied.
    if (display.isNull() || imageView->width() <= 0 || imageView->height() <= 0) {
        imageView->setPixmap(QPixmap());
        return;
    }
    // Scales in device pixels: a label of 300 x 200 at ratio 2 gets a picture fitted into 600 x
    // 400 pixels. Setting the ratio on the pixmap then brings it back to the label's size without
    // losing sharpness.
    const qreal ratio = imageView->devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(
        display.scaled(imageView->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    imageView->setPixmap(pixmap);
}

void KestrunePromptScreen::setTabBarHidden(bool hidden)
{
    RootTabs* tabs = RootTabs::above(platform::ui::Presenter::presentingScreen(this));
    if (tabs && tabs->tabBar())
        tabs->tabBar()->setHidden(hidden);
}

void KestrunePromptScreen::dismissThenUseImage(const QImage& picture, const QString& prompt)
{
    // The pointer is copied because the callback runs as part of the dismissal and must not reach
    // through this screen. It is a plain pointer, so the delegate has to be alive until then;
    // picture and prompt are captured by value.
    KestruneDelegate* owner = delegate;
    platform::ui::Presenter::dismiss(this, false, [owner, picture, prompt] {
        if (owner)
            owner->useImage(picture, prompt);
    });
}

void KestrunePromptScreen::dismissThenOpenProject(const std::shared_ptr<PDLEntry>& entry)
{
    KestruneDelegate* owner = delegate;
    platform::ui::Presenter::dismiss(this, false, [owner, entry] {
        if (owner)
            owner->openProject(entry);
    });
}

void KestrunePromptScreen::dismissThenCreateVideo(const QImage& picture)
{
    KestruneDelegate* owner = delegate;
    platform::ui::Presenter::dismiss(this, false, [owner, picture] {
        if (owner)
            owner->createVideo(picture);
    });
}

// --- Actions --------------------------------------------------------------------------

void KestrunePromptScreen::onSend()
{
    // Disabled at once, so a second click cannot start another create while this one is being
    // decided.
    createButton->setEnabled(false);
    feedbackGenerator->selectionChanged();
    ViewHelpers::setWhiteBorder(createButton);
    // Has to come before startCreate. It hides the error label and clears createCancelled, so in
    // the other order it would wipe out the error that reject has just shown.
    frame_->onSend();
    busyTitleShown();
    startCreate();
}

void KestrunePromptScreen::startCreate()
{
    const QString accepted = frame_->validatedPrompt(textView->toPlainText());
    // An empty answer stands for text that is too short or still the placeholder. reject then
    // shows the message and gives the button back after half a second, and no request starts.
    if (accepted.isEmpty()) {
        frame_->reject(kPromptError);
        return;
    }
    dismissKeyboard();
    frame_->accept(accepted);
}

void KestrunePromptScreen::cancelCreate() { frame_->cancelCreate(); }

void KestrunePromptScreen::finishGeneration() { frame_->finishGeneration(); }

QPushButton* KestrunePromptScreen::addCancelButton(QWidget* parent)
{
    // There is one cancel button at a time; an earlier one is removed even when it sits on a
    // different parent.
    if (cancelButton)
        cancelButton->deleteLater();
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("cancelButton"));
    button->setFlat(true);
    button->setIcon(platform::ui::systemSymbol(QStringLiteral("xmark.circle")));
    button->setIconSize(QSize(50, 50));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    // Centres the 50 x 50 button: in a parent of 400 x 300 its corner is at 175, 125.
    button->setGeometry(QRect(QPoint(parent->width() / 2 - 25, parent->height() / 2 - 25), QSize(50, 50)));
    ViewHelpers::setAlpha(button, 0.4);
    connect(button, &QPushButton::clicked, this, &KestrunePromptScreen::cancelCreate);
    // A child created after its parent became visible stays hidden until it is shown. raise puts
    // it above siblings that would otherwise cover it and take the click.
    button->show();
    button->raise();
    cancelButton = button;
    return button;
}

void KestrunePromptScreen::onClose()
{
    dismissKeyboard();
    platform::ui::Presenter::dismiss(this, false);
}

void KestrunePromptScreen::onCopy()
{
    feedbackGenerator->selectionChanged();
    const QString text = textView->toPlainText();
    frame_->prompt = text;
    // The same bounds as for a create: at least three characters and not the placeholder. The
    // white border appears when something was really copied.
    if (KestrunePromptFrame::characterCount(text) >= 3 && text != frame_->settings().startText) {
        platform::ui::Pasteboard::general().setString(text);
        ViewHelpers::setWhiteBorder(copyButton);
    }
}

void KestrunePromptScreen::onClear()
{
    feedbackGenerator->selectionChanged();
    applyingText_ = true;
    textView->clear();
    applyingText_ = false;
    ViewHelpers::setWhiteBorder(clearButton);
    // Clearing under the flag skips textViewDidChange, so the font size has to be reset here.
    applyPromptFont(defaultFontSize);
}

void KestrunePromptScreen::onImport()
{
    feedbackGenerator->selectionChanged();
    dismissKeyboard();
    presentImagePicker();
}

void KestrunePromptScreen::onInspiration()
{
    dismissKeyboard();
    auto* demos = new DemoImagesView();
    demos->demoImageCategory = DemoImagesCategory::image;
    demos->hideButtons = true;
    // The demo screen answers through demoImagesUsePrompt, demoImagesEdit and demoImagesOpenEntry,
    // so the delegate is set before it is shown.
    demos->delegate = this;
    platform::ui::Presenter::present(demos, this, popupSheet());
}

void KestrunePromptScreen::onPromptHistory()
{
    feedbackGenerator->selectionChanged();
    dismissKeyboard();
    platform::ui::Presenter::present(new HomeVC(), this, popupSheet());
}

void KestrunePromptScreen::onExpandWindow()
{
    // The window's size is changed by the delegate, not here; without one the button does nothing.
    // The size it returns is used for the log line.
    if (!delegate)
        return;
    const QSize size = delegate->toggleWindowSize();
    platform::debugLog(isExpandedContentSize(size) ? QStringLiteral("maximized") : QStringLiteral("popup size"));
}

void KestrunePromptScreen::setAspect(int aspect)
{
    aspectRatio = aspect;
    updateAspectButtons();
}

void KestrunePromptScreen::updateAspectButtons()
{
    // Must keep the order of the list in buildViews, since aspectRatio is an index into both.
    const QList<QPushButton*> buttons{landscapeButton, portraitButton, squareButton, landscapeButton2,
                                      portraitButton2};
    for (int i = 0; i < buttons.size(); ++i) {
        const bool chosen = i == aspectRatio;
        buttons[i]->setProperty("chosen", chosen);
        buttons[i]->setStyleSheet(
            QStringLiteral("QPushButton { color: white; border: none; padding: 6px 12px; background: %1; }")
                .arg(chosen ? QStringLiteral("#555555") : QStringLiteral("transparent")));
        // The chosen button is marked by its grey fill and loses its border; the others have a
        // border and no fill.
        ViewHelpers::layer(buttons[i])->setBorderWidth(chosen ? 0 : 1);
    }
}

// --- Styles ---------------------------------------------------------------------------

void KestrunePromptScreen::setupStylesBar()
{
    styleTypesScrollView = new QScrollArea(stylesView);
    styleTypesScrollView->setObjectName(QStringLiteral("styleTypesScrollView"));
    styleTypesScrollView->setFrameShape(QFrame::NoFrame);
    styleTypesScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styleTypesScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styleTypesScrollView->setPalette(palette());
    styleTypesScrollView->viewport()->setAutoFillBackground(false);
    styleTypesScrollView->setGeometry(stylesView->rect());
    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);

    // With stylesView 110 high, s is 102 and the icons start at 0, 108, 216 and so on. The lower
    // bound keeps the size positive in a very low view.
    const int s = std::max(1, stylesView->height() - 8);
    const QList<StyleType>& styles = KestruneData::shared().styleTypes;
    int i = 0;
    for (const StyleType& style : styles) {
        auto* icon = new QPushButton(strip);
        icon->setObjectName(QStringLiteral("styleIcon"));
        // The tag carries the style's id from the icon to onStyleType, which passes it to the
        // frame. The icon's place in the strip is not used to find the style.
        ViewHelpers::setViewTag(icon, int(style.styleID));
        icon->setGeometry(i * (s + 6), 0, s, s);
        icon->setFlat(true);
        icon->setCursor(Qt::PointingHandCursor);
        const QImage picture = platform::Resources::shared().image(style.iconPath);
        // A style whose picture cannot be loaded still gets a button, with its name on the dark
        // background.
        if (!picture.isNull()) {
            icon->setIcon(QPixmap::fromImage(
                picture.scaled(s, s, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
            icon->setIconSize(QSize(s, s));
        }
        icon->setStyleSheet(QStringLiteral("QPushButton { border: none; background: #202020; }"));
        ViewHelpers::layer(icon)->setCornerRadius(0.07 * stylesView->height());
        auto* name = new QLabel(style.name, icon);
        name->setGeometry(0, s - 22, s, 22);
        name->setAlignment(Qt::AlignCenter);
        name->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Book"), 10));
        name->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 178); background: transparent;"));
        // The name covers the lower edge of the icon. Letting the mouse through means that a click
        // on the name chooses the style too.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(icon, &QPushButton::clicked, this, [this, icon] { onStyleType(icon); });
        styleIcons.append(icon);
        ++i;
    }
    // Five styles give a strip of 5 x 108 + 6 = 546 by 102; what does not fit in stylesView is
    // reached by scrolling.
    strip->resize(int(styles.size()) * (s + 6) + 6, s);
    styleTypesScrollView->setWidget(strip);
    styleTypesScrollView->show();

    highlightStyleIcon(0);
    QPointer<KestrunePromptScreen> self(this);
    platform::Dispatch::mainAfter(1.0, [self] {
        if (self)
            self->highlightStyleIcon(0);
    });
}

void KestrunePromptScreen::highlightStyleIcon(int tag)
{
    // Adds a border and removes none, so a caller that changes the choice must clear the old
    // border first, as onStyleType does.
    for (QPushButton* icon : styleIcons) {
        if (ViewHelpers::viewTag(icon) == tag) {
            ViewHelpers::layer(icon)->setBorderWidth(1);
            ViewHelpers::layer(icon)->setBorderColor(QColor(Qt::gray));
        }
    }
}

void KestrunePromptScreen::onStyleType(QPushButton* sender)
{
    feedbackGenerator->selectionChanged();
    // The frame is updated first, because the highlight at the end reads styleID from it.
    frame_->chooseStyle(ViewHelpers::viewTag(sender), KestruneData::shared().styleTypes);
    for (QPushButton* icon : styleIcons)
        ViewHelpers::layer(icon)->setBorderWidth(0);
    highlightStyleIcon(frame_->styleID);
}

// --- Ideas ----------------------------------------------------------------------------

void KestrunePromptScreen::loadIdeas()
{
    // Rebuilds the list and nothing more. Once the cloud exists, the caller has to reload it as
    // well, or it goes on showing chips for the old list.
    ideas = KestrunePromptFrame::ideaList(KestruneUser::shared().ideas, KestruneData::shared().promptDetails);
}

void KestrunePromptScreen::setupIdeasCloud()
{
    collectionView = new TagCloudCollectionView(promptsView);
    collectionView->setObjectName(QStringLiteral("collectionView"));
    // Registered before the reload, because cellForItemAtIndexPath asks for its cells by this
    // identifier.
    collectionView->registerCell(TagCloudCollectionView::cellReuseIdentifier,
                                 [] { return new TagCloudCollectionViewCell(); });
    collectionView->setDataSource(this);
    collectionView->setDelegate(this);
    collectionView->setGeometry(promptsView->rect());
    // Long presses and right clicks on chips are recognised in eventFilter, which needs to see the
    // viewport's mouse events before the cloud does.
    collectionView->viewport()->installEventFilter(this);
    collectionView->show();
    collectionView->reloadData();
}

int KestrunePromptScreen::numberOfItemsInSection(CollectionView*, int) { return int(ideas.size()); }

CollectionViewCell* KestrunePromptScreen::cellForItemAtIndexPath(CollectionView* view, IndexPath indexPath)
{
    CollectionViewCell* cell = view->dequeueReusableCell(TagCloudCollectionView::cellReuseIdentifier, indexPath);
    if (auto* chip = dynamic_cast<TagCloudCollectionViewCell*>(cell)) {
        // value answers an empty string for an index outside the list, where plain indexing would
        // not be allowed.
        const QString idea = ideas.value(indexPath.item);
        chip->configure(idea, indexPath.item > 0 && KestruneUser::shared().ideas.contains(idea));
    }
    return cell;
}

void KestrunePromptScreen::didSelectItemAtIndexPath(CollectionView*, IndexPath indexPath)
{
    ideaTapped(indexPath.item);
}

void KestrunePromptScreen::ideaTapped(int index)
{
    if (index < 0 || index >= ideas.size())
        return;
    // The chip shows its selected look as the cloud selects it.
    const QString idea = ideas[index];
    // Both index and text are checked, so an idea of the user's that also reads "+" is added to
    // the prompt like any other.
    if (index == 0 && idea == kAddIdea) {
        addIdeaAlert();
        return;
    }
    // Added under the flag, so neither the limit nor the font fit runs here: the limit applies at
    // the next typed change or when the prompt is sent. "a cat" followed by the idea "at night"
    // becomes "a cat at night".
    applyingText_ = true;
    textView->setPlainText(frame_->textWithIdea(textView->toPlainText(), idea));
    textView->moveCursor(QTextCursor::End);
    applyingText_ = false;
}

void KestrunePromptScreen::addIdeaAlert()
{
    auto* alert = new PDLAlertController(QStringLiteral("Add Idea"), QString());
    QLineEdit* field = alert->addTextField();
    QPointer<KestrunePromptScreen> self(this);
    // The text field belongs to the alert and the action may outlive it, so both it and the screen
    // are held weakly. If the field is gone, an empty text is passed on.
    QPointer<QLineEdit> input(field);
    alert->addAction(new PDLAlertAction(QStringLiteral("Cancel"), PDLAlertActionStyle::cancel));
    alert->addAction(new PDLAlertAction(QStringLiteral("Save"), PDLAlertActionStyle::normal, [self, input] {
        if (!self)
            return;
        KestruneUser::shared().addIdea(input ? input->text() : QString());
        self->loadIdeas();
        self->collectionView->reloadData();
    }));
    alert->present(this, true);
}

void KestrunePromptScreen::ideaLongPressed(int index)
{
    // Refuses "+" and ideas that are not among the user's own, so a long press on those does
    // nothing.
    if (!KestrunePromptFrame::canDeleteIdea(ideas, index, KestruneUser::shared().ideas))
        return;
    // The cloud may have no cell for this index, in which case the cast gives null and the border
    // is skipped. The red border lasts until the chips are reloaded, which both answers to the
    // alert can bring about.
    if (auto* chip = dynamic_cast<TagCloudCollectionViewCell*>(collectionView->cellForItemAtIndexPath({0, index})))
        chip->setBorderColour(Qt::red);
    confirmDeleteIdea(ideas[index]);
}

void KestrunePromptScreen::confirmDeleteIdea(const QString& idea)
{
    auto* alert = new PDLAlertController(QStringLiteral("DELETE"), KestrunePromptFrame::deleteIdeaText(idea));
    alert->dismissWithBackgroudTouch = true;
    QPointer<KestrunePromptScreen> self(this);
    // The idea is captured by its text and not by its index, so the right one is removed even if
    // the list changes while the alert is open.
    alert->addAction(new PDLAlertAction(QStringLiteral("Delete"), PDLAlertActionStyle::destructive, [self, idea] {
        // If nothing was removed, the list is left as it is and no reload follows.
        if (self && KestruneUser::shared().removeIdea(idea)) {
            self->loadIdeas();
            self->collectionView->reloadData();
        }
    }));
    // The reload here changes no data; it sets the chips up again and so takes away the red
    // border.
    alert->addAction(new PDLAlertAction(QStringLiteral("Cancel"), PDLAlertActionStyle::cancel, [self] {
        if (self)
            self->collectionView->reloadData();
    }));
    alert->present(this, true);
}

// --- Pickers, drops and demo answers ---------------------------------------------------

void KestrunePromptScreen::setImageImportEnabled(bool enabled)
{
    imageImportEnabled_ = enabled;
    setAcceptDrops(enabled);
    // eventFilter sees clicks on the picture through this filter. Switching on twice is harmless,
    // as Qt keeps one entry for the same filter object.
    if (enabled)
        imageView->installEventFilter(this);
    else
        imageView->removeEventFilter(this);
    imageView->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A click on the picture opens the picker: it is named for that.
    const QString name = enabled ? QStringLiteral("Import Picture") : QString();
    imageView->setAccessibleName(name);
    imageView->setToolTip(name);
}

void KestrunePromptScreen::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    bool hasFile = false;
    // One local file among the dragged items is enough to accept the drag; importDroppedFiles
    // later leaves out the others. A drag that holds web addresses alone is ignored.
    for (const QUrl& url : data->urls())
        hasFile = hasFile || url.isLocalFile();
    if (imageImportEnabled_ && hasFile) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void KestrunePromptScreen::dropEvent(QDropEvent* event)
{
    if (imageImportEnabled_ && importDroppedFiles(event->mimeData()->urls())) {
        // Reported as a copy, so the program the files come from does not treat the drop as a move
        // and remove its originals.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

bool KestrunePromptScreen::importDroppedFiles(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    if (paths.isEmpty())
        return false;
    QPointer<KestrunePromptScreen> self(this);
    for (const QString& path : paths) {
        // Each file is read and decoded in a task of its own, so a large picture does not block
        // the screen. With several files, importImage is called once for each that loads, in the
        // order in which they finish.
        platform::Dispatch::global([self, path] {
            QImage image;
            const QFileInfo info(path);
            // The size is checked before reading, so a file over the limit is never loaded into
            // memory. Folders are also local paths and are refused by isFile.
            if (info.isFile() && info.size() <= maximumDroppedFileBytes) {
                QFile file(path);
                if (file.open(QIODevice::ReadOnly))
                    image = platform::decodeImage(file.readAll());
            }
            // The screen is touched on the main queue alone; the background task merely carries
            // the pointer along, and whether the screen still exists is tested here.
            platform::Dispatch::main([self, path, image] {
                if (!self)
                    return;
                // A null picture covers each way of failing: not a file, too large, not opened or
                // not decoded.
                if (image.isNull()) {
                    platform::debugLog(QStringLiteral("ERROR loading dropped image ") + path);
                    return;
                }
                self->importImage(image);
            });
        });
    }
    // Means that loading was started for at least one local file, not that a picture was decoded.
    return true;
}

void KestrunePromptScreen::presentImagePicker()
{
    // Keeps a second click from opening another picker over the first.
    if (KestrunePicker::isOpenFor(this))
        return;
    auto* picker = new KestrunePicker();
    picker->photoDelegate = this;
    platform::ui::Presenter::present(picker, this, popupSheet());
}

void KestrunePromptScreen::importPhoto(const QImage& image)
{
    QPointer<KestrunePromptScreen> self(this);
    // Goes through the main queue, so importImage runs in a later turn and not inside the picker's
    // own call.
    platform::Dispatch::main([self, image] {
        if (self)
            self->importImage(image);
    });
}

void KestrunePromptScreen::demoImagesUsePrompt(const QString& prompt)
{
    // The style is dropped both on screen and in the frame, so keys chosen earlier are not left
    // standing beside the new prompt.
    for (QPushButton* icon : styleIcons)
        ViewHelpers::layer(icon)->setBorderWidth(0);
    frame_->clearStyle();
    frame_->prompt = prompt;
    // The view may end up with less than frame_->prompt: at a limit of 4000, a prompt of 4500
    // characters stays whole in the frame but is cut to 3994 in the view.
    setPromptText(prompt);
}

void KestrunePromptScreen::demoImagesEdit(const QImage& image, const QString& prompt)
{
    dismissKeyboard();
    platform::debugLog(QStringLiteral("DemoEdit"));
    // Copied for the same reason as in dismissThenUseImage: the callback must not depend on this
    // screen.
    KestruneDelegate* owner = delegate;
    platform::ui::Presenter::dismiss(this, false, [owner, image, prompt] {
        if (owner)
            owner->useImage(image, prompt);
    });
}

void KestrunePromptScreen::demoImagesOpenEntry(const std::shared_ptr<PDLEntry>& entry)
{
    dismissKeyboard();
    // Here the delegate is called before the dismissal starts, the reverse of
    // dismissThenOpenProject, so it has to cope with this screen still being up.
    if (delegate)
        delegate->openProject(entry);
    platform::ui::Presenter::dismiss(this, false);
}
