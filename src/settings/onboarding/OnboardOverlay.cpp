/*
 * Places a page indicator and two buttons above other content and passes on the mouse input that
 * they do not take. childEvent installs the overlay as event filter on its child widgets;
 * eventFilter catches input that lands on a faded-out control, and the overlay's own mouse and
 * wheel handlers catch what reaches the overlay itself. Both routes end in forward, which sends a
 * copy to the widget given to setUnderlay. The button colour is shared state: setStyle and
 * setButtonTitles both write it, and the later call wins.
 */
#include "settings/onboarding/OnboardOverlay.h"

#include "settings/onboarding/OnboardPageControl.h"
#include "settings/onboarding/OnboardPaging.h"
#include "platform/ui/LocalizedString.h"
#include "widgets/feedback/helpers/ButtonHelpers.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

OnboardOverlay::OnboardOverlay(QWidget* parent) : QWidget(parent)
{
    pageControl = new OnboardPageControl(this);
    pageControl->setObjectName(QStringLiteral("pageControl"));
    pageControl->setCurrentPage(0);
    pageControl->setPageIndicatorTintColor(Qt::lightGray);

    continueButton = new QPushButton(platform::ui::localizedString(QStringLiteral("CONTINUE")), this);
    continueButton->setObjectName(QStringLiteral("continueButton"));
    continueButton->setCursor(Qt::PointingHandCursor);
    ButtonHelpers::setBorderColor(continueButton, QColor::fromRgbF(1, 1, 1, 0.4f));
    ButtonHelpers::setBorderWidth(continueButton, 1);
    ButtonHelpers::setCornerRadius(continueButton, 20);

    skipButton = new QPushButton(QStringLiteral("SKIP"), this);
    skipButton->setObjectName(QStringLiteral("skipButton"));
    skipButton->setCursor(Qt::PointingHandCursor);

    applyButtonLook();
}

void OnboardOverlay::applyButtonLook()
{
    // The name has the form #AARRGGBB, which keeps the alpha: opaque white becomes #ffffffff.
    const QString colour = titleColour_.name(QColor::HexArgb);
    continueButton->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1;"
                                                 " text-align: center; }")
                                      .arg(colour));
    skipButton->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1;"
                                             " text-align: right; }")
                                  .arg(colour));
}

void OnboardOverlay::setStyle(OnboardStyle style)
{
    titleColour_ = onboardForeground(style);
    applyButtonLook();
    pageControl->setCurrentPageIndicatorTintColor(onboardForeground(style));
}

// Changes the buttons only; the page indicator keeps the colour that setStyle gave it.
void OnboardOverlay::setButtonTitles(const QColor& colour, const QFont& font)
{
    titleColour_ = colour;
    continueButton->setFont(font);
    skipButton->setFont(font);
    applyButtonLook();
}

void OnboardOverlay::setNumberOfPages(int count) { pageControl->setNumberOfPages(count); }
void OnboardOverlay::setCurrentPage(int page) { pageControl->setCurrentPage(page); }

// The underlay must not be the overlay or a widget inside it: a forwarded event could come back to
// the overlay's handlers and be forwarded again without end.
void OnboardOverlay::setUnderlay(QWidget* underlay) { underlay_ = underlay; }

void OnboardOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The frames are worked out afresh from the size each time, so geometry set on these three
    // controls elsewhere lasts only until the next resize.
    const OnboardPaging::OverlayFrames frames = OnboardPaging::overlayFrames(size());
    pageControl->setGeometry(frames.pageControl);
    continueButton->setGeometry(frames.continueButton);
    skipButton->setGeometry(frames.skipButton);
}

// isHidden looks at the child's own state, not at whether the overlay is on screen, so the answer
// is the same before the overlay is shown. An opacity effect counts only while enabled: at 0.0 the
// child lets input through, at 0.01 it takes it.
bool OnboardOverlay::takesInput(const QWidget* child)
{
    if (child->isHidden() || !child->isEnabled())
        return false;
    if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(child->graphicsEffect()); fade && fade->isEnabled())
        return fade->opacity() > 0.0;
    return true;
}

bool OnboardOverlay::hitTest(const QPoint& point) const
{
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (takesInput(child) && child->geometry().contains(point))
            return true;
    return false;
}

void OnboardOverlay::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    // The child may still be under construction when this event arrives, so it is handled as a
    // plain QObject.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
}

// Mouse input that reaches a control which does not take it (a transparent
// one; Qt already skips hidden ones and hands those of disabled ones to the
// overlay) goes below.
bool OnboardOverlay::eventFilter(QObject* watched, QEvent* event)
{
    auto* child = qobject_cast<QWidget*>(watched);
    if (child && child->parentWidget() == this && !takesInput(child)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            // True ends the event here, so the control does not see it; with no underlay the
            // result is false and the control receives it.
            return forward(event, child);
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool OnboardOverlay::forward(QEvent* event, QWidget* from)
{
    QWidget* target = underlay_;
    if (!target)
        return false;
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPointF local = target->mapFromGlobal(wheel->globalPosition());
        QWheelEvent copy(local, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                         wheel->modifiers(), wheel->phase(), wheel->inverted(), Qt::MouseEventNotSynthesized,
                         wheel->pointingDevice());
        QCoreApplication::sendEvent(target, &copy);
        event->accept();
        return true;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Positions go through global coordinates because the two widgets may have different origins.
    // A click at (5, 5) in a button at (20, 600) becomes (25, 605) in an underlay that shares the
    // overlay's origin.
    const QPointF global = from->mapToGlobal(mouse->position());
    const QPointF local = target->mapFromGlobal(global);
    QMouseEvent copy(mouse->type(), local, global, mouse->button(), mouse->buttons(), mouse->modifiers(),
                     mouse->pointingDevice());
    QCoreApplication::sendEvent(target, &copy);
    // Accepting the original stops Qt from offering it to the overlay's parent as well.
    event->accept();
    return true;
}

// This handler and the four after it follow one pattern: the base class runs only when there is no
// underlay. It ignores the press, and Qt then offers it to the parent widget.
void OnboardOverlay::mousePressEvent(QMouseEvent* event)
{
    if (!forward(event, this))
        QWidget::mousePressEvent(event);
}

void OnboardOverlay::mouseMoveEvent(QMouseEvent* event)
{
    if (!forward(event, this))
        QWidget::mouseMoveEvent(event);
}

void OnboardOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    if (!forward(event, this))
        QWidget::mouseReleaseEvent(event);
}

void OnboardOverlay::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!forward(event, this))
        QWidget::mouseDoubleClickEvent(event);
}

void OnboardOverlay::wheelEvent(QWheelEvent* event)
{
    if (!forward(event, this))
        QWidget::wheelEvent(event);
}
