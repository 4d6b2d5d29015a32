#include "platform/ui/Presenter.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace platform::ui {

namespace {

constexpr QSize kFormSheetDefault(540, 620);
constexpr QSize kPopoverDefault(320, 320);
constexpr int kPageSheetWidth = 704;
constexpr int kPageSheetInset = 20;
const QColor kDimColour(0, 0, 0, 102);

class PresentationHost;

struct Presentation {
    QPointer<QWidget> screen;
    QPointer<QWidget> presenter;
    QPointer<QWidget> context;  // the presented screen or window it was presented from
    QPointer<QWidget> window;
    QPointer<PresentationHost> host;
    QPointer<QWidget> previousFocus;
    PresentationOptions options;
    bool dismissing = false;
};

// Presentations in the order they were made; later ones lie above earlier
// ones of the same window.
std::vector<std::shared_ptr<Presentation>>& registry()
{
    static std::vector<std::shared_ptr<Presentation>> r;
    return r;
}

void prune()
{
    auto& r = registry();
    r.erase(std::remove_if(r.begin(), r.end(),
                           [](const auto& p) { return !p->screen || !p->host || !p->window; }),
            r.end());
}

std::shared_ptr<Presentation> find(const QWidget* screen)
{
    prune();
    for (const auto& p : registry()) {
        if (p->screen == screen)
            return p;
    }
    return nullptr;
}

std::shared_ptr<Presentation> findLive(const QWidget* screen)
{
    auto p = find(screen);
    return p && !p->dismissing ? p : nullptr;
}

// The presented screen `widget` lies in, or its window.
QWidget* contextOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (findLive(w))
            return w;
    }
    return widget ? widget->window() : nullptr;
}

QRect anchorInWindow(const Presentation& p)
{
    if (!p.options.sourceWidget)
        return p.options.sourceRect;
    QWidget* source = p.options.sourceWidget;
    const QRect local = p.options.sourceRect.isEmpty() ? source->rect() : p.options.sourceRect;
    return QRect(source->mapTo(p.window.data(), local.topLeft()), local.size());
}

void runOnMain(std::function<void()> completion)
{
    if (completion)
        Dispatch::main(std::move(completion));
}

// The window's menu bar, when it is a main window with one.
QWidget* menuBarOf(QWidget* window)
{
    auto* main = qobject_cast<QMainWindow*>(window);
    return main ? main->menuWidget() : nullptr;
}

// Presented screens and their dim cover the window below its menu bar, so
// the menus stay in sight and take the mouse while a screen is up.
QRect areaBelowMenuBar(QWidget* window)
{
    QRect area = window->rect();
    QWidget* bar = menuBarOf(window);
    if (bar && bar->isVisibleTo(window))
        area.setTop(std::clamp(bar->geometry().bottom() + 1, 0, area.bottom()));
    return area;
}

class PresentationHost : public QWidget {
public:
    PresentationHost(QWidget* window, std::weak_ptr<Presentation> presentation)
        : QWidget(window), presentation_(std::move(presentation))
    {
        setFocusPolicy(Qt::StrongFocus);
        setObjectName(QStringLiteral("vlPresentationHost"));
        // A style sheet with a bare background rule on the window would paint
        // the host opaque; only the dim below is the host's own. The host
        // carries no style sheet of its own for that: one would cut every
        // presented screen's children off their screen's palette (widgets
        // under a style sheet take the application palette, not their
        // parent's), so dark screens would show dark text and light pages.
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(areaBelowMenuBar(window));
        window->installEventFilter(this);
        if (QWidget* bar = menuBarOf(window))
            bar->installEventFilter(this);
    }

    void relayout()
    {
        auto p = presentation_.lock();
        if (!p || !p->screen || !p->window)
            return;
        setGeometry(areaBelowMenuBar(p->window));
        p->screen->setGeometry(presentationGeometry(p->options.style, p->options.preferredContentSize,
                                                    rect(), anchorInWindow(*p).translated(-pos())));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The menu bar shown, hidden or resized while the window is up (a
        // window closing hides its children too, and its screens are left as
        // they are then).
        const bool menuBarMoved = watched != parentWidget() && parentWidget()->isVisible()
                                  && !event->spontaneous()
                                  && (event->type() == QEvent::Resize || event->type() == QEvent::Show
                                      || event->type() == QEvent::Hide);
        if ((watched == parentWidget() && event->type() == QEvent::Resize) || menuBarMoved)
            relayout();
        // Escape that no widget took reaches the window itself: with the
        // focus nowhere (a screen's video took it and went) or left below
        // the screens, it is still the way out of the screen on top.
        if (watched == parentWidget() && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            auto p = presentation_.lock();
            if (p && p->screen && isVisible() && Presenter::topmostPresented(parentWidget()) == p->screen) {
                keyPressEvent(static_cast<QKeyEvent*>(event));
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        auto p = presentation_.lock();
        if (!p)
            return;
        QPainter painter(this);
        switch (p->options.style) {
        case PresentationStyle::formSheet:
        case PresentationStyle::pageSheet:
            painter.fillRect(rect(), kDimColour);
            break;
        case PresentationStyle::fullScreen:
            painter.fillRect(rect(), Qt::black);
            break;
        case PresentationStyle::popover:
        case PresentationStyle::overFullScreen:
            break;
        }
    }

    // The host swallows the mouse so the window below stays untouched; a click
    // beside a popover dismisses it when the screen allows.
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        auto p = presentation_.lock();
        if (p && p->screen && p->options.style == PresentationStyle::popover && p->options.userDismissible
            && !p->screen->geometry().contains(event->position().toPoint()))
            Presenter::dismiss(p->screen, true);
    }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }

    // Tab and Backtab cycle through the presented screen only, never into the
    // window below.
    bool focusNextPrevChild(bool next) override
    {
        QWidget* start = QApplication::focusWidget();
        if (!start || !isAncestorOf(start))
            start = this;
        for (QWidget* w = next ? start->nextInFocusChain() : start->previousInFocusChain(); w && w != start;
             w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
            if (w != this && isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled()
                && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
        return true;
    }

    // Keys the screen leaves unhandled end here rather than in the window below.
    // Escape dismisses every screen that allows it, whatever its style (a
    // screen covering the whole window would otherwise leave no way out), and
    // takes the own way out of a screen that does not.
    void keyPressEvent(QKeyEvent* event) override
    {
        event->accept();
        auto p = presentation_.lock();
        if (!p || !p->screen || event->key() != Qt::Key_Escape)
            return;
        if (p->options.userDismissible)
            Presenter::dismiss(p->screen, true);
        else if (const std::function<void()> action = p->options.escapeAction)
            action();
    }

private:
    std::weak_ptr<Presentation> presentation_;
};

PresentationRecorder* g_recorder = nullptr;

} // namespace

const char* presentationStyleName(PresentationStyle style)
{
    switch (style) {
    case PresentationStyle::formSheet: return "formSheet";
    case PresentationStyle::pageSheet: return "pageSheet";
    case PresentationStyle::popover: return "popover";
    case PresentationStyle::fullScreen: return "fullScreen";
    case PresentationStyle::overFullScreen: return "overFullScreen";
    }
    return "formSheet";
}

QRect presentationGeometry(PresentationStyle style, const QSize& preferredContentSize,
                           const QRect& container, const QRect& anchor)
{
    auto bounded = [&](QSize size) {
        return QSize(std::clamp(size.width(), 0, container.width()),
                     std::clamp(size.height(), 0, container.height()));
    };
    auto centred = [&](QSize size) {
        return QRect(container.x() + (container.width() - size.width()) / 2,
                     container.y() + (container.height() - size.height()) / 2, size.width(),
                     size.height());
    };

    switch (style) {
    case PresentationStyle::formSheet:
        return centred(bounded(preferredContentSize.isEmpty() ? kFormSheetDefault : preferredContentSize));
    case PresentationStyle::pageSheet: {
        const int width = preferredContentSize.width() > 0 ? preferredContentSize.width() : kPageSheetWidth;
        const int height = container.height() > 2 * kPageSheetInset
                               ? container.height() - 2 * kPageSheetInset
                               : container.height();
        return centred(bounded(QSize(width, height)));
    }
    case PresentationStyle::popover: {
        QSize size = bounded(preferredContentSize.isEmpty() ? kPopoverDefault : preferredContentSize);
        if (anchor.isEmpty())
            return centred(size);
        const int anchorBottom = anchor.y() + anchor.height();
        const int containerBottom = container.y() + container.height();
        const int below = std::max(0, containerBottom - anchorBottom);
        const int above = std::max(0, anchor.y() - container.y());
        int y = 0;
        if (size.height() <= below || below >= above) {
            size.setHeight(std::min(size.height(), below));
            y = anchorBottom;
        } else {
            size.setHeight(std::min(size.height(), above));
            y = anchor.y() - size.height();
        }
        const int x = std::clamp(anchor.x() + anchor.width() / 2 - size.width() / 2, container.x(),
                                 container.x() + container.width() - size.width());
        return QRect(QPoint(x, y), size);
    }
    case PresentationStyle::fullScreen:
    case PresentationStyle::overFullScreen:
        return container;
    }
    return container;
}

void Presenter::present(QWidget* screen, QWidget* presenter, const PresentationOptions& options,
                        std::function<void()> completion)
{
    if (!screen || !presenter) {
        platformLog(QStringLiteral("Presenter: nothing to present, or nothing to present over"));
        return;
    }
    if (find(screen)) {
        platformLog(QStringLiteral("Presenter: %1 is already presented")
                        .arg(QString::fromLatin1(screen->metaObject()->className())));
        return;
    }

    auto p = std::make_shared<Presentation>();
    p->screen = screen;
    p->presenter = presenter;
    p->context = contextOf(presenter);
    p->window = presenter->window();
    p->options = options;
    p->previousFocus = p->window->focusWidget();

    auto* host = new PresentationHost(p->window, p);
    p->host = host;
    registry().push_back(p);

    screen->setParent(host);
    if (options.style != PresentationStyle::overFullScreen)
        screen->setAutoFillBackground(true);
    QObject::connect(screen, &QObject::destroyed, host, [host] {
        host->hide();
        host->deleteLater();
    });
    host->relayout();
    screen->show();
    host->raise();
    const bool show = !g_recorder || g_recorder->showScreens();
    host->setVisible(show);
    // A screen that chose where typing goes as it appeared (its text view,
    // say) keeps that choice; otherwise the screen itself takes the focus.
    QWidget* focusTarget = screen->focusWidget();
    if (!focusTarget || (focusTarget != screen && !screen->isAncestorOf(focusTarget)))
        focusTarget = screen;
    focusTarget->setFocus(Qt::OtherFocusReason);

    if (g_recorder) {
        g_recorder->presentations.append({options.style, options.preferredContentSize,
                                          QString::fromLatin1(screen->metaObject()->className()),
                                          options.animated, screen, presenter});
    }
    runOnMain(std::move(completion));
}

void Presenter::dismiss(QWidget* widget, bool animated, std::function<void()> completion)
{
    prune();
    std::shared_ptr<Presentation> target = findLive(widget);
    if (!target && widget) {
        QWidget* context = contextOf(widget);
        for (const auto& p : registry()) {
            if (!p->dismissing && p->context == context) {
                target = p;
                break;
            }
        }
    }
    if (!target) {
        runOnMain(std::move(completion));
        return;
    }

    // The target and everything presented above it over the same window, topmost first.
    std::vector<std::shared_ptr<Presentation>> going;
    bool above = false;
    for (const auto& p : registry()) {
        if (p == target)
            above = true;
        if (above && p->window == target->window && !p->dismissing)
            going.insert(going.begin(), p);
    }
    for (const auto& p : going) {
        p->dismissing = true;
        QObject::disconnect(p->screen, &QObject::destroyed, p->host, nullptr);
    }

    for (const auto& p : going) {
        if (g_recorder) {
            g_recorder->dismissals.append(
                {QString::fromLatin1(p->screen->metaObject()->className()), animated});
        }
        p->screen->hide();
        if (!p->screen)
            continue;  // deleted by its own hide handling
        if (p->options.deleteOnDismiss) {
            p->screen->deleteLater();
        } else {
            p->screen->setParent(nullptr);
        }
        if (p->host) {
            p->host->hide();
            p->host->deleteLater();
        }
    }
    if (target->previousFocus)
        target->previousFocus->setFocus(Qt::OtherFocusReason);

    auto& r = registry();
    r.erase(std::remove_if(r.begin(), r.end(),
                           [&](const auto& p) { return std::find(going.begin(), going.end(), p) != going.end(); }),
            r.end());
    runOnMain(std::move(completion));
}

QWidget* Presenter::presentedScreen(QWidget* widget)
{
    if (!widget)
        return nullptr;
    prune();
    QWidget* context = contextOf(widget);
    for (const auto& p : registry()) {
        if (!p->dismissing && p->context == context)
            return p->screen;
    }
    return nullptr;
}

QWidget* Presenter::presentingScreen(QWidget* screen)
{
    auto p = findLive(screen);
    return p ? p->presenter.data() : nullptr;
}

QWidget* Presenter::topmostPresented(QWidget* widget)
{
    if (!widget)
        return nullptr;
    prune();
    QWidget* window = widget->window();
    for (auto it = registry().rbegin(); it != registry().rend(); ++it) {
        if (!(*it)->dismissing && (*it)->window == window)
            return (*it)->screen;
    }
    return nullptr;
}

bool Presenter::isPresented(const QWidget* screen)
{
    return findLive(screen) != nullptr;
}

bool Presenter::isBeingDismissed(const QWidget* screen)
{
    auto p = find(screen);
    return p && p->dismissing;
}

PresentationStyle Presenter::style(const QWidget* screen)
{
    auto p = find(screen);
    return p ? p->options.style : PresentationStyle::formSheet;
}

QSize Presenter::preferredContentSize(const QWidget* screen)
{
    auto p = find(screen);
    return p ? p->options.preferredContentSize : QSize();
}

void Presenter::setPreferredContentSize(QWidget* screen, const QSize& size)
{
    if (auto p = findLive(screen)) {
        p->options.preferredContentSize = size;
        p->host->relayout();
    }
}

void Presenter::setUserDismissible(QWidget* screen, bool dismissible)
{
    if (auto p = findLive(screen))
        p->options.userDismissible = dismissible;
}

PresentationRecorder::PresentationRecorder(bool showScreens)
    : showScreens_(showScreens), previous_(g_recorder)
{
    g_recorder = this;
}

PresentationRecorder::~PresentationRecorder()
{
    g_recorder = previous_;
}

PresentationRecorder* PresentationRecorder::active()
{
    return g_recorder;
}

} // namespace platform::ui
