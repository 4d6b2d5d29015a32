/*
 * Runs the image creation screen on top of the shared prompt screen: it adds the output picture,
 * model buttons and tool buttons, and drives one image request at a time through its busy, result
 * and error states. `generateImage` puts up the busy state and hands the input to the generator;
 * the outcome reaches the screen through `showResult` or `presentError`, while `finishGeneration`
 * clears the busy view. The chosen model and last prompt live in the shared `KestruneUser`, the
 * prompt to send in `frame()`. Delayed and asynchronous callbacks hold a `QPointer`, since the
 * screen may be gone when they run.
 */
#include "ai/image/KestruneController.h"

#include "ai/image/DemoStylesView.h"
#include "ai/image/KestruneControllerModels.h"
#include "ai/image/KestruneControllerOutputView.h"
#include "ai/image/KestruneDelegate.h"
#include "ai/image/OrvineImageHost.h"
#include "ai/image/TagCloudCollectionViewCell.h"
#include "ai/image/requests/ImageGenerator.h"
#include "ai/image/requests/PromptMagic.h"
#include "ai/launcher/ToolLauncher.h"
#include "common/Coordinator.h"
#include "common/ImageHelpers.h"
#include "common/KestruneConfig.h"
#include "media/KestrunePromptManager.h"
#include "model/SessionManager.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/PopupContentSize.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/ReviewRequest.h"
#include "platform/ui/SystemSymbol.h"
#include "settings/AdManager2.h"
#include "widgets/controls/SelectionFeedbackGenerator.h"
#include "widgets/controls/WordSphere.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int kOutputHeight = 560;
// A double, so that the halved gaps in `importImage` keep their fraction.
constexpr double kImportSide = 1024;
const QString kIdleMagicSymbol = QStringLiteral("wand.and.stars");
const QString kWorkingMagicSymbol = QStringLiteral("circle.hexagonpath");

// Evaluated as an argument to the base constructor, before the controller exists, so it may use
// only static members. The prompt limit is a starting value that `selectModel` replaces with the
// chosen model's.
KestrunePromptFrame::Settings controllerSettings()
{
    KestrunePromptFrame::Settings settings;
    settings.startText = QString::fromLatin1(KestruneController::startText);
    settings.promptLimit = kestrune_models::dalle3_max;
    settings.createButtonTitle = QStringLiteral("CREATE IMAGE");
    settings.busyTitles = KestruneController::busyTitles();
    return settings;
}

QPushButton* makeToolButton(const QString& title, const QString& symbol, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setCursor(Qt::PointingHandCursor);
    if (!symbol.isEmpty()) {
        button->setIcon(platform::ui::systemSymbol(symbol));
        button->setIconSize(QSize(20, 20));
    }
    button->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Book"), 13));
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none;"
                                         " padding: 6px 12px; }"));
    return button;
}

// The model buttons: white Avenir-Heavy titles in a rounded frame; the
// chosen one on dark grey.
QString modelButtonStyle(bool chosen)
{
    // Both states have a border of the same width, so a button keeps its size when the choice
    // moves. On the chosen one the border takes the fill's colour and disappears into it.
    return QStringLiteral("QPushButton { color: white; padding: 8px 16px; border-radius: 10px;"
                          " background: %1; border: 1px solid %2; }")
        .arg(chosen ? QStringLiteral("#3a3a3c") : QStringLiteral("transparent"),
             chosen ? QStringLiteral("#3a3a3c") : frameGreyColour().name());
}

void presentAlert(QWidget* over, const QString& title, const QString& message)
{
    auto* alert = new platform::ui::ActionSheet(title, message, platform::ui::ActionSheet::Style::alert);
    alert->addAction(QStringLiteral("OK"), platform::ui::ActionSheet::ActionStyle::defaultStyle);
    alert->present(over);
}

} // namespace

const char* const KestruneController::startText = "What do you want to create?";
const char* const KestruneController::placeholderImage = "renderPlaceholder2.jpg";

QStringList KestruneController::busyTitles()
{
    return {QStringLiteral("Thinking..."),         QStringLiteral("Dreaming..."),     QStringLiteral("Astral traveling..."),
            QStringLiteral("Imagining..."),        QStringLiteral("Designing..."),    QStringLiteral("Verse jumping..."),
            QStringLiteral("Wait, what?"),         QStringLiteral("I feel dizzy..."), QStringLiteral("Fries with that?")};
}

KestruneController::KestruneController(QWidget* parent)
    : KestrunePromptScreen(controllerSettings(), parent),
      generator_(std::make_unique<ImageGenerator>(*this)),
      magic_(std::make_unique<PromptMagic>())
{
    setObjectName(QStringLiteral("KestruneController"));
    // Runs after the base constructor because it inserts into the page that the base has built.
    buildOwnViews();
}

// The generator goes first: from here on nothing of its request reaches the
// screen, and a stored job stays for the next one.
KestruneController::~KestruneController() { generator_.reset(); }

void KestruneController::buildOwnViews()
{
    // The rows below are placed by index in this layout, so `homeContentView` must already have
    // its vertical box layout and hold `textContainer`.
    auto* page = qobject_cast<QVBoxLayout*>(homeContentView->layout());

    outputView = new KestruneControllerOutputView(homeContentView);
    outputView->setMinimumHeight(kOutputHeight);
    outputView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    outputView->setFixedHeight(kOutputHeight);
    outputView->tapped = [this] { handleOutputImageTapped(); };

    createVideoButton = makeToolButton(QStringLiteral("CREATE VIDEO"), QStringLiteral("film"), homeContentView);
    createVideoButton->setObjectName(QStringLiteral("createVideoButton"));
    upscaleButton = makeToolButton(QStringLiteral("UPSCALE"), QStringLiteral("arrow.up.left.and.arrow.down.right"),
                                   homeContentView);
    upscaleButton->setObjectName(QStringLiteral("upscaleButton"));
    // Both result buttons stay hidden until `showResult`, and `showBusy` hides them again for the
    // next request.
    createVideoButton->hide();
    upscaleButton->hide();
    auto* resultRow = new QHBoxLayout;
    resultRow->addStretch(1);
    resultRow->addWidget(createVideoButton);
    resultRow->addWidget(upscaleButton);
    resultRow->addStretch(1);

    // Positions 0 and 1 put the picture and its buttons above everything the base class has laid
    // out.
    page->insertWidget(0, outputView);
    page->insertLayout(1, resultRow);
    // The imported picture shows only once there is one.
    imageView->hide();

    auto* models = new QHBoxLayout;
    models->setSpacing(8);
    for (const kestrune_models::ModelButton& entry : kestrune_models::modelButtons()) {
        auto* button = new QPushButton(entry.title, homeContentView);
        button->setObjectName(entry.objectName);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Heavy"), 17));
        button->setStyleSheet(modelButtonStyle(false));
        // The click handler keeps its own copy of the model, since `entry` does not outlive its
        // turn of the loop.
        const IMAGE_MODELS model = entry.model;
        connect(button, &QPushButton::clicked, this, [this, model] {
            feedbackGenerator->selectionChanged();
            selectModel(model);
        });
        models->addWidget(button);
        modelButtons_.append(button);
    }
    models->addStretch(1);
    // The named pointers rely on the order of the `modelButtons()` table, so reordering the table
    // means changing these indexes too. `value` gives a null pointer for an index past the end.
    DALLE_button = modelButtons_.value(0);
    SDXL_button = modelButtons_.value(1);
    Leonardo_button = modelButtons_.value(2);
    fast_button = modelButtons_.value(3);
    anime_button = modelButtons_.value(4);
    flux_button = modelButtons_.value(5);
    // Inserting at the text container's own index puts the models directly above it and moves the
    // container down by one, which is why its index is looked up again further down.
    page->insertLayout(page->indexOf(textContainer), models);

    aiMagicButton = makeToolButton(QStringLiteral("AI MAGIC"), kIdleMagicSymbol, homeContentView);
    aiMagicButton->setObjectName(QStringLiteral("aiMagicButton"));
    styleDemosButton = makeToolButton(QStringLiteral("STYLE DEMOS"), QStringLiteral("sparkles"), homeContentView);
    styleDemosButton->setObjectName(QStringLiteral("styleDemosButton"));
    // Hidden until `selectModel` meets a model that has style demos.
    styleDemosButton->hide();
    // The history and inspiration row takes the magic and style demos buttons.
    if (QLayoutItem* item = page->itemAt(page->indexOf(textContainer) + 1); item && item->layout()) {
        if (auto* tools = qobject_cast<QHBoxLayout*>(item->layout())) {
            tools->insertWidget(2, aiMagicButton);
            tools->insertWidget(3, styleDemosButton);
        }
    }

    connect(createVideoButton, &QPushButton::clicked, this, &KestruneController::onCreateVideo);
    connect(upscaleButton, &QPushButton::clicked, this, &KestruneController::onUpscale);
    connect(aiMagicButton, &QPushButton::clicked, this, &KestruneController::onAIMagic);
    connect(styleDemosButton, &QPushButton::clicked, this, &KestruneController::onStyleDemos);
}

int KestruneController::promptLimit() const { return frame().settings().promptLimit; }

// The generator is null from the moment the destructor resets it, and that counts as no running
// request.
bool KestruneController::isRequestRunning() const { return generator_ && generator_->isRunning(); }

// --- Load and appearance ---------------------------------------------------------------

void KestruneController::viewDidLoad()
{
    // The base class loads first; the settings below then have the last word over its title,
    // prompt limit and import state.
    KestrunePromptScreen::viewDidLoad();
    viewTitle->setText(QStringLiteral("IMAGE"));
    frame().setPromptLimit(kestrune_models::dalle3_max);
    setImageImportEnabled(false);

    QPointer<KestruneController> self(this);
    platform::Dispatch::mainAfter(magicWiggleDelay, [self] {
        if (self)
            ViewHelpers::animate(self->aiMagicButton, true, AnimateType::wiggle);
    });
    // There is no result to open yet. `showResult` turns taps on.
    outputView->userInteractionEnabled = false;
    // Overwrites the shared model, so a freshly loaded screen starts on flux whatever was chosen
    // before. `selectModel`, called from `showEvent`, then marks the button and sets that model's
    // prompt limit.
    KestruneUser::shared().imageModel = IMAGE_MODELS::flux;
    platform::Dispatch::mainAfter(resumeDelay, [self] {
        if (self)
            self->resumeGeneration();
    });
}

void KestruneController::showEvent(QShowEvent* event)
{
    // Comes first so that the views and the starting model are in place before `selectModel` reads
    // and marks them.
    loadViewIfNeeded();
    // A spontaneous show event comes from the window system, for instance when a minimised window
    // is restored. It must not select the model again or take a handed prompt.
    if (!event->spontaneous()) {
        selectModel(KestruneUser::shared().imageModel);
        takeHandedPrompt();
        platform::debugLog(QStringLiteral("viewDidAppear"));
    }
    KestrunePromptScreen::showEvent(event);
}

void KestruneController::takeHandedPrompt()
{
    KestruneUser& user = KestruneUser::shared();
    if (!user.updatePrompt)
        return;
    // Cleared before the empty check, so a handover takes effect at most once and an empty one is
    // not looked at again on the next show.
    user.updatePrompt = false;
    if (user.lastPrompt.isEmpty())
        return;
    // A copy, because `savePrompt` works on the same object that holds `lastPrompt`.
    const QString handed = user.lastPrompt;
    user.savePrompt(handed, true);
    frame().prompt = handed;
    setPromptText(handed);
}

void KestruneController::selectModel(IMAGE_MODELS model)
{
    // The shared model, the prompt limit and the button marks change together here, so a model
    // should be switched through this method rather than by writing the shared value alone.
    KestruneUser::shared().imageModel = model;
    frame().setPromptLimit(kestrune_models::promptLimit(model));
    const QString chosen = kestrune_models::chosenButton(model);
    for (QPushButton* button : modelButtons_) {
        // Buttons are matched by object name, so the names in the button table must agree with
        // what `chosenButton` returns. A name that matches no button leaves them all unmarked.
        const bool isChosen = button->objectName() == chosen;
        button->setProperty("chosen", isChosen);
        button->setStyleSheet(modelButtonStyle(isChosen));
    }
    // Once shown, the style demos button stays for the other models too.
    if (kestrune_models::showsStyleDemos(model))
        styleDemosButton->show();
}

// --- Create ------------------------------------------------------------------------------

void KestruneController::startRequest() { generateImage(); }

void KestruneController::generateImage()
{
    // The remote settings are read when a request starts rather than when
    // the screen is made: the tab bar makes this screen whether or not it is
    // ever used, and the settings object lives as long as the services it
    // was made over.
    urlString = KestruneConfig::shared().value(QStringLiteral("openai_image_url"));
    // The busy state goes up before the generator starts, so that an answer arriving straight from
    // `start` clears it instead of being covered by it.
    showBusy();
    ImageRequestInput input;
    input.model = KestruneUser::shared().imageModel;
    // Remembered separately because the user can pick another model while the request runs; the
    // project made from the result must carry the model that drew it.
    requestModel_ = input.model;
    input.prompt = frame().prompt;
    input.styleKeys = frame().styleKeys;
    input.styleID = frame().styleID;
    input.renderAspect = aspectRatio;
    input.urlString = urlString;
    generator_->start(input);
}

void KestruneController::showBusy()
{
    // Used for a new request and for a resumed one, so it changes only the screen and starts
    // nothing.
    textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: gray; }"));
    createButton->setEnabled(false);
    createVideoButton->hide();
    upscaleButton->hide();
    outputView->userInteractionEnabled = false;
    outputView->setImage(platform::Services::current().resources().image(QString::fromLatin1(placeholderImage)),
                         KestruneControllerOutputView::ContentMode::aspectFill);
    // Tells `presentError` that the output view holds the placeholder, not a result.
    showingPlaceholder_ = true;
    // Must come before `showBusyView`, which builds its word sphere from this text.
    KestruneUser::shared().tempPrompt = frame().validatedPrompt(textView->toPlainText());
    showBusyView();
    scrollToTop();
    addCancelButtonNextToCreate();
}

void KestruneController::showBusyView()
{
    // A sphere left from an earlier request goes first, so there is one at most.
    removeBusyView();
    // The sphere gets the largest centred square: in an output view of 900 × 560 the side is 560,
    // at x = 170 and y = 0.
    const int side = std::min(outputView->width(), outputView->height());
    auto* sphere = new WordSphere(KestruneUser::shared().tempPrompt, outputView);
    sphere->setObjectName(QStringLiteral("busyView"));
    sphere->setGeometry((outputView->width() - side) / 2, (outputView->height() - side) / 2, side, side);
    sphere->show();
    uiHostController = sphere;
}

void KestruneController::removeBusyView()
{
    if (uiHostController) {
        // `deleteLater` waits for the event loop, so the sphere is hidden at once. Clearing the
        // pointer below makes a second call harmless, which matters because both `showResult` and
        // `finishGeneration` come here.
        uiHostController->hide();
        uiHostController->deleteLater();
    }
    uiHostController = nullptr;
}

void KestruneController::addCancelButtonNextToCreate()
{
    // A leftover button is replaced, so repeated busy states do not stack them.
    if (cancelButton)
        cancelButton->deleteLater();
    // The floor of 1 keeps the button and its icon from having no size when the create button has
    // no height yet.
    const int side = std::max(1, createButton->height());
    auto* button = new QPushButton(bottomView);
    button->setObjectName(QStringLiteral("cancelButton"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(platform::ui::systemSymbol(QStringLiteral("xmark.circle")));
    button->setIconSize(QSize(side, side));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    // Placed by hand in the coordinates of the create button's parent. With that button at (200,
    // 10) and 44 high, the centre is (170, 32) and the cancel button covers x 148 to 192, 8 short
    // of its neighbour.
    const QPoint centre(createButton->x() - 30, createButton->y() + createButton->height() / 2);
    button->setGeometry(centre.x() - side / 2, centre.y() - side / 2, side, side);
    ViewHelpers::setAlpha(button, 0.8);
    connect(button, &QPushButton::clicked, this, &KestruneController::cancelCreate);
    // A child added to a parent that is already visible stays hidden until shown, and no layout
    // looks after this one, so it is also raised above its siblings.
    button->show();
    button->raise();
    cancelButton = button;
}

void KestruneController::scrollToTop() { homeScrollView->verticalScrollBar()->setValue(0); }

void KestruneController::cancelCreate()
{
    // The request is stopped before the base class resets the screen, so the screen is not freed
    // while the old request still runs.
    generator_->cancel();
    KestrunePromptScreen::cancelCreate();
}

void KestruneController::finishGeneration()
{
    // The base class knows nothing of the word sphere, so it is taken down here.
    KestrunePromptScreen::finishGeneration();
    removeBusyView();
}

// --- Results -------------------------------------------------------------------------------

void KestruneController::showResult(const QImage& picture)
{
    // Kept beyond this request: if a later one fails, `presentError` puts this picture back.
    result_ = picture;
    // From here on the output view holds a real picture, so a later error leaves it alone unless a
    // new request has put up the placeholder.
    showingPlaceholder_ = false;
    removeBusyView();
    outputView->userInteractionEnabled = true;
    outputView->setImage(picture, KestruneControllerOutputView::ContentMode::aspectFit);
    scrollToTop();
    createVideoButton->show();
    upscaleButton->show();

    SessionManager& session = SessionManager::shared();
    if (session.defaultAutosave)
        KestrunePromptManager::shared().saveImage(picture, KestruneUser::shared().lastPrompt);
    // Opens the way for `onCreateVideo`, `onUpscale` and `upscaleImage`, which do nothing without
    // it.
    frame().isComplete = true;
    // A result that is not made a project leaves no project behind it, so
    // the viewer's Edit never opens the project of an older result.
    fileURL.reset();
    if (session.defaultAutosaveProject) {
        const std::optional<QString> path = Coordinator::shared().createProject(
            picture, frame().prompt, kestrune_models::analyticsName(requestModel_));
        // Without a path `fileURL` stays empty, as it does when projects are not saved
        // automatically.
        if (path)
            fileURL = QUrl::fromLocalFile(*path);
    }
    QPointer<KestruneController> self(this);
    platform::Dispatch::mainAfter(reviewDelay, [self] {
        if (self)
            self->requestReviewIfDue();
    });
}

void KestruneController::requestReviewIfDue()
{
    if (AdManager2::shared().shouldRequestReview())
        platform::ui::requestReview(this);
}

void KestruneController::presentError(const QString& message)
{
    // A request that ended without a picture takes its busy placeholder
    // with it: the output view shows the last result again, or nothing.
    if (showingPlaceholder_) {
        showingPlaceholder_ = false;
        outputView->setImage(result_, KestruneControllerOutputView::ContentMode::aspectFit);
        // If the very first request fails, `result_` is null, so the view is emptied and taps stay
        // off.
        outputView->userInteractionEnabled = !result_.isNull();
    }
    presentAlert(this, QStringLiteral("Error"), message);
}

// Keeps the frame's prompt equal to the composed text, as `generateImage` sends the frame's prompt
// and not the text field.
void KestruneController::promptComposed(const QString& composed) { frame().prompt = composed; }

void KestruneController::handleOutputImageTapped()
{
    // The flag is checked here so that a tap on the busy placeholder opens nothing.
    if (!outputView->userInteractionEnabled || outputView->image().isNull())
        return;
    auto* viewer = new OrvineImageHost();
    viewer->image = outputView->image();
    viewer->prompt = frame().prompt;
    viewer->fileURL = fileURL;
    // The viewer's actions come back to this controller, in `editImage`, `openProject`,
    // `createVideo` and `upscaleImage` below.
    viewer->delegate = this;
    platform::ui::Presenter::present(viewer, this, popupSheet());
}

void KestruneController::onCreateVideo()
{
    dismissKeyboard();
    // Needs a finished result, a picture and a delegate to take it; if one is missing, the click
    // only puts the keyboard away.
    if (frame().isComplete && !outputView->image().isNull() && delegate)
        delegate->createVideo(outputView->image());
}

void KestruneController::onUpscale()
{
    if (frame().isComplete && !outputView->image().isNull())
        presentUpscale(outputView->image());
}

void KestruneController::presentUpscale(const QImage& picture)
{
    ToolLauncher::present(GenerativeTool::upscale, picture, this, delegate, {.nextTurn = true});
}

// --- Prompts -------------------------------------------------------------------------------

void KestruneController::applyPrompt(const QString& prompt)
{
    // An empty prompt changes nothing, so a stored job without one does not wipe the text.
    // Otherwise the saved prompt, the frame and the text field are all set to the same value.
    if (prompt.isEmpty())
        return;
    KestruneUser::shared().savePrompt(prompt, true);
    frame().prompt = prompt;
    setPromptText(prompt);
}

void KestruneController::recreatePrompt()
{
    // Nothing is saved here, because the text comes from the saved prompt itself.
    frame().prompt = KestruneUser::shared().lastPrompt;
    setPromptText(frame().prompt);
}

void KestruneController::resumeGeneration()
{
    // The generator has already taken up the stored job, so only the screen is brought back and
    // `generateImage` is not called. The prompt goes in before `showBusy`, which reads the text
    // field for the word sphere.
    if (const std::optional<ImageGenerator::StoredJob> job = generator_->resume()) {
        requestModel_ = job->model;
        applyPrompt(job->prompt);
        showBusy();
        return;
    }
    const QString last = KestruneUser::shared().lastPrompt;
    if (!last.isEmpty())
        setPromptText(last);
}

void KestruneController::demoImagesUsePrompt(const QString& prompt)
{
    // Applies the current model's limit and button mark again before the base class takes over the
    // demo's prompt.
    selectModel(KestruneUser::shared().imageModel);
    KestrunePromptScreen::demoImagesUsePrompt(prompt);
}

void KestruneController::onAIMagic()
{
    feedbackGenerator->selectionChanged();
    platform::debugLog(QStringLiteral("ai magic"));
    const std::optional<QString> idea =
        PromptMagic::ideaToSend(textView->toPlainText(), frame().settings().startText);
    // No idea to send means an alert, and the frame's prompt and the button stay as they were.
    if (!idea) {
        presentAlert(this, QString::fromLatin1(PromptMagic::alertTitle), QString::fromLatin1(PromptMagic::alertMessage));
        return;
    }
    // The idea becomes the prompt straight away, so it still stands if the request brings no
    // answer.
    frame().prompt = *idea;
    dismissKeyboard();
    setMagicWorking(true);
    QPointer<KestruneController> self(this);
    magic_->requestPromptMagic(*idea, [self](const std::optional<QString>& prompt) {
        if (!self)
            return;
        if (prompt) {
            Coordinator::shared().playSound(SoundType::magic);
            self->frame().prompt = *prompt;
            self->setPromptText(*prompt);
        } else {
            platform::debugLog(QStringLiteral("Failed to get a response from ChatGPT"));
        }
        // Reached with or without an answer, so the button does not go on spinning after a
        // failure.
        self->setMagicWorking(false);
    });
}

void KestruneController::setMagicWorking(bool working)
{
    aiMagicButton->setIcon(platform::ui::systemSymbol(working ? kWorkingMagicSymbol : kIdleMagicSymbol));
    ViewHelpers::animate(aiMagicButton, true,
                         working ? AnimateType::spin : AnimateType::wiggle);
}

void KestruneController::onStyleDemos()
{
    dismissKeyboard();
    auto* demos = new DemoStylesView();
    demos->hideButtons = true;
    platform::ui::Presenter::present(demos, this, popupSheet());
}

// --- Import ----------------------------------------------------------------------------------

void KestruneController::importImage(const QImage& picture)
{
    const QImage fitted = aspectFitted(picture, QSizeF(kImportSide, kImportSide));
    // A picture that cannot be fitted leaves the earlier import and its preview in place.
    if (fitted.isNull())
        return;
    QImage square = fitted;
    if (fitted.width() < kImportSide || fitted.height() < kImportSide) {
        // A fitted picture of 1024 × 512 gives dx = 0 and dy = 256, so equal bands above and below
        // make it 1024 × 1024.
        const double dx = (kImportSide - fitted.width()) / 2;
        const double dy = (kImportSide - fitted.height()) / 2;
        square = padded(fitted, dy, dx, dy, dx);
    }
    platform::debugLog(QStringLiteral("import image resize: %1x%2").arg(square.width()).arg(square.height()));
    image = square;
    // Only the preview is scaled down to 200; `image` keeps the full square.
    imageView->setPixmap(QPixmap::fromImage(image.scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    imageView->show();
    imageLoaded = true;
}

// --- The viewer's answers ----------------------------------------------------------------------

void KestruneController::editImage(const QImage& picture, const QString& prompt)
{
    dismissThenUseImage(picture, prompt);
}

void KestruneController::openProject(const std::shared_ptr<PDLEntry>& entry)
{
    dismissThenOpenProject(entry);
}

void KestruneController::createVideo(const QImage& picture)
{
    // Called by the viewer with its own picture, so neither the output view nor `isComplete` is
    // consulted, unlike in `onCreateVideo`.
    dismissKeyboard();
    if (delegate)
        delegate->createVideo(picture);
}

void KestruneController::upscaleImage(const QImage& picture)
{
    // Upscales the picture the viewer hands over, but only while the screen's own result counts as
    // complete.
    if (frame().isComplete)
        presentUpscale(picture);
}
