/*
 * Keeps one current HUD per host widget and wraps showing, hiding and tearing it down in plain
 * calls. A hook object parented to the host remembers the HUD, and activityView() builds one on
 * demand with the hook as its delegate. The show calls that take a label reset that HUD, fill in
 * mode and texts and start it. When it has finished hiding, the hook forgets and deletes it. Apart
 * from rn_activityView(), setActivityView() and destroyActivityView(), the calls need a non-null
 * host.
 */
#include "widgets/feedback/activity/RNActivityView.h"

#include "widgets/feedback/activity/PDLRNActivityView.h"
#include "widgets/feedback/activity/PDLRNActivityViewDelegate.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace {

constexpr char kHelperKey[] = "RNLoadingHelperKey";

// Lives as a child of the host: holds the host's HUD, is its delegate, and
// watches the host's parent changes. Being a child, it goes with the host,
// and it is installed once per host however many HUDs the host gets.
class HostHook : public QObject, public PDLRNActivityViewDelegate {
public:
    explicit HostHook(QWidget* host) : QObject(host), host_(host)
    {
        setObjectName(QLatin1String(kHelperKey));
        host->installEventFilter(this);
    }

    QPointer<PDLRNActivityView> hud;

    void hudWasHidden(PDLRNActivityView* hidden) override
    {
        // The next show builds a new HUD.
        if (hidden == hud.data()) {
            hud.clear();
        }
        hidden->QWidget::hide();
        hidden->setParent(nullptr);
        // The HUD is still inside done() when it calls this, so its deletion has to wait for the
        // event loop.
        hidden->deleteLater();
    }

    // Unlike a hide, this does not go through done(), so the completion block is not run here. A
    // task still running goes on, and its cleanUp() step is skipped once the HUD is gone.
    void destroy()
    {
        PDLRNActivityView* current = hud.data();
        hud.clear();
        if (!current)
            return;
        // Cancels its pending delayed hides and keeps it from calling back.
        current->cancelDelayedPerforms();
        current->setDelegate(nullptr);
        current->QWidget::hide();
        current->setParent(nullptr);
        current->deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The host left its parent (and so its window): tear the HUD down.
        if (watched == host_ && event->type() == QEvent::ParentChange && !host_->parentWidget())
            destroy();
        return false;
    }

private:
    QWidget* host_;
};

HostHook* hookFor(QWidget* host, bool create)
{
    // HostHook has no Q_OBJECT, so the type test accepts any QObject and the name alone picks out
    // the hook. Searching direct children only keeps the hook of a nested host from being taken
    // for this one.
    auto* hook = host->findChild<HostHook*>(QLatin1String(kHelperKey), Qt::FindDirectChildrenOnly);
    if (!hook && create)
        hook = new HostHook(host);
    return hook;
}

} // namespace

namespace RNActivityView {

PDLRNActivityView* rn_activityView(QWidget* host)
{
    HostHook* hook = host ? hookFor(host, false) : nullptr;
    return hook ? hook->hud.data() : nullptr;
}

void setActivityView(QWidget* host, PDLRNActivityView* hud)
{
    if (!host)
        return;
    if (HostHook* hook = hookFor(host, hud != nullptr))
        hook->hud = hud;
}

PDLRNActivityView* activityView(QWidget* host)
{
    HostHook* hook = hookFor(host, true);
    PDLRNActivityView* hud = hook->hud.data();
    if (!hud) {
        hud = PDLRNActivityView::initWithView(host);
        // The hook is both delegate and lifetime, so the HUD's delegate() turns null once the hook
        // dies with its host.
        hud->setDelegate(hook, hook);
        hook->hud = hud;
    }
    if (!hud->parentWidget()) {
        hud->setParent(host);
        hud->QWidget::show();
    }
    hud->raise();
    return hud;
}

void showActivityView(QWidget* host) { activityView(host)->show(true); }

void showActivityViewWithLabel(QWidget* host, const QString& label)
{
    showActivityViewWithLabel(host, label, QString());
}

void showActivityViewWithLabel(QWidget* host, const QString& label, const QString& detailLabel)
{
    // The current mode is read as an argument, before prepare() resets it to 0, so the HUD keeps
    // the kind of indicator it had.
    showActivityViewWithMode(host, activityView(host)->mode(), label, detailLabel);
}

namespace {

PDLRNActivityView* prepare(QWidget* host, int mode, const QString& label, const QString& detailLabel, bool dim)
{
    PDLRNActivityView* hud = activityView(host);
    // Has to come before the setters, as it would wipe the texts and the mode.
    hud->setupDefaultValues();
    hud->setLabelText(label);
    hud->setDetailsLabelText(detailLabel);
    hud->setMode(mode);
    hud->dimBackground = dim;
    return hud;
}

} // namespace

void showActivityViewWithMode(QWidget* host, int mode, const QString& label, const QString& detailLabel)
{
    prepare(host, mode, label, detailLabel, false);
    showActivityView(host);
}

void showActivityViewWithMode(QWidget* host, int mode, const QString& label, const QString& detailLabel,
                              std::function<void()> whileExecuting)
{
    prepare(host, mode, label, detailLabel, true)->showWhileExecuting(std::move(whileExecuting), true);
}

void showActivityViewWithMode(QWidget* host, int mode, const QString& label, const QString& detailLabel,
                              std::function<void()> whileExecutingBlock, bool)
{
    prepare(host, mode, label, detailLabel, true)->showAnimated(true, std::move(whileExecutingBlock));
}

void showActivityViewWithLabel(QWidget* host, const QString& label, const QImage& image)
{
    auto* imageView = new QLabel();
    imageView->setPixmap(QPixmap::fromImage(image));
    // The layout takes the indicator's size as it stands, so the label has to get the image's size
    // here.
    imageView->resize(image.size());
    showActivityViewWithLabel(host, label, imageView);
}

void showActivityViewWithLabel(QWidget* host, const QString& label, QWidget* customView)
{
    PDLRNActivityView* hud = activityView(host);
    hud->setupDefaultValues();
    // With the mode back at 0 this only stores the view, and setMode(4) then puts it in as the
    // indicator.
    hud->setCustomView(customView);
    hud->setMode(4);
    hud->setLabelText(label);
    showActivityView(host);
}

void hideActivityView(QWidget* host) { hideActivityViewWithAfterDelay(host, 0); }

void hideActivityViewWithAfterDelay(QWidget* host, double delay) { activityView(host)->hide(true, delay); }

void destroyActivityView(QWidget* host)
{
    if (HostHook* hook = host ? hookFor(host, false) : nullptr)
        hook->destroy();
}

} // namespace RNActivityView
