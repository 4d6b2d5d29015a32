/*
 * Sends an imported picture with a creativity and a resemblance value to the upscale request and
 * opens the answer in a viewer. An import is fitted and kept in `image`, the slider sets
 * `creativity`, and `startRequest` passes both on after covering the picture with a loader. The
 * answer comes back to `showResult`, which calls `finishGeneration` for each outcome.
 * `imageLoaded` tells an import from the placeholder that `image` holds at first, while `shown_`
 * is the picture last put on display.
 */
#include "ai/edit/KestruneUpscale.h"

#include "ai/image/KestruneDelegate.h"
#include "ai/image/UpscaleImageHost.h"
#include "common/Coordinator.h"
#include "common/ImageHelpers.h"
#include "common/SharedConstants.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/PopupContentSize.h"
#include "platform/ui/Presenter.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Width and height of the square box that an import is fitted into.
constexpr double kImportSide = 1024;

KestrunePromptFrame::Settings upscaleSettings()
{
    KestrunePromptFrame::Settings settings;
    settings.createButtonTitle = QStringLiteral("UPSCALE");
    settings.busyTitles = KestruneUpscale::busyTitles();
    return settings;
}

QList<QColor> greenPair()
{
    const GradientCGColors& c = greenGradientCGColors();
    return {c[0], c[1]};
}

// Two decimals with a point, so 0.35 reads "Creativity: 0.35" and 0.5 reads "Creativity: 0.50".
QString sliderText(float value) { return QStringLiteral("Creativity: ") + QString::asprintf("%.2f", double(value)); }

} // namespace

const char* const KestruneUpscale::errorMessage = "Unable to process request. Please try again in a minute.";

QStringList KestruneUpscale::busyTitles()
{
    return {QStringLiteral("Upscaling..."), QStringLiteral("BiggieFrying..."), QStringLiteral("JumboTronifying..."),
            QStringLiteral("Up-rezzing..."), QStringLiteral("Clarifying...")};
}

KestruneUpscale::KestruneUpscale(QWidget* parent) : KestrunePromptScreen(upscaleSettings(), parent)
{
    setObjectName(QStringLiteral("KestruneUpscale"));
    // A placeholder: `imageLoaded` is not set here, and `startCreate` tests that flag as well as
    // the picture.
    image = platform::Services::current().resources().image(QStringLiteral("tap_to_import2.jpg"));

    // What takes a prompt stays out of sight: this screen sends none.
    for (QWidget* inert : QList<QWidget*>{landscapeButton, portraitButton, squareButton, landscapeButton2,
                                          portraitButton2, textContainer, promptHistory, inspirationButton,
                                          stylesLabel, stylesView, ideasLabel, promptsView, expandWindowButton})
        inert->hide();
    textView->setReadOnly(true);

    // The picture is drawn to the view's size, so its pixmap never widens the page.
    imageView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    imageView->setFixedHeight(640);
    // The fitted pixmap does not follow the view by itself, so resizes are watched and
    // `eventFilter` draws the picture again.
    imageView->installEventFilter(this);

    slider = new QSlider(Qt::Horizontal, homeContentView);
    slider->setObjectName(QStringLiteral("slider"));
    slider->setRange(0, sliderSteps);
    // The slider holds whole steps, so the fraction is scaled by `sliderSteps` and rounded; plain
    // truncation could land one step low when the product falls just under a whole number. The
    // signal is connected at the end of the constructor, so this call does not run `onSlider`.
    slider->setValue(qRound(UpscaleRequest::defaultCreativity * sliderSteps));
    slider->setMinimumWidth(360);
    sliderLabel = new QLabel(sliderText(UpscaleRequest::defaultCreativity), homeContentView);
    sliderLabel->setObjectName(QStringLiteral("sliderLabel"));
    sliderLabel->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Book"), 14));
    sliderLabel->setStyleSheet(QStringLiteral("color: white;"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(sliderLabel);
    row->addSpacing(16);
    row->addWidget(slider);
    row->addStretch(1);
    // The row goes right below the import button. Were that button not in the layout, `indexOf`
    // would give -1 and the row would land at index 0, the top of the page.
    if (auto* page = qobject_cast<QVBoxLayout*>(homeContentView->layout()))
        page->insertLayout(page->indexOf(importButton) + 1, row);
    connect(slider, &QSlider::valueChanged, this, &KestruneUpscale::onSlider);
}

KestruneUpscale::~KestruneUpscale() = default;

void KestruneUpscale::viewDidLoad()
{
    Coordinator::shared().setMenuState(MenuState::editModeText);
    viewTitle->setText(QStringLiteral("UPSCALE"));
    ButtonHelpers::setKern(createButton, frame().settings().createButtonTitle, 3);
    QFont title = viewTitle->font();
    title.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    viewTitle->setFont(title);
    const QColor accent = greenGradientCGColors()[0];
    viewTitle->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
    setImageImportEnabled(true);
    // A picture set before the view loads is kept and shown. Otherwise a second placeholder
    // appears, which goes to `shown_` only and leaves `image` alone.
    showImage(imageLoaded && !image.isNull()
                  ? image
                  : platform::Services::current().resources().image(QStringLiteral("tap_to_import2_drop.jpg")));
    ViewHelpers::addBlurBackground(bottomView, ViewHelpers::BlurStyle::systemUltraThinMaterialDark);
    closeButton->setVisible(platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad);
    ViewHelpers::addGradientBorder(createButton, greenPair(), 90, 24);
    showFrameState();
}

bool KestruneUpscale::eventFilter(QObject* watched, QEvent* event)
{
    // Redraws from `shown_`, the picture as it was handed in, so repeated resizes do not scale an
    // already scaled pixmap. The event still goes on to the base class.
    if (watched == imageView && event->type() == QEvent::Resize)
        showImage(shown_);
    return KestrunePromptScreen::eventFilter(watched, event);
}

void KestruneUpscale::showImage(const QImage& picture)
{
    shown_ = picture;
    showFitted(picture);
}

void KestruneUpscale::onSlider()
{
    // The cast to float comes before the division, so positions between the ends keep their
    // fraction: a quarter of the way along gives 0.25 before clamping. The label shows the clamped
    // value, the same one `startRequest` sends.
    creativity = UpscaleRequest::clampedCreativity(float(slider->value()) / sliderSteps);
    sliderLabel->setText(sliderText(creativity));
}

void KestruneUpscale::setImportedImage(const QImage& picture)
{
    const QImage fitted = aspectFitted(picture, QSizeF(kImportSide, kImportSide));
    // A picture that cannot be fitted, such as an empty one, changes nothing: the earlier picture,
    // its loaded flag and the creativity all stay.
    if (fitted.isNull())
        return;
    ViewHelpers::removeBlurViews(imageView);
    // The fitted copy replaces the original, so it is also what the request receives and what the
    // viewer gets beside the result.
    image = fitted;
    showImage(image);
    imageLoaded = true;
    // Each import starts from the default values, so a creativity chosen for the previous picture
    // is not sent with the new one.
    creativity = UpscaleRequest::defaultCreativity;
    resemblance = UpscaleRequest::defaultResemblance;
    const QSignalBlocker quiet(slider);
    slider->setValue(qRound(UpscaleRequest::defaultCreativity * sliderSteps));
}

void KestruneUpscale::importImage(const QImage& picture) { setImportedImage(picture); }

void KestruneUpscale::startCreate()
{
    // No prompt is read. Without a picture nothing starts (an opener may
    // have marked an empty one as loaded), and the button returns to its
    // idle look with the tap guard.
    if (!imageLoaded || image.isNull()) {
        frame().reject(QString());
        return;
    }
    frame().accept(QString());
}

void KestruneUpscale::busyTitleShown()
{
    createButton->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-medium"), 15));
}

// Counterpart of `busyTitleShown`: brings back the idle font, then the spaced title from the
// frame's settings, the same text and spacing `viewDidLoad` sets.
void KestruneUpscale::createTitleRestored()
{
    createButton->setFont(platform::ui::fontNamed(QStringLiteral("PirulenRg-Regular"), 14));
    ButtonHelpers::setKern(createButton, frame().settings().createButtonTitle, 3);
}

// Puts up the blur, loader and cancel button and hides the tab bar before the request starts.
// `finishGeneration` takes the blur and loader down again and brings the tab bar back, so a new
// way out of a request has to go through it.
void KestruneUpscale::startRequest()
{
    ViewHelpers::addBlurBackground(imageView, ViewHelpers::BlurStyle::dark);
    setTabBarHidden(true);
    const QList<QColor> spinner = greenPair();
    // Display-P3 (0, 0.4, 0.3) is sRGB (0, 0.408, 0.293).
    ViewHelpers::showBlurLoader(imageView, spinner[0], spinner[1], QColor::fromRgbF(0.0f, 0.408f, 0.293f, 0.3f));
    addCancelButton(imageView);
    // The answer may arrive after the screen has been destroyed. The guarded pointer is null by
    // then, and the answer is dropped.
    QPointer<KestruneUpscale> self(this);
    request_.start(image, creativity, resemblance, [self](const UpscaleRequest::Result& result) {
        if (self)
            self->showResult(result);
    });
}

void KestruneUpscale::showResult(const UpscaleRequest::Result& result)
{
    // Only `failed` raises the alert. An answer that cannot be parsed, has no data or has no
    // picture just returns the screen to idle.
    switch (result.outcome) {
    case UpscaleRequest::Outcome::upscaled: {
        // The blur comes off before the viewer is presented, ahead of the same call in
        // `finishGeneration`.
        ViewHelpers::removeBlurViews(imageView);
        auto* viewer = new UpscaleImageHost(result.picture, QString(), image);
        platform::ui::Presenter::present(viewer, this, popupSheet());
        finishGeneration();
        return;
    }
    case UpscaleRequest::Outcome::failed:
        // The busy state ends first, so the screen behind the alert is already idle.
        finishGeneration();
        presentErrorAlert();
        return;
    case UpscaleRequest::Outcome::unparsable:
    case UpscaleRequest::Outcome::noData:
    case UpscaleRequest::Outcome::noPicture:
        finishGeneration();
        return;
    }
}

void KestruneUpscale::presentErrorAlert()
{
    auto* alert = new platform::ui::ActionSheet(QStringLiteral("Error"), QString::fromLatin1(errorMessage),
                                                platform::ui::ActionSheet::Style::alert);
    alert->addAction(QStringLiteral("OK"), platform::ui::ActionSheet::ActionStyle::defaultStyle);
    alert->present(this);
}

void KestruneUpscale::cancelCreate()
{
    // The request is stopped before the base class does its part of the cancel; the blur that
    // `startRequest` laid over the picture goes last.
    request_.cancel();
    KestrunePromptScreen::cancelCreate();
    ViewHelpers::removeBlurViews(imageView);
}

void KestruneUpscale::finishGeneration()
{
    KestrunePromptScreen::finishGeneration();
    setTabBarHidden(false);
    ViewHelpers::removeBlurLoader(imageView);
    ViewHelpers::removeBlurViews(imageView);
}

// Does nothing, since this screen has no prompt for a demo image to fill.
void KestruneUpscale::demoImagesUsePrompt(const QString& prompt) { Q_UNUSED(prompt); }

// A viewer's answers: the owner acts once this screen is gone.
void KestruneUpscale::editImage(const QImage& picture, const QString& prompt)
{
    dismissThenUseImage(picture, prompt);
}

void KestruneUpscale::openProject(const std::shared_ptr<PDLEntry>& entry)
{
    dismissThenOpenProject(entry);
}

void KestruneUpscale::createVideo(const QImage& picture)
{
    dismissThenCreateVideo(picture);
}
