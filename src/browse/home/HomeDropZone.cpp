#include "browse/home/HomeDropZone.h"

#include "browse/home/HomeView.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/SystemSymbol.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// The system teal.
const QColor kTeal(48, 176, 199);

QColor tealAt(double opacity)
{
    QColor colour = kTeal;
    colour.setAlphaF(float(opacity));
    return colour;
}

} // namespace

HomeDropZone::HomeDropZone(bool tablet, QWidget* parent) : QWidget(parent), tablet_(tablet)
{
    setObjectName(QStringLiteral("homeDropZone"));
    // The drawn text is also what assistive technology reads for the zone.
    setAccessibleName(QStringLiteral("Drop an Image or Click to Import"));
    setAcceptDrops(true);
    setMaximumWidth(maximumWidth);
    setFixedHeight(zoneHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void HomeDropZone::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // A 2-point dashed border drawn inside the bounds: 6 drawn, 6 blank.
    constexpr double lineWidth = 2.0;
    QPen pen(tealAt(0.5), lineWidth, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    pen.setDashPattern({6.0 / lineWidth, 6.0 / lineWidth});
    pen.setDashOffset(0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF border = QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    const double radius = std::min(cornerRadius(), std::min(border.width(), border.height()) / 2);
    painter.drawRoundedRect(border, radius, radius);

    // The symbol above the text, 12 points apart, centred as one stack.
    const QFont font = platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 16);
    const QFontMetricsF metrics(font);
    const QString text = QStringLiteral("Drop an Image or Click to Import");
    constexpr int symbolSide = 40;  // the 32-point symbol's box
    const double stackHeight = symbolSide + 12 + metrics.height();
    const double top = (height() - stackHeight) / 2;
    const QPixmap symbol = platform::ui::systemSymbolPixmap(QStringLiteral("photo.on.rectangle.angled"), symbolSide,
                                                            tealAt(0.75));
    painter.drawPixmap(QPointF((width() - symbolSide) / 2.0, top), symbol);
    painter.setFont(font);
    painter.setPen(tealAt(0.75));
    painter.drawText(QRectF(0, top + symbolSide + 12, width(), metrics.height()), Qt::AlignCenter, text);
}

void HomeDropZone::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void HomeDropZone::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (tap)
        emit tapped();
}

void HomeDropZone::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<HomeDropItem> items = HomeView::dropItems(*event->mimeData());
    if (std::any_of(items.begin(), items.end(), [](const HomeDropItem& item) { return item.conformsToImage; }))
        event->acceptProposedAction();
    else
        event->ignore();
}

void HomeDropZone::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void HomeDropZone::dropEvent(QDropEvent* event)
{
    if (onDrop && onDrop(HomeView::dropItems(*event->mimeData())))
        event->acceptProposedAction();
    else
        event->ignore();
}
