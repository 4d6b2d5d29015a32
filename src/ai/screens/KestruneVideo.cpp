/*
 * Turns a start image and a prompt into a video and loops the result where the image stood. A
 * create tap passes onSendVideo and the base screen before startVideoJob picks one of two job
 * runners by the chosen length. The busy and content state sits in logic_, while startRendering
 * and endRendering build and clear the look that goes with it. Results come back by two roads: a
 * notification from the shared ModelManager, or delegate calls from a RunwayVideoJob. Work posted
 * to the main queue holds the screen by QPointer and must cope with its being gone.
 */
#include "ai/screens/KestruneVideo.h"

#include "ai/image/KestruneDelegate.h"
#include "ai/image/KestruneUser.h"
#include "ai/video/ModelManager.h"
#include "catalogue/KestruneData.h"
#include "common/Coordinator.h"
#include "common/ImageHelpers.h"
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/media/VideoFrameImages.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LinkOpener.h"
#include "platform/ui/LoopingPlayerView.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/ShareSheet.h"
#include "platform/ui/SystemSymbol.h"
#include "widgets/controls/DotGalaxy.h"
#include "widgets/controls/SelectionFeedbackGenerator.h"
#include "widgets/controls/TagCloudCollectionView.h"
#include "widgets/feedback/alerts/PDLAlertAction.h"
#include "widgets/feedback/alerts/PDLAlertController.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The placeholder fills `image` as well, so a non-null `image` doesn't mean that a start image was
// chosen; `imageLoaded` tells the two apart.
const QString kPlaceholderImage = QStringLiteral("tap_to_import2_drop.jpg");
// The start image and the player both live inside this height, so swapping one for the other
// doesn't move the rows below.
constexpr int kMediaHeight = 560;
// The chosen image-model button: hue 156°, saturation 1, brightness 0.8.
const QColor kModelAccent = QColor::fromHsvF(0.43333f, 1.0f, 0.8f);
const QColor kChosenGrey(0x55, 0x55, 0x55);
const QColor kLightGrey(0xaa, 0xaa, 0xaa);

// The parent owns the button. The style sheet set here is only a starting look: showChoice
// replaces it whole, including the grey for disabled buttons.
QPushButton* makeButton(const QString& title, QWidget* parent, const QString& name)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Book"), 13));
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none;"
                                         " padding: 6px 14px; }"
                                         "QPushButton:disabled { color: gray; }"));
    ViewHelpers::layer(button)->setCornerRadius(8);
    return button;
}

// A choice button: `chosen` fills it and its border with `fill`, otherwise it
// is clear with a light grey border.
void showChoice(QPushButton* button, bool chosen, const QColor& fill)
{
    // The choice is also kept as a dynamic property, so it can be read from the button without
    // parsing its style sheet.
    button->setProperty("chosen", chosen);
    // This replaces the sheet from makeButton, so padding and text colour are repeated here. A
    // chosen length button, for example, gets "background: #555555", the others "background:
    // transparent".
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; padding: 6px 14px;"
                                         " background: %1; }")
                              .arg(chosen ? fill.name() : QStringLiteral("transparent")));
    ViewHelpers::layer(button)->setBorderWidth(1);
    ViewHelpers::layer(button)->setBorderColor(chosen ? fill : kLightGrey);
}

// Status and ids are written together: both ids are blanked with each new status, so no id of an
// ended job stays beside it.
void writeStoredJob(const QString& status)
{
    platform::UserDefaults& defaults = platform::UserDefaults::shared();
    defaults.setString(QString::fromLatin1(RunwayVideoJob::generationStatusKey), status);
    defaults.setString(QString::fromLatin1(RunwayVideoJob::generationIdKey), QString());
    defaults.setString(QString::fromLatin1(RunwayVideoJob::imageIdKey), QString());
}

} // namespace

KestruneVideo::KestruneVideo(QWidget* parent) : KestrunePromptScreen(KestruneVideoLogic::frameSettings(), parent)
{
    setObjectName(QStringLiteral("KestruneVideo"));
    // Set before the views are built, since a resize of the image view draws from `image`.
    image = platform::Resources::shared().image(kPlaceholderImage);
    buildVideoViews();

    // The create tap first checks the shared job model.
    disconnect(createButton, &QPushButton::clicked, this, &KestrunePromptScreen::onSend);
    // onSendVideo calls onSend itself once its check passes. With the base connection left in
    // place, one tap would send twice, and a refused tap would still send.
    connect(createButton, &QPushButton::clicked, this, &KestruneVideo::onSendVideo);
    // The picker opens over a paused player.
    connect(importButton, &QPushButton::clicked, this, &KestruneVideo::pausePlayer);

    // The order matters: showFrameState may enable the create button, and applyBusyLook then has
    // the last word while a job runs.
    frame().changed = [this] {
        showFrameState();
        applyBusyLook();
    };
    // This is how the screen learns of a shared job that ended without a video; a finished video
    // is reported by the notification observed in showEvent.
    connect(&ModelManager::shared(), &ModelManager::isLoadingChanged, this, &KestruneVideo::jobModelLoadingChanged);
}

KestruneVideo::~KestruneVideo()
{
    platform::debugLog(QStringLiteral("kestrunevideo deinit"));
    // Catches an observer that is still registered because no hideEvent removed it.
    platform::NotificationCenter::shared().removeAll(this);
    // The callback captures `this`, and the base part of the object is destroyed after this part,
    // so it is cleared before a late change could call into a half-destroyed screen.
    frame().changed = nullptr;
}

// --- Views -------------------------------------------------------------------------

void KestruneVideo::buildVideoViews()
{
    // Aspect and style choices belong to the picture screens.
    for (QWidget* unused : QList<QWidget*>{landscapeButton, portraitButton, squareButton, landscapeButton2,
                                           portraitButton2, stylesLabel, stylesView})
        unused->hide();

    // The base must have laid out homeContentView with a QVBoxLayout: for any other kind the cast
    // gives null, and the moves below have no page to work on.
    auto* page = qobject_cast<QVBoxLayout*>(homeContentView->layout());

    // The start image and the player share one place.
    auto* mediaView = new QWidget(homeContentView);
    mediaView->setObjectName(QStringLiteral("mediaView"));
    mediaView->setFixedHeight(kMediaHeight);
    auto* media = new QGridLayout(mediaView);
    media->setContentsMargins(0, 0, 0, 0);
    // The position is read before the image view is taken out, so mediaView can go into the same
    // slot. If the image was item 2, mediaView becomes item 2 and the button row goes in at 3.
    const int imageIndex = page->indexOf(imageView);
    page->removeWidget(imageView);
    imageView->setParent(mediaView);
    // showStartImage makes a pixmap as large as the view. If the layout honoured that pixmap's
    // size hint, the view could grow with it but not shrink again; Ignored cuts that feedback.
    imageView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    imageView->installEventFilter(this);
    media->addWidget(imageView, 0, 0);
    videoView = new QWidget(mediaView);
    videoView->setObjectName(QStringLiteral("videoView"));
    auto* videoLayout = new QVBoxLayout(videoView);
    videoLayout->setContentsMargins(0, 0, 0, 0);
    // Sharing grid cell 0,0 with the image view puts the two on top of each other, so the code
    // shows one and hides the other.
    media->addWidget(videoView, 0, 0);
    videoView->hide();
    page->insertWidget(imageIndex, mediaView);

    // Import, extend and share under the picture.
    page->removeWidget(importButton);
    auto* mediaButtons = new QHBoxLayout;
    extendButton = makeButton(QStringLiteral("EXTEND"), homeContentView, QStringLiteral("extendButton"));
    extendButton->setIcon(platform::ui::systemSymbol(QStringLiteral("film")));
    shareButton = makeButton(QStringLiteral("SHARE"), homeContentView, QStringLiteral("shareButton"));
    shareButton->setIcon(platform::ui::systemSymbol(QStringLiteral("square.and.arrow.up")));
    mediaButtons->addStretch(1);
    mediaButtons->addWidget(importButton);
    mediaButtons->addWidget(extendButton);
    mediaButtons->addWidget(shareButton);
    mediaButtons->addStretch(1);
    page->insertLayout(imageIndex + 1, mediaButtons);

    // The video's length and the prompt guide, above the prompt.
    auto* lengths = new QHBoxLayout;
    lengths->setSpacing(8);
    duration1Button = makeButton(QStringLiteral("5 SEC"), homeContentView, QStringLiteral("duration1Button"));
    duration2Button = makeButton(QStringLiteral("10 SEC"), homeContentView, QStringLiteral("duration2Button"));
    promptGuideButton = makeButton(QStringLiteral("PROMPT GUIDE"), homeContentView, QStringLiteral("promptGuideButton"));
    lengths->addWidget(duration1Button);
    lengths->addWidget(duration2Button);
    lengths->addStretch(1);
    lengths->addWidget(promptGuideButton);
    // The index is looked up at this point because the inserts above have shifted the items below
    // them.
    page->insertLayout(page->indexOf(textContainer), lengths);

    // A picture from the same prompt, on the owner's image screen.
    auto* images = new QHBoxLayout;
    images->setSpacing(8);
    DALLE_button = makeButton(QStringLiteral("DALLE"), homeContentView, QStringLiteral("DALLE_button"));
    SDXL_button = makeButton(QStringLiteral("SDXL"), homeContentView, QStringLiteral("SDXL_button"));
    createButton2 = makeButton(QStringLiteral("CREATE IMAGE"), homeContentView, QStringLiteral("createButton2"));
    images->addWidget(DALLE_button);
    images->addWidget(SDXL_button);
    images->addWidget(createButton2);
    images->addStretch(1);
    // Hiding stylesLabel doesn't take it out of the layout, so it can still mark the place for
    // this row.
    page->insertLayout(page->indexOf(stylesLabel), images);

    // The cancel button is in no layout; it follows the create button through the move and resize
    // events caught in eventFilter.
    createButton->installEventFilter(this);

    connect(extendButton, &QPushButton::clicked, this, &KestruneVideo::onExtend);
    connect(shareButton, &QPushButton::clicked, this, &KestruneVideo::onShare);
    connect(duration1Button, &QPushButton::clicked, this, &KestruneVideo::onDuration1);
    connect(duration2Button, &QPushButton::clicked, this, &KestruneVideo::onDuration2);
    connect(DALLE_button, &QPushButton::clicked, this, &KestruneVideo::onDALLE);
    connect(SDXL_button, &QPushButton::clicked, this, &KestruneVideo::onSDXL);
    connect(createButton2, &QPushButton::clicked, this, &KestruneVideo::onCreate2);
    connect(promptGuideButton, &QPushButton::clicked, this, &KestruneVideo::onPromptGuide);
}

void KestruneVideo::viewDidLoad()
{
    KestrunePromptScreen::viewDidLoad();
    viewTitle->setText(QStringLiteral("IMAGE TO VIDEO"));
    updateCloseButton();
    setImageImportEnabled(true);
    ViewHelpers::addBlurBackground(bottomView, ViewHelpers::BlurStyle::systemUltraThinMaterialDark);

    // The QPointer becomes null if the screen is deleted before the delay is over, and the block
    // then does nothing. The other posted blocks in this class guard themselves in the same way.
    QPointer<KestruneVideo> self(this);
    platform::Dispatch::mainAfter(KestruneVideoLogic::loadCheckDelay, [self] {
        if (self)
            self->checkJobModel();
    });
    setDuration(5);
    updateModelButtons();
    updateExtendButton();
    // The view may have no size yet. The call still records the blur flag, and the first resize
    // event then draws the image.
    showStartImage(logic_.isBusy());
}

void KestruneVideo::showEvent(QShowEvent* event)
{
    KestrunePromptScreen::showEvent(event);
    // Asked again on each show, because whether the screen is presented can change after
    // viewDidLoad.
    updateCloseButton();
    // Spontaneous show events come from the window system, such as a window restored after being
    // minimised. They must not scroll the page back or register the observer again.
    if (event->spontaneous())
        return;
    // The page opens at its top, on the start image.
    homeScrollView->verticalScrollBar()->setValue(0);
    platform::debugLog(QStringLiteral("viewDidAppear"));
    Coordinator::shared().setMenuState(MenuState::editModeText);
    ViewHelpers::layer(imageView)->setBorderWidth(1);
    // The flag pairs this with the removal in hideEvent. A second show without a hide between
    // would otherwise add a second observer, and one finished video would be handled twice.
    if (!renderObserverAdded_) {
        renderObserverAdded_ = true;
        renderObserver_ = platform::NotificationCenter::shared().observe(
            QString::fromLatin1(ModelManager::videoUpdatedNotification), this,
            [this](const QString&, const QVariantMap&) { renderVideoUpdated(); });
    }
    QPointer<KestruneVideo> self(this);
    // A second look for a running shared job, after the one from viewDidLoad. It also covers a
    // screen that was hidden and is shown again, and checkJobModel ignores the repeat when the
    // busy state already stands.
    platform::Dispatch::mainAfter(KestruneVideoLogic::appearCheckDelay, [self] {
        if (self)
            self->checkJobModel();
    });
}

void KestruneVideo::hideEvent(QHideEvent* event)
{
    KestrunePromptScreen::hideEvent(event);
    if (event->spontaneous())
        return;
    if (renderObserverAdded_) {
        platform::NotificationCenter::shared().remove(renderObserver_);
        renderObserverAdded_ = false;
    }
    // Leaving the screen ends its busy look but doesn't ask the shared model to cancel. A shared
    // job that is still loading is found again by the check after the next show.
    restoreStartImage();
}

bool KestruneVideo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imageView && event->type() == QEvent::Resize) {
        // Redraws in the state last shown, so a resize during a job keeps the blur.
        showStartImage(shownBlurred_);
        if (uiHostController) {
            // The dots stay a centred square: in a view of 900 × 560 the side is 560, placed at x
            // = 170, y = 0.
            const int side = std::min(imageView->width(), imageView->height());
            uiHostController->setGeometry((imageView->width() - side) / 2, (imageView->height() - side) / 2, side,
                                          side);
        }
    } else if (watched == createButton && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        placeCancelButton();
    }
    // The events are only watched, never swallowed here; the base decides what happens to them.
    return KestrunePromptScreen::eventFilter(watched, event);
}

void KestruneVideo::updateCloseButton()
{
    // Every road presents the screen, often covering the whole window: a
    // presented screen always has a way out, whoever asked for it.
    closeButton->setVisible(showCloseButton || platform::ui::Presenter::isPresented(this));
}

void KestruneVideo::showStartImage(bool blurredForBusy)
{
    // Stored ahead of the early return, so that a call made while the view has no size still
    // decides how the next resize draws.
    shownBlurred_ = blurredForBusy;
    const QSize room = imageView->size();
    if (image.isNull() || room.width() <= 0 || room.height() <= 0) {
        imageView->setPixmap(QPixmap());
        return;
    }
    // The blur is made on a copy for display. `image` stays sharp, as it is what the job receives.
    const QImage source = blurredForBusy ? blurred(image, KestruneVideoLogic::busyBlurRadius) : image;
    const qreal ratio = imageView->devicePixelRatioF();
    // From here sizes are in device pixels: a room of 800 × 560 at ratio 2 gives a pixmap of 1600
    // × 1120.
    const QSize pixels = room * ratio;
    // A portrait start image fits the view; a landscape one fills it.
    const bool portrait =
        imageLoaded && KestruneVideoLogic::orientation(image.size()) == KestruneVideoLogic::Orientation::portrait;
    // In a room of 800 × 560 at ratio 1, a 768 × 1280 portrait becomes 336 × 560 with 232 free on
    // each side. A 1280 × 768 landscape becomes 933 × 560 and is drawn from x = -66, which crops
    // its sides. The placeholder is fitted whatever its shape.
    const QImage scaled = source.scaled(pixels, portrait || !imageLoaded ? Qt::KeepAspectRatio
                                                                         : Qt::KeepAspectRatioByExpanding,
                                        Qt::SmoothTransformation);
    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is changed further and handed to the
        // view.
        QPainter painter(&pixmap);
        painter.setOpacity(blurredForBusy ? 0.8 : 1.0);
        painter.drawImage(QPoint((pixels.width() - scaled.width()) / 2, (pixels.height() - scaled.height()) / 2),
                          scaled);
    }
    // Set after the drawing: with the ratio already on the pixmap, the painter would scale the
    // offsets above, which are device pixels, once more.
    pixmap.setDevicePixelRatio(ratio);
    imageView->setPixmap(pixmap);
}

void KestruneVideo::pausePlayer()
{
    if (player1)
        player1->pause();
}

void KestruneVideo::hidePlayer()
{
    pausePlayer();
    videoView->hide();
}

void KestruneVideo::updateDurationButtons()
{
    showChoice(duration1Button, duration == 5, kChosenGrey);
    showChoice(duration2Button, duration == 10, kChosenGrey);
}

void KestruneVideo::updateModelButtons()
{
    // The choice belongs to the shared user object, not to this screen, so it is read afresh on
    // each update.
    const IMAGE_MODELS model = KestruneUser::shared().imageModel;
    showChoice(DALLE_button, model == IMAGE_MODELS::dalle, kModelAccent);
    showChoice(SDXL_button, model == IMAGE_MODELS::sdxl, kModelAccent);
}

void KestruneVideo::updateExtendButton()
{
    extendButton->setEnabled(logic_.extendEnabled());
    ViewHelpers::setAlpha(extendButton, logic_.extendEnabled() ? 1.0 : 0.5);
}

void KestruneVideo::applyBusyLook()
{
    // A job the screen found running (not started by a create here) keeps
    // the create button disabled whatever the frame shows.
    if (logic_.isBusy())
        createButton->setEnabled(false);
}

void KestruneVideo::placeCancelButton()
{
    // Both geometries are relative to the parent, so the create button's frame is of use only
    // while the two buttons share one.
    if (cancelButton && cancelButton->parentWidget() == createButton->parentWidget())
        cancelButton->setGeometry(KestruneVideoLogic::cancelButtonFrame(createButton->geometry()));
}

// --- Start images --------------------------------------------------------------------

void KestruneVideo::setImageIfIdle(const QImage& newImage)
{
    // An image refused here is dropped, not kept for when the job ends.
    const QString status = platform::UserDefaults::shared().stringValue(QLatin1String(generationStatusKey));
    if (!KestruneVideoLogic::takesImageWhileStatus(status))
        return;
    setImage(newImage);
}

void KestruneVideo::setImage(const QImage& newImage) { placeStartImage(newImage, false); }

void KestruneVideo::setDroppedImage(const QImage& newImage) { placeStartImage(newImage, true); }

void KestruneVideo::placeStartImage(const QImage& newImage, bool dropped)
{
    // The change is made in a block on the main queue, so a caller shouldn't count on `image`
    // being the new one as soon as this returns.
    QPointer<KestruneVideo> self(this);
    platform::Dispatch::main([self, newImage, dropped] {
        if (!self)
            return;
        // If preparing gives a null image, everything stays as it was: the present start image,
        // the player and the buttons.
        const QImage prepared = KestruneVideoLogic::preparedStartImage(newImage);
        if (prepared.isNull())
            return;
        platform::debugLog(QStringLiteral("import image resize: %1 x %2").arg(prepared.width()).arg(prepared.height()));
        self->image = prepared;
        self->imageLoaded = true;
        if (dropped) {
            self->logic_.startImageDropped();
        } else {
            self->logic_.startImageSet();
            self->hidePlayer();
            self->imageView->show();
        }
        // An image that arrives during a job is drawn blurred like the one it replaces, and the
        // create button stays disabled.
        self->showStartImage(self->logic_.isBusy());
        if (!dropped && !self->logic_.isBusy())
            self->createButton->setEnabled(true);
        self->updateExtendButton();
        ViewHelpers::layer(self->imageView)->setBorderWidth(0);
    });
}

void KestruneVideo::importPhoto(const QImage& picture) { setImage(picture); }

// Differs from importPhoto in taking the dropped path, which leaves a video on show in its place.
void KestruneVideo::importImage(const QImage& picture) { setDroppedImage(picture); }

// --- Create ------------------------------------------------------------------------------

void KestruneVideo::onSendVideo()
{
    // Checked for both lengths, so a shared job also holds back a 10 s create. It comes before
    // onSend, so a refused tap doesn't reach the create steps at all.
    if (ModelManager::shared().isLoading()) {
        auto* alert = new PDLAlertController(
            QStringLiteral("Video Rendering"),
            QStringLiteral("A video is already rendering.\nWait until it's complete to start another."));
        alert->dismissWithBackgroudTouch = true;
        alert->addAction(new PDLAlertAction(QStringLiteral("Ok"), PDLAlertActionStyle::cancel));
        alert->present(this, true);
        return;
    }
    onSend();
}

void KestruneVideo::startCreate()
{
    // Without a start image nothing starts; the button returns to its idle look.
    if (image.isNull() || !imageLoaded) {
        // `imageLoaded` is part of the test because the placeholder is a real image and would
        // otherwise be sent.
        frame().reject(QString());
        return;
    }
    const QString prompt = KestruneVideoLogic::sentPrompt(frame(), promptText());
    platform::debugLog(QStringLiteral("prompt count %1").arg(KestrunePromptFrame::characterCount(prompt)));
    dismissKeyboard();
    // The job takes its prompt from the frame, not from the text view, so the text as cut by
    // sentPrompt has to be handed over here.
    frame().accept(prompt);
}

void KestruneVideo::startRequest() { startVideoJob(); }

void KestruneVideo::startVideoJob()
{
    if (image.isNull())
        return;
    const KestruneVideoLogic::Provider provider = KestruneVideoLogic::provider(duration);
    // The busy state is built before either job starts. A job that reported its end at once would
    // otherwise be cleared up first and then leave the screen busy.
    startRendering(provider == KestruneVideoLogic::Provider::pixverse);
    if (provider == KestruneVideoLogic::Provider::pixverse) {
        ModelManager::shared().createVideoPixverse(image, std::nullopt, frame().prompt, 5, QStringLiteral("None"));
        return;
    }
    // A fresh job for each create. Delegate, prompt and length are set before createVideoRunway,
    // which sets the job going.
    runwayJob = RunwayVideoJob::make();
    runwayJob->setDelegate(this, this);
    runwayJob->prompt = frame().prompt;
    runwayJob->duration = duration;
    runwayJob->createVideoRunway(image);
}

void KestruneVideo::startRendering(bool onJobModel)
{
    // Set first, so a frame change during the steps below already finds the screen busy and can't
    // leave the create button enabled.
    logic_.busyStarted(onJobModel);
    showStartImage(true);
    ViewHelpers::layer(imageView)->setBorderWidth(0);
    imageView->show();
    hidePlayer();
    createButton->setEnabled(false);

    // A second start must not leave two cancel buttons. deleteLater lets an old button finish an
    // event it may still be handling.
    if (cancelButton)
        cancelButton->deleteLater();
    // A sibling of the create button, so cancelButtonFrame can work straight from that button's
    // geometry.
    auto* button = new QPushButton(createButton->parentWidget());
    button->setObjectName(QStringLiteral("cancelButton"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    const QRect frameRect = KestruneVideoLogic::cancelButtonFrame(createButton->geometry());
    button->setIcon(platform::ui::systemSymbol(QStringLiteral("xmark.circle")));
    button->setIconSize(frameRect.size());
    button->setGeometry(frameRect);
    ViewHelpers::setAlpha(button, 0.8);
    connect(button, &QPushButton::clicked, this, &KestruneVideo::cancelCreate);
    // A child made after its parent became visible stays hidden until it is shown, and raise puts
    // it above its siblings.
    button->show();
    button->raise();
    cancelButton = button;

    if (uiHostController)
        uiHostController->deleteLater();
    auto* dots = new DotGalaxy(imageView);
    dots->setObjectName(QStringLiteral("busyDots"));
    // Clicks pass through the dots to the image view below.
    dots->setAttribute(Qt::WA_TransparentForMouseEvents);
    const int side = std::min(imageView->width(), imageView->height());
    dots->setGeometry((imageView->width() - side) / 2, (imageView->height() - side) / 2, side, side);
    dots->show();
    uiHostController = dots;
}

// The common end for finished, failed and cancelled jobs and for hiding the screen. It can run
// more than once for one job: the pointers are tested first and the rest just sets the idle state
// again.
void KestruneVideo::endRendering()
{
    QPointer<KestruneVideo> self(this);
    platform::Dispatch::main([self] {
        if (!self)
            return;
        writeStoredJob(QStringLiteral("NONE"));
        // Comes before the base's finishGeneration: a frame change raised there runs
        // applyBusyLook, which would disable the create button again while logic_ was still busy.
        self->logic_.busyEnded();
        // The frame's idle look: create enabled at full alpha, spinner and
        // cancel button gone.
        self->KestrunePromptScreen::finishGeneration();
        if (self->cancelButton)
            self->cancelButton->deleteLater();
        // deleteLater frees the button only later, so the QPointer would stay set until then;
        // clearing it at once keeps placeCancelButton off the old button.
        self->cancelButton = nullptr;
        if (self->uiHostController)
            self->uiHostController->deleteLater();
        self->uiHostController = nullptr;
        // With a video on show the image view is hidden and is left alone; otherwise the blur has
        // to go.
        if (self->logic_.content() != KestruneVideoLogic::Content::video)
            self->showStartImage(false);
    });
}

// endRendering calls the base version by its qualified name; a plain call there would come back
// here and never end.
void KestruneVideo::finishGeneration() { endRendering(); }

void KestruneVideo::cancelCreate()
{
    platform::debugLog(QStringLiteral("send cancelled!"));
    cancelRenderingOnMain();
}

void KestruneVideo::cancelRenderingOnMain()
{
    QPointer<KestruneVideo> self(this);
    platform::Dispatch::main([self] {
        if (!self)
            return;
        // Only a job the shared model runs for this screen is cancelled
        // there; a runway failure must not stop another screen's job.
        if (self->logic_.waitsOnJobModel())
            ModelManager::shared().cancelVideoJob();
        if (self->runwayJob)
            self->runwayJob->createCancelled = true;
        self->frame().createCancelled = true;
        self->hidePlayer();
        // Follows the waitsOnJobModel question above, which has to be answered from the state
        // before the cancel.
        self->logic_.cancelled();
        self->imageView->show();
        self->showStartImage(false);
        self->endRendering();
    });
}

void KestruneVideo::restoreStartImage()
{
    QPointer<KestruneVideo> self(this);
    platform::Dispatch::main([self] {
        if (!self)
            return;
        // Unlike cancelRenderingOnMain, this sets no cancel flag and leaves the shared model
        // alone.
        self->hidePlayer();
        self->imageView->show();
        self->showStartImage(false);
        self->endRendering();
    });
}

void KestruneVideo::checkJobModel()
{
    if (!ModelManager::shared().isLoading())
        return;
    platform::debugLog(QStringLiteral("video is rendering in ModelManager"));
    // The busy state is built once, however many checks find the job.
    if (!logic_.isBusy())
        startRendering(true);
}

void KestruneVideo::jobModelLoadingChanged()
{
    // Only an end of loading matters here, and only while this screen waits on the shared job; a
    // job it doesn't wait for changes nothing.
    if (ModelManager::shared().isLoading() || !logic_.waitsOnJobModel())
        return;
    // A completed job arrives with "RENDER_VIDEO_UPDATED" right after this
    // change; one that failed posts nothing, so its end of loading ends the
    // busy state here.
    QPointer<KestruneVideo> self(this);
    // The state is tested again inside the block: by the time it runs, the video may have arrived,
    // a cancel may have ended the wait, or a new job may be loading.
    platform::Dispatch::main([self] {
        if (!self || !self->logic_.waitsOnJobModel())
            return;
        const ModelManager& model = ModelManager::shared();
        // A complete job is left to renderVideoUpdated, which shows its video.
        if (model.isLoading() || model.isComplete())
            return;
        platform::debugLog(QStringLiteral("video job ended without a video"));
        self->logic_.busyEnded();
        self->showStartImage(false);
        self->endRendering();
        // A failed job says why; a cancelled one ends quietly.
        if (model.isError())
            self->presentAlert(QStringLiteral("Error"), model.errorMessage());
    });
}

void KestruneVideo::renderVideoUpdated()
{
    platform::debugLog(QStringLiteral("renderVideoUpdated"));
    ModelManager& model = ModelManager::shared();
    if (!model.isComplete())
        return;
    // Done here directly and not left to endRendering alone, whose body is posted and may run
    // after showVideo.
    logic_.busyEnded();
    endRendering();
    // The address is copied before resetVideoJob at the end, so showing the video doesn't depend
    // on what the model keeps after the reset.
    videoURL = model.videoURL();
    showVideo();
    model.resetVideoJob();
}

void KestruneVideo::playVideo()
{
    // If the job has no address, `videoURL` keeps its earlier value and showVideo works with that,
    // or returns at once when there is none.
    if (runwayJob && runwayJob->videoURL)
        videoURL = runwayJob->videoURL;
    showVideo();
}

void KestruneVideo::showVideo()
{
    if (!videoURL || videoURL->isEmpty())
        return;
    imageView->hide();
    // updateExtendButton reads logic_, so the video has to be recorded there first.
    logic_.videoShown();
    updateExtendButton();
    // One player is made for the first video and reused for later ones; videoView owns it.
    if (!player1) {
        player1 = new platform::ui::LoopingPlayerView(videoView);
        player1->setObjectName(QStringLiteral("player1"));
        videoView->layout()->addWidget(player1);
    }
    // An unchanged address isn't set again, so the same video just goes on playing.
    if (player1->source() != *videoURL)
        player1->setSource(*videoURL);
    videoView->show();
    player1->play();
}

void KestruneVideo::playerItemDidReachEnd1(const QUrl& item)
{
    if (player1)
        player1->itemDidReachEnd(item);
}

void KestruneVideo::presentAlert(const QString& title, const QString& message)
{
    auto* alert = new platform::ui::ActionSheet(title, message, platform::ui::ActionSheet::Style::alert);
    alert->addAction(QStringLiteral("OK"), platform::ui::ActionSheet::ActionStyle::defaultStyle);
    alert->present(this);
}

// --- Other actions -------------------------------------------------------------------------

void KestruneVideo::onExtend()
{
    pausePlayer();
    if (!videoURL)
        return;
    // Without a readable last frame nothing changes but the pause. With one, setImage puts the
    // image back in the player's place, while `videoURL` stays, so SHARE still offers the video
    // just extended.
    if (const std::optional<QImage> last = platform::media::videoLastFrameImage(*videoURL))
        setImage(*last);
}

void KestruneVideo::onShare()
{
    // The share button isn't disabled before the first video; a tap then simply does nothing.
    if (!videoURL)
        return;
    pausePlayer();
    platform::ui::ShareSheet::present(
        platform::ui::ShareItem::file(*videoURL, videoURL->fileName(), QStringLiteral("film")), shareButton);
}

void KestruneVideo::setDuration(int seconds)
{
    // The length is read when a create starts, so a change during a job counts for the next one. A
    // value other than 5 or 10 would leave both buttons unchosen.
    duration = seconds;
    updateDurationButtons();
}

void KestruneVideo::setImageModel(int model)
{
    // A number that matches no model leaves the choice as it was, and the buttons are then redrawn
    // from the stored one.
    if (const std::optional<IMAGE_MODELS> chosen = imageModelFromRawValue(model))
        KestruneUser::shared().imageModel = *chosen;
    updateModelButtons();
}

void KestruneVideo::onCreate2()
{
    feedbackGenerator->selectionChanged();
    // Owner and prompt are copied out because the block runs as part of the dismissal, when the
    // screen may no longer exist. The owner is a plain pointer, so it must outlive that moment.
    KestruneDelegate* owner = delegate;
    const QString prompt = frame().prompt;
    platform::ui::Presenter::dismiss(this, false, [owner, prompt] {
        if (owner)
            owner->createImage(prompt);
    });
}

void KestruneVideo::onPromptGuide()
{
    platform::ui::openLink(
        QUrl(platform::Services::current().settings().value(QString::fromLatin1(promptGuideSetting))));
}

// --- Ideas and answers of other screens ---------------------------------------------------

void KestruneVideo::loadIdeas()
{
    ideas = KestruneVideoLogic::ideaList(KestruneUser::shared().ideas, KestruneData::shared().promptDetails);
}

void KestruneVideo::didSelectItemAtIndexPath(CollectionView* view, IndexPath indexPath)
{
    const int index = indexPath.item;
    // Item 0 is left to the base screen, and the others index `ideas` without a shift. With four
    // entries, items 1 to 3 add text and item 4 is ignored by the bounds check below.
    if (index <= 0) {
        KestrunePromptScreen::didSelectItemAtIndexPath(view, indexPath);
        return;
    }
    if (index >= ideas.size())
        return;
    platform::debugLog(ideas[index]);
    // Ideas add up without the typing limit; a create cuts what is over it.
    const QSignalBlocker quiet(textView);
    textView->setPlainText(KestruneVideoLogic::textWithIdea(textView->toPlainText(), ideas[index]));
    // setPlainText puts the cursor at the start; it is moved so that typing goes on after the
    // added idea.
    textView->moveCursor(QTextCursor::End);
    // With the view's signals blocked, no textChanged handler runs to adjust the look, so the text
    // colour is set here.
    textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: white; }"));
}

void KestruneVideo::demoImagesUsePrompt(const QString& prompt)
{
    // Brings the start image back into view, as the prompt was chosen elsewhere.
    homeScrollView->verticalScrollBar()->setValue(0);
    KestrunePromptScreen::demoImagesUsePrompt(prompt);
}

void KestruneVideo::editImage(const QImage& picture, const QString& prompt)
{
    dismissThenUseImage(picture, prompt);
}

void KestruneVideo::openProject(const std::shared_ptr<PDLEntry>& entry)
{
    dismissThenOpenProject(entry);
}
