// Two-ring activity indicator with an optional centred label.
#include "widgets/feedback/helpers/Spinner.h"

#include "common/ColorWithHexString.h"
#include "platform/ui/FontSubstitution.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Draws two arcs turning in opposite directions around an optional label. Each paint of the
// spinner runs a building pass that copies the public look properties into two child ring widgets
// and the label, then starts whichever rotation is missing. The rotations are endless animations
// kept by key; they set the angle on a ring, which repaints itself. Since the pass runs inside
// painting, it changes a child only where something differs.
QColor platformGray() { return QColor::fromRgbF(0.5f, 0.5f, 0.5f); }

// The rectangle of `size` centred on `centre`, in whole points.
QRect centred(const QSizeF& size, const QPointF& centre)
{
    // The rounding to whole points happens after centring, so an odd difference in size can shift
    // the box by half a point.
    QRectF box(QPointF(0, 0), size);
    box.moveCenter(centre);
    return box.toRect();
}

} // namespace

// ---- SpinnerRing -----------------------------------------------------------

SpinnerRing::SpinnerRing(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SpinnerRing::configure(double width, double end, const QColor& fill, const QColor& stroke)
{
    // Unchanged values leave the ring alone: a repaint here would repaint the
    // spinner below it, which configures the ring again.
    if (width == lineWidth && end == endStroke && fill == fillColor && stroke == strokeColor)
        return;
    lineWidth = width;
    endStroke = end;
    fillColor = fill;
    strokeColor = stroke;
    update();
}

void SpinnerRing::setRotation(double radians)
{
    rotation_ = radians;
    update();
}

void SpinnerRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the pen lies outside the oval's line, so a width of 5 in a 60 point ring leaves an oval
    // of 55.
    const double inset = std::max(0.0, lineWidth / 2);
    const QRectF oval = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (oval.width() <= 0 || oval.height() <= 0)
        return;
    // Moves the origin to the centre, turns, and moves it back, so the ring spins in place instead
    // of around its top left corner.
    painter.translate(QRectF(rect()).center());
    painter.rotate(rotation_ * 180.0 / M_PI);
    painter.translate(-QRectF(rect()).center());
    if (fillColor.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fillColor);
        painter.drawEllipse(oval);
    }
    const double end = std::clamp(endStroke, 0.0, 1.0);
    if (end <= 0 || lineWidth <= 0 || strokeColor.alpha() == 0)
        return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(strokeColor, lineWidth, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles anticlockwise from three o'clock in 1/16 degree; the
    // path runs clockwise on screen, so its span is negative.
    if (end >= 1.0)
        painter.drawEllipse(oval);
    else
        painter.drawArc(oval, 0, -int(std::lround(end * 360 * 16)));
}

// ---- Spinner ---------------------------------------------------------------

Spinner::Spinner(QWidget* parent)
    : Spinner(QRect(), parent)
{
}

// A null frame, as the delegating constructor passes, leaves the geometry to the caller. Parenting
// the outer ring first stacks the inner one above it.
Spinner::Spinner(const QRect& frame, QWidget* parent)
    : QWidget(parent)
    , innerColor(colorWithHexString(QStringLiteral("00e78b")))
    , outerColor(colorWithHexString(QStringLiteral("760ff3")))
    , innerStrokeColor(platformGray())
    , innerView(new SpinnerRing)
    , outerView(new SpinnerRing)
{
    // The rings join the spinner when it first draws, the outer one first.
    outerView->setParent(this);
    outerView->hide();
    innerView->setParent(this);
    innerView->hide();
    setAttribute(Qt::WA_TranslucentBackground);
    if (!frame.isNull())
        setGeometry(frame);
}

void Spinner::addTurn(const QString& key, double from, double to, double seconds, SpinnerRing* ring)
{
    // One turn per key: an earlier one is deleted before its successor starts, and deleting the
    // null of an unknown key does nothing.
    delete animations_.take(key);
    // A pure visual that repeats for as long as the spinner lives.
    auto* turn = new QVariantAnimation(this);
    turn->setStartValue(from);
    turn->setEndValue(to);
    // Seconds become whole milliseconds, 1.6 giving 1600, with 1 as the floor for zero or negative
    // durations.
    turn->setDuration(std::max(1, int(std::lround(seconds * 1000))));
    turn->setLoopCount(-1);
    // The ring is the connection's context, so the lambda is dropped when the ring is destroyed.
    connect(turn, &QVariantAnimation::valueChanged, ring,
            [ring](const QVariant& value) { ring->setRotation(value.toDouble()); });
    animations_.insert(key, turn);
    turn->start();
}

void Spinner::animateOuterRing()
{
    addTurn(QStringLiteral("rotateOuter"), 2 * M_PI, 0.0, outerAnimationDuration, outerView);
}

void Spinner::animateInnerRing()
{
    addTurn(QStringLiteral("rotateInner"), 0.0, 2 * M_PI, innerAnimationDuration, innerView);
}

void Spinner::buildRings()
{
    // This writes into the public properties themselves, so colours set by hand last only under
    // `None`.
    switch (Style) {
    case SpinnerStyle::Light:
        innerStrokeColor = innerColor;
        outerStrokeColor = outerColor;
        labelTextColor = QColor::fromRgbF(0.9333f, 0.9333f, 0.9333f, 1.0f);
        break;
    case SpinnerStyle::Dark:
        innerStrokeColor = platformGray();
        outerStrokeColor = platformGray();
        labelTextColor = platformGray();
        break;
    case SpinnerStyle::None:
        break;
    }

    const QPointF centre = QRectF(rect()).center();
    const QSizeF outerSize(width(), height());
    outerView->setGeometry(centred(outerSize, centre));
    outerView->configure(outerLineWidth, outerEndStroke, outerFillColor, outerStrokeColor);
    outerView->show();

    QSizeF labelBox = outerSize;
    if (enableInnerLayer) {
        // Leaves 10 points free on each side; a spinner under 20 points gets an empty inner ring
        // instead of a negative size.
        const QSizeF innerSize(std::max(0, width() - 20), std::max(0, height() - 20));
        innerView->setGeometry(centred(innerSize, centre));
        innerView->configure(innerLineWidth, innerEndStroke, innerFillColor, innerStrokeColor);
        innerView->show();
        labelBox = innerSize;
    } else {
        innerView->hide();
    }

    if (!label_) {
        label_ = new QLabel(this);
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        label_->setWordWrap(true);
        label_->setAlignment(Qt::AlignCenter);
    }
    label_->setText(labelText);
    QPalette palette = label_->palette();
    // Palette and font are set only on a difference, because each change would ask for another
    // repaint from within this one.
    if (palette.color(QPalette::WindowText) != labelTextColor) {
        palette.setColor(QPalette::WindowText, labelTextColor);
        label_->setPalette(palette);
    }
    const QFont font = platform::ui::fontNamed(labelFont, labelFontSize);
    if (label_->font() != font)
        label_->setFont(font);
    // The label is narrower than its ring so text keeps off the arc: an inner size of 60 gives a
    // width of 50.
    label_->setGeometry(centred(QSizeF(labelBox.width() / 1.2, labelBox.height()), centre));
    label_->show();

    // Without a parent, showing the spinner would open it as a window of its own, so it stays
    // hidden.
    if (isHidden() && parentWidget())
        show();
    // Durations are read only when a turn starts, so a later change needs a new call to
    // animateOuterRing or animateInnerRing.
    if (!hasAnimation(QStringLiteral("rotateOuter")))
        animateOuterRing();
    // Starts even with the inner layer disabled; the hidden ring then just keeps its angle
    // current.
    if (!hasAnimation(QStringLiteral("rotateInner")))
        animateInnerRing();
}

void Spinner::paintEvent(QPaintEvent*)
{
    // The spinner itself is clear; its rings and label are children.
    buildRings();
}
