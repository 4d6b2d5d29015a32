/*
 * Holds an ExploreView, built when first needed, and turns its callbacks into work: creation
 * requests go to the delegate, tools open through ToolLauncher, and editing starts with a photo
 * picker. Pictures for editing pass through useImage or importPhoto, which switch the menu to edit
 * mode, hand the picture to the delegate and close the topmost screen. The delegate may be null,
 * and requests meant for it are then dropped.
 */
#include "browse/explore/ExploreViewHost.h"

#include "ai/edit/KestruneRemix.h"
#include "ai/image/KestruneUser.h"
#include "ai/launcher/ToolLauncher.h"
#include "browse/explore/ExploreView.h"
#include "common/Coordinator.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/PopupContentSize.h"
#include "platform/ui/Presenter.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

ExploreViewHost::ExploreViewHost(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ExploreViewHost"));
}

ExploreViewHost::~ExploreViewHost() = default;

void ExploreViewHost::showEvent(QShowEvent* event)
{
    // The child is built before the base class handles the event; later showings find it in place
    // and change nothing.
    loadViewIfNeeded();
    QWidget::showEvent(event);
}

void ExploreViewHost::loadViewIfNeeded()
{
    if (exploreView_)
        return;
    ExploreView::Callbacks callbacks;
    // Capturing the plain this pointer is enough here because the view that stores these callbacks
    // is a child of the host.
    callbacks.onRecreate = [this] { onRecreate(); };
    callbacks.onCreateImage = [this] { onCreateImage(); };
    callbacks.onCreateVideo = [this] { onCreateVideo(); };
    callbacks.onRemix = [this] { onRemix(); };
    callbacks.onAudio = [this] { onAudio(); };
    callbacks.onAnalyze = [this] { onAnalyze(); };
    callbacks.onUpscale = [this] { onUpscale(); };
    callbacks.onExpand = [this] { onExpand(); };
    callbacks.onEdit = [this] { onEdit(); };
    callbacks.onClose = [this] { onClose(); };
    exploreView_ = new ExploreView(std::move(callbacks), ExploreView::State{}, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(exploreView_);
    // Qt does not show a child that is added to a parent already visible, which is the case when
    // this runs from showEvent.
    if (isVisible())
        exploreView_->show();
}

void ExploreViewHost::onRecreate()
{
    if (delegate)
        delegate->createImage(KestruneUser::shared().lastPrompt);
}

void ExploreViewHost::onCreateImage()
{
    if (delegate)
        delegate->createImage(QString());
}

void ExploreViewHost::onCreateVideo()
{
    if (delegate)
        delegate->createVideo(QImage());
}

void ExploreViewHost::onUpscale()
{
    ToolLauncher::present(GenerativeTool::upscale, QImage(), this, this, {.nextTurn = true});
}

void ExploreViewHost::onRemix()
{
    QPointer<ExploreViewHost> self(this);
    auto preselect = [self](KestrunePromptScreen* screen) {
        // The cast gives null for any other kind of screen, and the weak pointers cover a host or
        // screen that closes during the delay. In each case the preselection is skipped.
        QPointer<KestruneRemix> remix(qobject_cast<KestruneRemix*>(screen));
        platform::Dispatch::mainAfter(remixPreselectionDelay, [self, remix] {
            if (self && remix)
                self->preselectRemixStyle(remix);
        });
    };
    KestrunePromptScreen* screen =
        ToolLauncher::present(GenerativeTool::remix, QImage(), this, this, {.nextTurn = true, .shown = preselect});
    // Gives the frame its style as soon as the launcher returns, ahead of the delayed
    // preselection, which sets it again.
    screen->frame().styleID = KestruneUser::shared().tempRemixID;
}

void ExploreViewHost::preselectRemixStyle(KestruneRemix* remix)
{
    // Read afresh and not captured when the screen was opened, so the latest stored style wins.
    const int styleID = KestruneUser::shared().tempRemixID;
    remix->selectStyle(styleID);
    // The remix screen takes its style from the video model when it comes
    // on screen; the strip is scrolled to the style asked for here.
    remix->frame().styleID = styleID;
    if (!remix->styleTypesScrollView)
        return;
    // Icons are matched by view tag, and the strip moves so that the icon's left edge comes to the
    // start: an icon at x 240 asks for 240, which Qt limits to the bar's range. Without a match
    // the strip stays where it is.
    for (QPushButton* icon : std::as_const(remix->styleIcons))
        if (ViewHelpers::viewTag(icon) == styleID)
            remix->styleTypesScrollView->horizontalScrollBar()->setValue(icon->x());
}

void ExploreViewHost::onAudio() { ToolLauncher::present(GenerativeTool::audio, QImage(), this, this); }

void ExploreViewHost::onAnalyze() { ToolLauncher::present(GenerativeTool::analyze, QImage(), this, this); }

void ExploreViewHost::onExpand() { ToolLauncher::present(GenerativeTool::expand, QImage(), this, this); }

void ExploreViewHost::onEdit()
{
    // Keeps a second click from stacking another picker over the first.
    if (KestrunePicker::isOpenFor(this))
        return;
    auto* picker = new KestrunePicker();
    picker->showCamera = false;
    picker->photoDelegate = this;
    platform::ui::Presenter::present(picker, this, popupSheet());
}

void ExploreViewHost::onClose()
{
    // A host embedded in another screen is not presented itself, so nothing is dismissed here.
    if (platform::ui::Presenter::isPresented(this))
        platform::ui::Presenter::dismiss(this, false);
}

void ExploreViewHost::dismissRequest()
{
    // Closes one layer per call. A screen lying over the host goes first and the host stays; the
    // host itself is dismissed when nothing else is above it.
    if (QWidget* shown = platform::ui::Presenter::presentedScreen(this); shown && shown != this) {
        platform::ui::Presenter::dismiss(shown, false);
        return;
    }
    if (platform::ui::Presenter::isPresented(this))
        platform::ui::Presenter::dismiss(this, false);
}

void ExploreViewHost::createImage(const QString& prompt)
{
    if (delegate)
        delegate->createImage(prompt);
}

void ExploreViewHost::useImage(const QImage& image, const QString& prompt)
{
    QPointer<ExploreViewHost> self(this);
    // The delegate gets the picture in a later dispatch, after the menu state has changed and the
    // dismissal below has been requested.
    platform::Dispatch::main([self, image, prompt] {
        if (self && self->delegate)
            self->delegate->useImage(image, prompt);
    });
    Coordinator::shared().menuState = MenuState::editMode;
    dismissRequest();
}

void ExploreViewHost::openProject(const std::shared_ptr<PDLEntry>&) {}

void ExploreViewHost::createVideo(const QImage& image)
{
    if (delegate)
        delegate->createVideo(image);
}

QSize ExploreViewHost::toggleWindowSize() { return kPopupContentSize; }

void ExploreViewHost::importPhoto(const QImage& image)
{
    QPointer<ExploreViewHost> self(this);
    platform::Dispatch::main([self, image] {
        if (!self)
            return;
        Coordinator::shared().menuState = MenuState::editMode;
        if (self->delegate)
            self->delegate->useImage(image, QString());
    });
    // Posted separately after the block above, so the picture is handed over before the dismissal.
    // The host is checked again because the delegate may have removed it meanwhile.
    platform::Dispatch::main([self] {
        if (self)
            self->dismissRequest();
    });
}
