/*
 * Runs a page where the user brings in a video, types a prompt and gets back a video that plays in
 * a loop. Picker, drop and direct import all end in flow_.videoBroughtIn followed by
 * showImportedVideo, on the main queue. startCreate checks video and prompt, startRequest puts up
 * the busy look and sends the file, and the request's two handlers lead to resultSaved and
 * requestEnded. `flow_` holds the current video, which the preview, the request, the player and
 * the share sheet all read, so it must be updated before any of them.
 */
#include "ai/screens/KestruneAudio.h"

#include "ai/image/KestruneDelegate.h"
#include "common/Coordinator.h"
#include "common/SharedConstants.h"
#include "media/AttachmentHandler.h"
#include "media/KestrunePicker.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"
#include "platform/media/VideoFrameImages.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FilePicker.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LoopingPlayerView.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/ui/PhotoPickerResult.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/ShareSheet.h"
#include "platform/ui/SystemSymbol.h"
#include "platform/ui/TypeIdentifiers.h"
#include "widgets/controls/SelectionFeedbackGenerator.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QUuid>
#include <QVBoxLayout>

namespace {

constexpr QSize kVideoPickerSize(1300, 890);

// Height of the picture and of the player on the page (points).
constexpr int kMediaHeight = 600;

const QString kDropPicture = QStringLiteral("import_video_drop.jpg");

// The movie types a drop may bring.
const QStringList& movieTypes()
{
    // Built on the first call and then shared. Drag enter and drop both test against this list, so
    // what is accepted on entry is also what gets loaded.
    static const QStringList types{QStringLiteral("public.video"), QStringLiteral("public.movie"),
                                   QStringLiteral("com.apple.quicktime-movie"), QStringLiteral("public.mpeg")};
    return types;
}

QList<QColor> accentColours()
{
    // The first colour is also the title's; the pair is used for the create button's border and
    // for the busy spinner.
    const GradientCGColors& c = accentLayerPair();
    return {c[0], c[1]};
}

} // namespace

// Read as Latin-1 by presentErrorAlert, so the text has to stay within that character set.
const char* const KestruneAudio::errorMessage = "Unable to process request. Please try again in a minute.";

// The base class has already built the page and its widgets when this body runs; it hides those
// not needed here and fits its own into the existing layouts.
KestruneAudio::KestruneAudio(QWidget* parent) : KestrunePromptScreen(KestruneAudioFlow::frameSettings(), parent)
{
    setObjectName(QStringLiteral("KestruneAudio"));

    // The sound screen takes a prompt but no aspect, style, idea or history.
    for (QWidget* unused : QList<QWidget*>{landscapeButton, portraitButton, squareButton, landscapeButton2,
                                           portraitButton2, promptHistory, inspirationButton, stylesLabel,
                                           stylesView, ideasLabel, promptsView, expandWindowButton})
        unused->hide();

    // The picture is drawn to the view's size, so its pixmap never widens the page.
    imageView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    imageView->setFixedHeight(kMediaHeight);
    imageView->setCursor(Qt::PointingHandCursor);
    // Sends the picture's clicks and resizes through eventFilter, which opens the picker and
    // refits the picture.
    imageView->installEventFilter(this);

    videoView = new QWidget(homeContentView);
    videoView->setObjectName(QStringLiteral("videoView"));
    videoView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    videoView->setFixedHeight(kMediaHeight);
    auto* videoLayout = new QVBoxLayout(videoView);
    videoLayout->setContentsMargins(0, 0, 0, 0);
    // Stays hidden until playVideo swaps it in for the picture.
    videoView->hide();

    importedVideoURL = new QLabel(homeContentView);
    importedVideoURL->setObjectName(QStringLiteral("importedVideoURL"));
    importedVideoURL->setAlignment(Qt::AlignCenter);
    importedVideoURL->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Book"), 13));
    importedVideoURL->setStyleSheet(QStringLiteral("color: gray;"));

    slider = new QSlider(Qt::Horizontal, homeContentView);
    slider->setObjectName(QStringLiteral("slider"));
    // A QSlider holds whole numbers only, so creativity is multiplied by sliderSteps here and
    // divided by it again in onSlider.
    slider->setRange(0, sliderSteps);
    // Set before the slider is connected, so onSlider does not run for it; the label below gets
    // its first text directly instead.
    slider->setValue(qRound(KestruneAudioFlow::defaultCreativity * sliderSteps));
    slider->setMinimumWidth(360);
    sliderLabel = new QLabel(KestruneAudioFlow::creativityText(KestruneAudioFlow::defaultCreativity), homeContentView);
    sliderLabel->setObjectName(QStringLiteral("sliderLabel"));
    sliderLabel->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Book"), 14));
    sliderLabel->setStyleSheet(QStringLiteral("color: white;"));
    auto* sliderRow = new QHBoxLayout;
    sliderRow->addStretch(1);
    sliderRow->addWidget(sliderLabel);
    sliderRow->addSpacing(16);
    sliderRow->addWidget(slider);
    sliderRow->addStretch(1);

    // Each index is looked up afresh, because every insertion shifts the widgets after it. The
    // video area lands right below the picture, the file name right above the import button and
    // the slider row right below that button.
    if (auto* page = qobject_cast<QVBoxLayout*>(homeContentView->layout())) {
        page->insertWidget(page->indexOf(imageView) + 1, videoView);
        page->insertWidget(page->indexOf(importButton), importedVideoURL);
        page->insertLayout(page->indexOf(importButton) + 1, sliderRow);
    }

    shareButton = new QPushButton(headerView);
    shareButton->setObjectName(QStringLiteral("shareButton"));
    shareButton->setIcon(platform::ui::systemSymbol(QStringLiteral("square.and.arrow.up")));
    shareButton->setFlat(true);
    shareButton->setCursor(Qt::PointingHandCursor);
    shareButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 6px 12px; }"));
    if (auto* header = qobject_cast<QHBoxLayout*>(headerView->layout()))
        header->addWidget(shareButton);

    // The import button opens the video picker, not the picture picker.
    disconnect(importButton, &QPushButton::clicked, this, nullptr);
    importButton->setText(QStringLiteral("IMPORT VIDEO"));
    // Has to follow the disconnect, which removes every connection from this button's click to the
    // screen and would take this one too.
    connect(importButton, &QPushButton::clicked, this, &KestruneAudio::onImport);
    connect(shareButton, &QPushButton::clicked, this, &KestruneAudio::onShare);
    connect(slider, &QSlider::valueChanged, this, &KestruneAudio::onSlider);

    // Without this Qt delivers neither drag enter nor drop events to the screen.
    setAcceptDrops(true);
}

KestruneAudio::~KestruneAudio() = default;

// Sets the texts, fonts and colours of the page. It reads `flow_`, so a video brought in earlier
// keeps its picture.
void KestruneAudio::viewDidLoad()
{
    Coordinator::shared().setMenuState(MenuState::editModeText);
    viewTitle->setText(QStringLiteral("SOUND FX"));
    QFont title = viewTitle->font();
    title.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    viewTitle->setFont(title);
    viewTitle->setStyleSheet(QStringLiteral("color: %1;").arg(accentLayerPair()[0].name()));

    textView->setPlainText(KestruneAudioFlow::startText);
    textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: gray; }"));
    textView->setFont(platform::ui::fontNamed(fontName, defaultFontSize));
    fontSize = defaultFontSize;
    ButtonHelpers::setKern(createButton, frame().settings().createButtonTitle, 3);

    // The drop picture stands in only while there is no video; otherwise it would cover the first
    // frame already shown.
    if (!flow_.videoLoaded)
        showImage(platform::Services::current().resources().image(kDropPicture));
    ViewHelpers::addBlurBackground(bottomView, ViewHelpers::BlurStyle::systemUltraThinMaterialDark);
    closeButton->setVisible(platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad);
    showFrameState();
}

void KestruneAudio::showEvent(QShowEvent* event)
{
    KestrunePromptScreen::showEvent(event);
    // Qt sends a show event each time the page reappears; the flag keeps a second gradient border
    // from being added.
    if (!appeared_) {
        appeared_ = true;
        ViewHelpers::addGradientBorder(createButton, accentColours(), 90, 24);
        platform::debugLog(QStringLiteral("viewDidAppear"));
    }
}

bool KestruneAudio::eventFilter(QObject* watched, QEvent* event)
{
    // Only the picture's events are handled here. A resize is still passed on to the base class,
    // while a left click ends here once it has opened the picker; other buttons do nothing
    // special.
    if (watched == imageView) {
        if (event->type() == QEvent::Resize) {
            // Fits the kept picture again at the new size, starting from the full image and not
            // from one already scaled down.
            showImage(shown_);
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            onImport();
            return true;
        }
    }
    return KestrunePromptScreen::eventFilter(watched, event);
}

void KestruneAudio::showImage(const QImage& picture)
{
    // Kept unscaled for eventFilter, which needs it whenever the view changes size.
    shown_ = picture;
    showFitted(picture);
}

// --- Bringing in a video --------------------------------------------------------------

void KestruneAudio::onImport()
{
    // There is no player until the first result has been played. A running one is paused so it
    // does not go on behind the picker.
    if (player1)
        player1->pause();
    feedbackGenerator->selectionChanged();
    dismissKeyboard();
    presentVideoPicker();
}

void KestruneAudio::presentVideoPicker()
{
    // A click while the picker is still up must not open a second one.
    if (videoPicker_ && platform::ui::Presenter::isPresented(videoPicker_))
        return;
    auto* picker = new QWidget;
    picker->setObjectName(QStringLiteral("videoPicker"));
    videoPicker_ = picker;
    QTabWidget* tabs = KestrunePicker::buildDarkTabs(picker);
    auto* library = new platform::ui::PhotoLibraryGrid(tabs);
    platform::ui::PhotoPickerConfiguration configuration;
    configuration.filter = platform::ui::PhotoPickerConfiguration::Filter::videos;
    // The import path takes a single file, and the handler below reads only the first result.
    configuration.selectionLimit = 1;
    library->setConfiguration(configuration);
    tabs->addTab(library, platform::ui::systemSymbol(QStringLiteral("film"), Qt::white), QStringLiteral("Library"));
    auto* filesPage = new QWidget(tabs);
    auto* filesColumn = new QVBoxLayout(filesPage);
    filesColumn->setContentsMargins(0, 0, 0, 0);
    QFileDialog* files = platform::ui::embeddedOpenDialog(filesPage, {QStringLiteral("public.movie")});
    filesColumn->addWidget(files);
    tabs->addTab(filesPage, platform::ui::systemSymbol(QStringLiteral("folder"), Qt::white), QStringLiteral("Files"));

    // Either tab closes the picker, then hands over what it chose.
    QPointer<KestruneAudio> self(this);
    const auto finish = [self, picker](const std::optional<QString>& file) {
        // The import waits until the dismissal reports back, and by then the screen itself may be
        // gone, which `self` shows. With no file the picker just closes.
        platform::ui::Presenter::dismiss(picker, false, [self, file] {
            if (self && file)
                self->importPickedVideo(*file);
        });
    };
    connect(library, &platform::ui::PhotoLibraryGrid::finishedPicking, picker,
            [finish](const QList<platform::ui::PhotoPickerResult>& results) {
                // An empty list is a cancel. The file is fetched here, before the dismissal
                // starts, while the result is still at hand.
                finish(results.isEmpty() ? std::nullopt : results.first().loadFileRepresentation());
            });
    connect(files, &QFileDialog::fileSelected, picker, [finish](const QString& path) {
        // Done only for the Files tab, since a library item has no folder of the user's choosing
        // to remember.
        platform::ui::rememberPickedPath(path);
        finish(path);
    });
    // A cancel in the file dialog has to close the whole picker, not only the dialog embedded in
    // its tab.
    connect(files, &QDialog::rejected, picker, [finish] { finish(std::nullopt); });
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    options.preferredContentSize = kVideoPickerSize;
    options.animated = false;
    platform::ui::Presenter::present(picker, this, options);
}

void KestruneAudio::importPickedVideo(const QString& file)
{
    // The picker hands over a QuickTime copy of the movie, re-encoded to at
    // most 1280 by 720 like every picked video, in the temporary folder.
    const QString destination =
        QDir(platform::Services::current().folders().temporary())
            .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".MOV"));
    // Carried through the background work but tested only on the main queue, where the screen is
    // used; a test made earlier could be out of date by then.
    QPointer<KestruneAudio> self(this);
    // Compression can take long, so it runs away from the main queue and the page keeps
    // responding.
    platform::Dispatch::global([self, file, destination] {
        QDir().mkpath(QFileInfo(destination).absolutePath());
        QString error;
        // On failure the log gets the reason and nothing else happens: the video and picture shown
        // before stay in place.
        if (!AttachmentHandler::compressVideo(file, destination, &error)) {
            platform::debugLog(QStringLiteral("Compression failed: ") + error);
            return;
        }
        platform::Dispatch::main([self, destination] {
            if (self)
                self->importVideoCopy(QUrl::fromLocalFile(destination));
        });
    });
}

void KestruneAudio::importVideoCopy(const QUrl& url)
{
    // The copy is made on the calling thread, before `flow_` changes. From here on the flow works
    // with the copy, while `url` only supplies the name to show.
    const QString copy =
        KestruneAudioFlow::copyVideoToTemp(url.toLocalFile(), platform::Services::current().folders().temporary());
    flow_.videoBroughtIn(QUrl::fromLocalFile(copy));
    showImportedVideo(url);
}

void KestruneAudio::importVideo(const QUrl& url)
{
    QPointer<KestruneAudio> self(this);
    // Unlike the other ways in, this takes the URL as it is, without a copy in the temporary
    // folder, so the file has to stay where it is while the page uses it.
    platform::Dispatch::main([self, url] {
        if (!self)
            return;
        self->flow_.videoBroughtIn(url);
        self->showImportedVideo(url);
    });
}

// Call this after flow_.videoBroughtIn: the name comes from `url`, but the frame is read from
// flow_.videoURL. A dropped "clip.mov" is thus labelled "clip.mov" even though the picture comes
// from its temporary copy.
void KestruneAudio::showImportedVideo(const QUrl& url)
{
    importedVideoURL->setText(QFileInfo(url.toLocalFile()).fileName());
    const std::optional<QImage> first = platform::media::videoFirstFrameImage(flow_.videoURL);
    if (!first)
        platform::debugLog(QStringLiteral("Error generating first frame: ") + flow_.videoURL.toLocalFile());
    // Without a first frame a null image is shown, so the picture of an earlier video does not
    // stay under the new name.
    showImage(first.value_or(QImage()));
}

// Answers whether there was at least one movie to load, without waiting for the copies. Of two
// movies and a text file, the two movies are loaded and the answer is true.
bool KestruneAudio::loadDroppedVideos(const QList<QUrl>& urls)
{
    QList<QUrl> movies;
    for (const QUrl& url : urls)
        if (url.isLocalFile() && platform::ui::pathConformsToTypes(url.toLocalFile(), movieTypes()))
            movies.append(url);
    if (movies.isEmpty())
        return false;
    // Looked up once here, so the background blocks need nothing but the path.
    const QString folder = platform::Services::current().folders().temporary();
    QPointer<KestruneAudio> self(this);
    for (const QUrl& url : movies) {
        platform::debugLog(QStringLiteral("url ") + url.toString());
        // Each movie is copied in its own block and shown when its copy is done, so with several
        // the label ends on the one whose main-queue step runs last, not necessarily the last in
        // the list.
        platform::Dispatch::global([self, url, folder] {
            const QString copy = KestruneAudioFlow::copyVideoToTemp(url.toLocalFile(), folder);
            platform::Dispatch::main([self, url, copy] {
                if (!self)
                    return;
                self->flow_.videoBroughtIn(QUrl::fromLocalFile(copy));
                self->showImportedVideo(url);
            });
        });
    }
    return true;
}

void KestruneAudio::dragEnterEvent(QDragEnterEvent* event)
{
    platform::debugLog(QStringLiteral("dropInteraction"));
    for (const QUrl& url : event->mimeData()->urls()) {
        // One movie among the dragged items is enough. The copy action tells the source to keep
        // its file.
        if (url.isLocalFile() && platform::ui::pathConformsToTypes(url.toLocalFile(), movieTypes())) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
            return;
        }
    }
    // Refused drags get no drop event on this widget.
    event->ignore();
}

void KestruneAudio::dropEvent(QDropEvent* event)
{
    // The list is filtered again, because a drag accepted for one movie may carry other files too.
    if (loadDroppedVideos(event->mimeData()->urls())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

// --- Prompt and secondary controls ----------------------------------------------------

void KestruneAudio::onSlider()
{
    // The cast makes this a fractional division: a slider half way along gives 0.5 before
    // clamping.
    creativity = KestruneAudioFlow::clampedCreativity(float(slider->value()) / sliderSteps);
    sliderLabel->setText(KestruneAudioFlow::creativityText(creativity));
}

void KestruneAudio::onShare()
{
    // With no video there is nothing to share, and the button does nothing.
    if (flow_.videoURL.isEmpty())
        return;
    if (player1)
        player1->pause();
    // Shares flow_.videoURL, the same file playVideo gives the player, under its own file name.
    platform::ui::ShareSheet::present(
        platform::ui::ShareItem::file(flow_.videoURL, QFileInfo(flow_.videoURL.toLocalFile()).fileName(),
                                      QStringLiteral("film")),
        shareButton);
}

// Does nothing with the prompt, so this call leaves the text field as it is.
void KestruneAudio::demoImagesUsePrompt(const QString& prompt) { Q_UNUSED(prompt); }

// --- Create ---------------------------------------------------------------------------

void KestruneAudio::startCreate()
{
    // Nothing is sent without a video or with a prompt of 2 characters or
    // fewer; the button then returns to its idle look.
    if (!flow_.videoLoaded) {
        frame().reject(QString());
        return;
    }
    // soundPrompt answers nothing for a text that is too short; what it does answer, not the raw
    // field text, is what gets accepted.
    const std::optional<QString> prompt = KestruneAudioFlow::soundPrompt(promptText());
    if (!prompt) {
        frame().reject(QString());
        return;
    }
    dismissKeyboard();
    frame().accept(*prompt);
}

void KestruneAudio::busyTitleShown()
{
    createButton->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-medium"), 15));
}

void KestruneAudio::createTitleRestored()
{
    // Undoes the font busyTitleShown set, then puts the spaced title back with the same call
    // viewDidLoad makes.
    createButton->setFont(platform::ui::fontNamed(QStringLiteral("PirulenRg-Regular"), 14));
    ButtonHelpers::setKern(createButton, frame().settings().createButtonTitle, 3);
}

// The busy look belongs on whichever area is visible: playVideo hides the picture, so a spinner
// placed there after a result would not be seen. The answer follows `flow_` and may change while a
// request runs, which is why finishGeneration clears both areas.
QWidget* KestruneAudio::busyHost() const { return flow_.resultShown ? videoView : imageView; }

void KestruneAudio::startRequest()
{
    // Asked once and kept, so blur, spinner and cancel button all go on the same widget.
    QWidget* host = busyHost();
    ViewHelpers::addBlurBackground(host, ViewHelpers::BlurStyle::dark);
    setTabBarHidden(true);
    const QList<QColor> spinner = accentColours();
    // Display-P3 (0, 0.4, 0.3) is sRGB (0, 0.408, 0.293).
    ViewHelpers::showBlurLoader(host, spinner[0], spinner[1], QColor::fromRgbF(0.0f, 0.408f, 0.293f, 0.3f));
    addCancelButton(host);
    // The busy look is already up at this point, so it has to be taken down again before leaving.
    if (flow_.videoURL.isEmpty()) {
        finishGeneration();
        return;
    }

    QPointer<KestruneAudio> self(this);
    KestruneAudioRequest::Handlers handlers;
    // The request can outlast the screen, so both handlers check `self` before they call into it.
    handlers.ended = [self](const KestruneAudioRequest::Result& result) {
        if (self)
            self->requestEnded(result);
    };
    handlers.saved = [self](const QUrl& fileURL, const std::optional<QString>&) {
        // A result the library refused is still the user's result: it plays.
        if (self)
            self->resultSaved(fileURL);
    };
    // The handlers are in place before start is called, so no answer can come before there is
    // something to receive it.
    request_ = KestruneAudioRequest::make(std::move(handlers));
    // Sends the prompt held by the frame, so edits made in the text field since then do not count.
    request_->start(flow_.videoURL.toLocalFile(), frame().prompt);
}

void KestruneAudio::requestEnded(const KestruneAudioRequest::Result& result)
{
    if (result.cancelled) {
        // The busy state ended with the cancel; the service's failure is still told.
        presentErrorAlert();
        return;
    }
    using Outcome = KestruneAudioRequest::Outcome;
    // There are three kinds of ending: stored ends quietly, the next three end with the alert, and
    // the last three end without one. With no default case, a compiler can warn when an Outcome is
    // added and not handled.
    switch (result.outcome) {
    case Outcome::stored:
        ViewHelpers::removeBlurViews(busyHost());
        finishGeneration();
        return;
    case Outcome::failed:
    case Outcome::unreadable:
    case Outcome::tooLarge:
        // The page goes back to idle first, so the alert does not open over a spinner that is
        // still running.
        finishGeneration();
        presentErrorAlert();
        return;
    case Outcome::noOutput:
    case Outcome::downloadFailed:
    case Outcome::storeFailed:
        finishGeneration();
        return;
    }
}

void KestruneAudio::resultSaved(const QUrl& fileURL)
{
    // Must come before playVideo, which takes its source from `flow_`.
    flow_.resultSaved(fileURL);
    playVideo();
}

void KestruneAudio::playVideo()
{
    imageView->hide();
    // The player is made for the first result and reused for later ones, which only change its
    // source.
    if (!player1) {
        player1 = new platform::ui::LoopingPlayerView(videoView);
        player1->setObjectName(QStringLiteral("player1"));
        videoView->layout()->addWidget(player1);
    }
    player1->setSource(flow_.videoURL);
    // Needed on reuse too, because cancelCreate hides the player.
    player1->show();
    videoView->show();
    player1->play();
}

void KestruneAudio::presentErrorAlert()
{
    auto* alert = new platform::ui::ActionSheet(QStringLiteral("Error"), QString::fromLatin1(errorMessage),
                                                platform::ui::ActionSheet::Style::alert);
    alert->addAction(QStringLiteral("OK"), platform::ui::ActionSheet::ActionStyle::defaultStyle);
    alert->present(this);
}

void KestruneAudio::cancelCreate()
{
    // No request exists until the first startRequest. The request is cancelled before the base
    // class and this page tidy up.
    if (request_)
        request_->cancel();
    KestrunePromptScreen::cancelCreate();
    ViewHelpers::removeBlurViews(busyHost());
    // An earlier result may be loaded in the player; it is stopped and hidden but kept, so the
    // next playVideo can use it again.
    if (player1) {
        player1->pause();
        player1->hide();
    }
}

void KestruneAudio::finishGeneration()
{
    // The base class ends its own busy state first; the rest undoes what startRequest added,
    // namely the hidden tab bar, the loader and the blur.
    KestrunePromptScreen::finishGeneration();
    setTabBarHidden(false);
    // Both areas are cleared, because busyHost may by now name another one than at the start. The
    // cast gives the list a single element type, which the loop needs.
    for (QWidget* host : {static_cast<QWidget*>(imageView), videoView}) {
        ViewHelpers::removeBlurLoader(host);
        ViewHelpers::removeBlurViews(host);
    }
}

// --- Answers passed on to the owner ---------------------------------------------------

void KestruneAudio::editImage(const QImage& picture, const QString& prompt)
{
    // This and the two answers below go on through a dismissThen call with their arguments
    // unchanged; the page's own video and request are not touched here.
    dismissThenUseImage(picture, prompt);
}

void KestruneAudio::openProject(const std::shared_ptr<PDLEntry>& entry)
{
    dismissThenOpenProject(entry);
}

void KestruneAudio::createVideo(const QImage& picture)
{
    dismissThenCreateVideo(picture);
}
