// Round selection badge: tinted disc, soft shadow, white check mark.
#include "widgets/controls/CheckmarkView.h"

#include "platform/resources/Resources.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

CheckmarkView::CheckmarkView(QWidget* parent)
    : CheckmarkView(QRect(), parent)
{
}

CheckmarkView::CheckmarkView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    // The disc leaves the corners of the rectangle unpainted, and what lies behind the badge has
    // to show there.
    setAttribute(Qt::WA_TranslucentBackground);
    // The constructor without a frame passes a null rectangle, which leaves the widget's default
    // geometry alone.
    if (!frame.isNull())
        setGeometry(frame);

    // A soft dark rim around the disc, all round.
    ViewHelpers::Layer* layer = ViewHelpers::layer(this);
    layer->setShadowOffset(QPointF(0, 0));
    layer->setShadowRadius(1);
    layer->setShadowOpacity(0.25);

    checkmark_ = new QLabel(this);
    checkmark_->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QImage image = platform::Resources::shared().image(QStringLiteral("checkmark"));
    if (!image.isNull()) {
        checkmark_->setPixmap(QPixmap::fromImage(image));
        // The label takes the size in logical points, not pixels: a 48 pixel image with a device
        // pixel ratio of 2 gives a label 24 wide.
        checkmark_->resize(image.deviceIndependentSize().toSize());
    } else {
        checkmark_->resize(0, 0);
    }
    checkmark_->stackUnder(layer);
    centreCheckmark();
}

QColor CheckmarkView::fillColor() const { return palette().color(QPalette::Link); }

void CheckmarkView::centreCheckmark()
{
    // Worked in floating point so that an odd difference is rounded once, at the end: a mark 13
    // wide in a badge 24 wide starts at 12 - 6.5 = 5.5, which becomes 6. The mark keeps its own
    // size and is only moved, so each resize of the badge has to come through here.
    QRectF box(QPointF(0, 0), QSizeF(checkmark_->size()));
    box.moveCenter(QRectF(rect()).center());
    checkmark_->move(box.topLeft().toPoint());
}

void CheckmarkView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    centreCheckmark();
}

void CheckmarkView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Palettes flow down from the parents, so an ancestor's new tint arrives here.
    if (event->type() == QEvent::PaletteChange)
        update();
}

void CheckmarkView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    painter.drawEllipse(QRectF(rect()));
}
