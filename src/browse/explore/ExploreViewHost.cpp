#include "browse/explore/ExploreViewHost.h"

#include "ai/edit/KestruneAnalyze.h"
#include "ai/edit/KestruneExpander.h"
#include "ai/edit/KestruneRemix.h"
#include "ai/edit/KestruneUpscale.h"
#include "ai/image/KestruneUser.h"
#include "ai/screens/KestruneAudio.h"
#include "browse/explore/ExploreView.h"
#include "browse/home/PopupContentSize.h"
#include "common/Coordinator.h"
#include "platform/dispatch/Dispatch.h"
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
    loadViewIfNeeded();
    QWidget::showEvent(event);
}

void ExploreViewHost::loadViewIfNeeded()
{
    if (exploreView_)
        return;
    ExploreView::Callbacks callbacks;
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

void ExploreViewHost::presentTool(QWidget* screen, bool nextTurn, std::function<void()> completion)
{
    QPointer<ExploreViewHost> self(this);
    QPointer<QWidget> shown(screen);
    auto present = [self, shown, completion = std::move(completion)] {
        if (!shown)
            return;
        if (!self) {
            delete shown.data();
            return;
        }
        platform::ui::PresentationOptions options;
        options.style = platform::ui::PresentationStyle::formSheet;
        options.preferredContentSize = kPopupContentSize;
        options.animated = false;
        platform::ui::Presenter::present(shown, self, options, completion);
    };
    if (nextTurn)
        platform::Dispatch::main(std::move(present));
    else
        present();
}

void ExploreViewHost::onUpscale()
{
    auto* screen = new KestruneUpscale();
    screen->delegate = this;
    presentTool(screen, true);
}

void ExploreViewHost::onRemix()
{
    auto* screen = new KestruneRemix();
    screen->delegate = this;
    screen->frame().styleID = KestruneUser::shared().tempRemixID;
    QPointer<KestruneRemix> remix(screen);
    QPointer<ExploreViewHost> self(this);
    presentTool(screen, true, [self, remix] {
        platform::Dispatch::mainAfter(remixPreselectionDelay, [self, remix] {
            if (self && remix)
                self->preselectRemixStyle(remix);
        });
    });
}

void ExploreViewHost::preselectRemixStyle(KestruneRemix* remix)
{
    const int styleID = KestruneUser::shared().tempRemixID;
    remix->selectStyle(styleID);
    // The remix screen takes its style from the video model when it comes
    // on screen; the strip is scrolled to the style asked for here.
    remix->frame().styleID = styleID;
    if (!remix->styleTypesScrollView)
        return;
    for (QPushButton* icon : std::as_const(remix->styleIcons))
        if (ViewHelpers::viewTag(icon) == styleID)
            remix->styleTypesScrollView->horizontalScrollBar()->setValue(icon->x());
}

void ExploreViewHost::onAudio()
{
    auto* screen = new KestruneAudio();
    screen->delegate = this;
    presentTool(screen, false);
}

void ExploreViewHost::onAnalyze()
{
    auto* screen = new KestruneAnalyze();
    screen->delegate = this;
    presentTool(screen, false);
}

void ExploreViewHost::onExpand()
{
    auto* screen = new KestruneExpander();
    screen->delegate = this;
    presentTool(screen, false);
}

void ExploreViewHost::onEdit()
{
    if (KestrunePicker::isOpenFor(this))
        return;
    auto* picker = new KestrunePicker();
    picker->showCamera = false;
    picker->photoDelegate = this;
    presentTool(picker, false);
}

void ExploreViewHost::onClose()
{
    if (platform::ui::Presenter::isPresented(this))
        platform::ui::Presenter::dismiss(this, false);
}

void ExploreViewHost::dismissRequest()
{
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
    platform::Dispatch::main([self] {
        if (self)
            self->dismissRequest();
    });
}
