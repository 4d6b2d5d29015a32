// Modal card with backdrop, shared by the two alerts and the share dialog.
#include "widgets/feedback/alerts/AlertControllerBase.h"

#include "widgets/feedback/alerts/AlertActionBase.h"
#include "widgets/feedback/helpers/FeedbackStyle.h"
#include "widgets/feedback/helpers/LayerEffect.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

using feedback_detail::avenirLight;
using feedback_detail::whiteLevel;

namespace {

constexpr double kTransitionSeconds = 0.3;  // the cross-dissolve
constexpr int kTextInset = 20;              // title and description, each side
constexpr double kGravityFall = 450;        // points fallen during the dismissal

// Draws its picture scaled to fit, centred (the header picture).
class AspectFitImageView : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QPixmap picture = pixmap();
        if (picture.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QSizeF fitted = picture.deviceIndependentSize().scaled(QSizeF(size()), Qt::KeepAspectRatio);
        painter.drawPixmap(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted),
                           picture, QRectF(picture.rect()));
    }
};

} // namespace

AlertCardView::AlertCardView(QWidget* parent)
    : QWidget(parent)
{
}

bool AlertCardView::hasShadow() const { return qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect()); }

void AlertCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen straddles the path, so moving it in by half the border keeps the whole line inside
    // the widget: a 2-point border insets by 1.
    const double inset = borderWidth / 2;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius, cornerRadius);
    if (backgroundColour)
        painter.fillPath(path, *backgroundColour);
    if (borderWidth > 0)
        painter.strokePath(path, QPen(borderColour, borderWidth));
}

// Builds the card hidden and turns missing content into zero heights; present() attaches it to a
// host later. Text fields and buttons are added separately, and each addition lays the card out
// again.
AlertControllerBase::AlertControllerBase(const QString& title, const QString& description, const QImage& image,
                                         double cardWidth, const Look& look)
    : transition_(std::make_unique<feedback_detail::DispatchTimer>())
{
    setFocusPolicy(Qt::StrongFocus);
    hide();

    alertMaskBackground = new QLabel(this);
    alertMaskBackground->setAutoFillBackground(true);
    QPalette backdrop = alertMaskBackground->palette();
    backdrop.setColor(QPalette::Window, look.backdropColour.value_or(QColor(0, 0, 0, 128)));
    alertMaskBackground->setPalette(backdrop);
    alertMaskBackground->installEventFilter(this);

    alertView = new AlertCardView(this);
    headerView = new QWidget(alertView);
    alertImage = new AspectFitImageView(headerView);
    alertTitle = new QLabel(alertView);
    alertTitle->setAlignment(Qt::AlignCenter);
    alertTitle->setFont(avenirLight(20));
    alertTitle->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    alertDescription = new QLabel(alertView);
    alertDescription->setAlignment(Qt::AlignCenter);
    alertDescription->setWordWrap(true);
    alertDescription->setFont(avenirLight(15));
    alertDescription->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 178); background: transparent;"));
    alertActionStackView = new QWidget(alertView);
    textFieldFontSize_ = look.textFieldFontSize;

    // The controller's own set-up, as the card's layout leaves it.
    alertView->cornerRadius = look.cornerRadius;
    if (!image.isNull())
        alertImage->setPixmap(QPixmap::fromImage(image));
    else
        headerViewHeightConstraint = 0;

    alertTitle->setText(title);
    // Without a title the spacings go too, and the card's height is tied to the stack's;
    // addActionToStack updates that height as buttons arrive.
    if (title.isEmpty()) {
        alertTitleHeightConstraint = 0;
        alertViewHeightConstraint = ALERT_STACK_VIEW_HEIGHT;
        paddingTop = 0;
        paddingBottom = 0;
        descriptionPaddingTop = 0;
        stackPaddingTop = 0;
    }
    alertDescription->setText(description);
    // A set height, even zero, stops cardHeight and relayout from measuring the label.
    if (description.isEmpty())
        alertDescriptionHeightConstraint = 0;

    alertViewWidthConstraint = cardWidth;
    if (look.darkCardClipping) {
        alertView->backgroundColour = whiteLevel(0.08, 1.0);
        alertView->clipsToBounds = true;
    } else {
        // The layout's own card colour for the alerts that do not set one.
        alertView->backgroundColour = whiteLevel(0.13, 1.0);
    }
}

AlertControllerBase::~AlertControllerBase()
{
    if (host_)
        host_->removeEventFilter(this);
}

// Creates a centred field as the next row of the stack view, which owns it. One field is enough to
// make the stack vertical, so a field with two buttons takes three rows instead of one.
QLineEdit* AlertControllerBase::addTextField(const std::function<void(QLineEdit*)>& configuration)
{
    auto* field = new QLineEdit(alertActionStackView);
    field->setFont(avenirLight(textFieldFontSize_));
    field->setAlignment(Qt::AlignCenter);
    field->setFrame(false);
    // A box a little lighter than the card with a faint edge, so an empty
    // field shows where typing goes.
    field->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: rgba(255,255,255,0.08);"
                                        " border: 1px solid rgba(255,255,255,0.35); border-radius: 8px;"
                                        " margin: 18px 24px; }"));
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, whiteLevel(1.0, 0.35));
    field->setPalette(palette);
    connect(field, &QLineEdit::returnPressed, this, [this, field] { textFieldShouldReturn(field); });
    // Runs after the default styling, so the caller's settings replace it.
    if (configuration)
        configuration(field);
    field->show();
    arranged_.append(field);
    alertStackViewHeightConstraint = ALERT_STACK_VIEW_HEIGHT * arranged_.size();
    axis_ = StackAxis::vertical;
    textFields.append(field);
    relayout();
    return field;
}

// Adds the button as the next stack item and reworks the stack. Up to two buttons without text
// fields share one row; a third turns them all into a column three rows high.
void AlertControllerBase::addActionToStack(AlertActionBase* action)
{
    // Hands ownership to the stack view. setParent also hides the button, hence the show() that
    // follows.
    action->setParent(alertActionStackView);
    action->show();
    arranged_.append(action);
    const int count = int(arranged_.size());
    if (count <= 2 && textFields.isEmpty()) {
        alertStackViewHeightConstraint = ALERT_STACK_VIEW_HEIGHT;
        axis_ = StackAxis::horizontal;
    } else {
        alertStackViewHeightConstraint = ALERT_STACK_VIEW_HEIGHT * count;
        axis_ = StackAxis::vertical;
    }
    connect(action, &QAbstractButton::clicked, this, [this, action] { dismissAlertController(action); });
    if (alertTitle->text().isEmpty()) {
        alertTitleHeightConstraint = 0;
        alertViewHeightConstraint = alertStackViewHeightConstraint;
    }
    relayout();
}

// The optional fall and the fade start together and share the same 0.3 seconds: the fall moves the
// card while the fade covers the whole layer.
void AlertControllerBase::dismissAlertController(AlertActionBase*)
{
    animateDismissWithGravity();
    dismiss(true);
}

void AlertControllerBase::dismissAlertControllerFromBackgroundTap()
{
    if (!dismissWithBackgroudTouch)
        return;
    animateDismissWithGravity();
    dismiss(true);
}

// Drives fallOffset_ and lays the card out on each step, so the fall adds to the card's position
// rather than replacing it. With InQuad the card has dropped a quarter of 450, 112.5 points,
// halfway through.
void AlertControllerBase::animateDismissWithGravity()
{
    if (!gravityDismissAnimation)
        return;
    delete animator;
    // The card falls with growing speed for as long as the cross-dissolve runs.
    animator = new QVariantAnimation(this);
    animator->setStartValue(0.0);
    animator->setEndValue(kGravityFall);
    animator->setDuration(int(kTransitionSeconds * 1000));
    animator->setEasingCurve(QEasingCurve::InQuad);
    connect(animator, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        fallOffset_ = value.toDouble();
        relayout();
    });
    animator->start();
}

// The effect also serves as the flag that hasShadow() looks for. The card owns it, and setting it
// replaces any earlier effect.
void AlertControllerBase::setShadowAlertView()
{
    auto* shadow = new QGraphicsDropShadowEffect(alertView);
    shadow->setOffset(0, 0);
    shadow->setBlurRadius(16); // a shadow radius of 8 points
    shadow->setColor(QColor(0, 0, 0, qRound(0.3 * 255)));
    alertView->setGraphicsEffect(shadow);
    alertView->clipsToBounds = false;
}

// Moves the card up by as much as the keyboard covers: a bottom edge at 500 and a keyboard top at
// 420 lift it 80 points. The frame must be in this widget's coordinates, because it is compared
// with cardFrame_. Without a frame only the shown flag is set.
void AlertControllerBase::keyboardWillShow(const std::optional<QRectF>& keyboardEndFrame)
{
    keyboardHasBeenShown = true;
    if (!keyboardEndFrame)
        return;
    // Saved only once, so a second notice while the keyboard is up does not record the already
    // lifted position.
    if (!tempFrameOrigin)
        tempFrameOrigin = cardFrame_.topLeft();
    const double overlap = std::max(0.0, cardFrame_.bottom() - keyboardEndFrame->top());
    cardYOverride_ = cardFrame_.y() - overlap;
    relayout();
}

// Puts the card back at the saved vertical position; does nothing unless a show came first.
void AlertControllerBase::keyboardWillHide()
{
    if (!keyboardHasBeenShown)
        return;
    if (tempFrameOrigin) {
        cardYOverride_ = tempFrameOrigin->y();
        tempFrameOrigin.reset();
        relayout();
    }
    keyboardHasBeenShown = false;
}

bool AlertControllerBase::textFieldShouldReturn(QLineEdit* textField)
{
    textField->clearFocus();
    return true;
}

// Makes the alert a child of the host, sized to cover it. Calls are ignored without a host, while
// already presented or once dismissal has begun, so a controller can be shown only once.
void AlertControllerBase::present(QWidget* host, bool animated)
{
    if (presented_ || dismissing_ || !host)
        return;
    host_ = host;
    setParent(host);
    host->installEventFilter(this);
    setGeometry(host->rect());
    presented_ = true;
    relayout();
    // Goes above the host's other children; show() is needed because setParent leaves the widget
    // hidden.
    raise();
    show();
    // Typing goes to the first text field, as the alert opens.
    if (!textFields.isEmpty())
        textFields.first()->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
    if (!animated)
        return;
    setOpacity(0.0);
    delete fade_;
    fade_ = new QVariantAnimation(this);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    fade_->setDuration(int(kTransitionSeconds * 1000));
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setOpacity(v.toDouble()); });
    fade_->start();
    // Ends the fade by time and sets exactly 1, whatever value the last animation step delivered.
    transition_->start(kTransitionSeconds, [this] {
        if (fade_)
            fade_->stop();
        setOpacity(1.0);
    });
}

// Starts the dismissal once: clearing presented_ makes repeated calls return at once and stops
// host resizes from being followed, while dismissing_ blocks a new present().
void AlertControllerBase::dismiss(bool animated)
{
    if (!presented_)
        return;
    presented_ = false;
    dismissing_ = true;
    if (!animated) {
        finishDismissal();
        return;
    }
    // Starting from the current opacity avoids a jump when the alert is dismissed while still
    // fading in, for example at 0.4.
    const double from = feedback_detail::LayerEffect::of(this)->opacity();
    delete fade_;
    fade_ = new QVariantAnimation(this);
    fade_->setStartValue(from);
    fade_->setEndValue(0.0);
    fade_->setDuration(int(kTransitionSeconds * 1000));
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setOpacity(v.toDouble()); });
    fade_->start();
    transition_->start(kTransitionSeconds, [this] { finishDismissal(); });
}

// Common end of both kinds of dismissal: stops whatever is still running, hides the alert and
// detaches it from the host. The object is deleted afterwards, so pointers to it, its buttons or
// its fields must not be kept.
void AlertControllerBase::finishDismissal()
{
    transition_->cancel();
    if (fade_)
        fade_->stop();
    if (animator)
        animator->stop();
    hide();
    if (host_)
        host_->removeEventFilter(this);
    // Deferred because this may run inside the callback of transition_, which this object owns;
    // deleting now would destroy the timer during its own call.
    deleteLater();
}

void AlertControllerBase::setOpacity(double opacity)
{
    feedback_detail::LayerEffect::of(this)->setOpacity(opacity);
}

// Adds up spacings and rows, measuring the description at the card's width less 20 on each side: a
// 270-wide card wraps text at 230. relayout measures the same way, and the two must agree or the
// rows no longer fit.
double AlertControllerBase::cardHeight() const
{
    double description = 0;
    if (alertDescriptionHeightConstraint) {
        description = *alertDescriptionHeightConstraint;
    } else {
        const int textWidth = int(alertViewWidthConstraint) - 2 * kTextInset;
        description = alertDescription->heightForWidth(qMax(1, textWidth));
        if (description < 0)
            description = alertDescription->sizeHint().height();
    }
    const double content = paddingTop + headerViewHeightConstraint + alertTitleHeightConstraint
        + descriptionPaddingTop + description + stackPaddingTop + alertStackViewHeightConstraint + paddingBottom;
    // A card whose height follows its stack (an alert without a title) still
    // makes room for the header picture and description above the stack;
    // without them it is exactly as tall as the stack.
    return alertViewHeightConstraint ? std::max(*alertViewHeightConstraint, content) : content;
}

// The one place that positions the card and its contents; callers change the stored heights,
// offsets or items and then call it.
void AlertControllerBase::relayout()
{
    alertMaskBackground->setGeometry(rect());

    const double cardWidth = alertViewWidthConstraint;
    const double height = cardHeight();
    const double x = (width() - cardWidth) / 2.0;
    // Centred unless the keyboard code has set a position, with the fall added on top: a 300-high
    // card in an 800-high layer sits at 250.
    const double y = cardYOverride_.value_or((this->height() - height) / 2.0) + fallOffset_;
    cardFrame_ = QRectF(x, y, cardWidth, height);
    alertView->setGeometry(cardFrame_.toRect());

    double description = alertDescriptionHeightConstraint.value_or(-1);
    if (description < 0) {
        description = alertDescription->heightForWidth(qMax(1, int(cardWidth) - 2 * kTextInset));
        if (description < 0)
            description = alertDescription->sizeHint().height();
    }

    // The stack sits on the card's bottom spacing; the rows above it run from
    // the top spacing down, or, when the card is shorter than its rows, up
    // from the stack so the buttons always show.
    const double stackTop = height - paddingBottom - alertStackViewHeightConstraint;
    const double above = paddingTop + headerViewHeightConstraint + alertTitleHeightConstraint + descriptionPaddingTop
        + description + stackPaddingTop;
    // Both branches give paddingTop when the rows fit exactly. With stackTop 100, above 130 and
    // paddingTop 10, the rows start at -20 and end at the stack.
    double top = above <= stackTop ? paddingTop : stackTop - above + paddingTop;
    headerView->setGeometry(QRectF(0, top, cardWidth, headerViewHeightConstraint).toRect());
    alertImage->setGeometry(headerView->rect());
    top += headerViewHeightConstraint;
    alertTitle->setGeometry(QRectF(kTextInset, top, cardWidth - 2 * kTextInset, alertTitleHeightConstraint).toRect());
    top += alertTitleHeightConstraint + descriptionPaddingTop;
    alertDescription->setGeometry(QRectF(kTextInset, top, cardWidth - 2 * kTextInset, description).toRect());
    alertActionStackView->setGeometry(QRectF(0, stackTop, cardWidth, alertStackViewHeightConstraint).toRect());

    // With no items the loop does not run, so nothing is divided by zero. Side by side, two
    // buttons on a 300-wide card get 150 each; in a column the items share the stack's height
    // equally.
    const int count = int(arranged_.size());
    for (int i = 0; i < count; ++i) {
        QRectF item;
        if (axis_ == StackAxis::horizontal) {
            const double itemWidth = cardWidth / count;
            item = QRectF(i * itemWidth, 0, itemWidth, alertStackViewHeightConstraint);
        } else {
            const double row = alertStackViewHeightConstraint / count;
            item = QRectF(0, i * row, cardWidth, row);
        }
        arranged_[i]->setGeometry(item.toRect());
    }
    if (!alertView->clipsToBounds && alertView->graphicsEffect() == nullptr)
        alertView->update();
}

void AlertControllerBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void AlertControllerBase::mousePressEvent(QMouseEvent* event)
{
    // The modal layer keeps clicks from reaching the screen beneath.
    event->accept();
}

// Watches the host, to keep covering it after a resize, and the backdrop, to dismiss on a tap.
// Host events are passed on, while presses and releases on the backdrop are consumed.
bool AlertControllerBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && event->type() == QEvent::Resize && presented_) {
        setGeometry(host_->rect());
    } else if (watched == alertMaskBackground) {
        if (event->type() == QEvent::MouseButtonPress) {
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Dismissal waits for the left button's release inside the backdrop, so dragging off
            // before letting go cancels the tap.
            if (mouse->button() == Qt::LeftButton && alertMaskBackground->rect().contains(mouse->position().toPoint()))
                dismissAlertControllerFromBackgroundTap();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
