// See CameraBarButton.h.
#include "media/camera/CameraBarButton.h"

#include "platform/ui/SystemSymbol.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Marks a selected button; the grid and shutter icons choose their own colours instead.
const QColor kYellow(255, 214, 10);

} // namespace

// The text doubles as the accessible name, because the icon glyphs never draw it. Without a focus
// policy, clicking a button leaves keyboard focus where it was.
CameraBarButton::CameraBarButton(Glyph glyph, const QString& text, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph)
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void CameraBarButton::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

// The text width gets 12 pixels of room on either side, so a label 50 wide asks for 74 by 44.
QSize CameraBarButton::sizeHint() const
{
    switch (glyph_) {
    case Glyph::shutter:
        return {72, 72};
    case Glyph::text:
        return {fontMetrics().horizontalAdvance(text()) + 24, 44};
    default:
        return {44, 44};
    }
}

void CameraBarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled wins over pressed, and the opacity covers everything drawn afterwards, text and
    // icons alike.
    if (!isEnabled())
        painter.setOpacity(0.35);
    else if (isDown())
        painter.setOpacity(0.6);
    const QRectF box(rect());
    if (glyph_ == Glyph::text) {
        QFont font = painter.font();
        font.setPixelSize(16);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, text());
        return;
    }
    const double side = std::min(box.width(), box.height());
    // Icons are laid out in the largest centred square, so a stretched button doesn't distort
    // them. A 60 by 44 button gives a 44 square starting at x = 8.
    const QRectF square(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    paintIcon(painter, square, selected_ ? kYellow : QColor(Qt::white));
}

void CameraBarButton::paintIcon(QPainter& painter, const QRectF& box, const QColor& colour) const
{
    // Leaves a margin of a fifth on each side: a 44 square keeps 26.4 for the icon. The shutter
    // ignores this and uses the full box.
    const QRectF inner = box.adjusted(box.width() * 0.2, box.height() * 0.2, -box.width() * 0.2, -box.height() * 0.2);
    switch (glyph_) {
    case Glyph::flash: {
        QPainterPath bolt;
        const double x = inner.left(), y = inner.top(), w = inner.width(), h = inner.height();
        // The corners are fractions of the inner square, so the bolt scales with the button. They
        // run from the top tip down the left side to the bottom tip, then back up the right.
        bolt.moveTo(x + w * 0.62, y);
        bolt.lineTo(x + w * 0.12, y + h * 0.58);
        bolt.lineTo(x + w * 0.46, y + h * 0.58);
        bolt.lineTo(x + w * 0.36, y + h);
        bolt.lineTo(x + w * 0.88, y + h * 0.4);
        bolt.lineTo(x + w * 0.54, y + h * 0.4);
        bolt.closeSubpath();
        if (selected_) {
            painter.fillPath(bolt, colour);
        } else {
            // Off: an outlined bolt, struck through.
            painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPath(bolt);
            painter.drawLine(inner.topLeft(), inner.bottomRight());
        }
        break;
    }
    case Glyph::grid: {
        // Selected means the grid is hidden: the icon dims.
        painter.setPen(QPen(selected_ ? QColor(255, 255, 255, 110) : QColor(Qt::white), 1.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(inner);
        // Draws the lines at one and two thirds; with an inner side of 26.4 they fall at 8.8 and
        // 17.6.
        for (int i = 1; i < 3; ++i) {
            const double dx = inner.width() * i / 3.0;
            const double dy = inner.height() * i / 3.0;
            painter.drawLine(QPointF(inner.left() + dx, inner.top()), QPointF(inner.left() + dx, inner.bottom()));
            painter.drawLine(QPointF(inner.left(), inner.top() + dy), QPointF(inner.right(), inner.top() + dy));
        }
        break;
    }
    case Glyph::switchCamera:
    case Glyph::library: {
        const QString name = glyph_ == Glyph::library ? QStringLiteral("photo.on.rectangle")
                                                      : QStringLiteral("arrow.2.squarepath");
        const int px = int(inner.width());
        // Requested at twice the drawn size and scaled down into the inner square, which keeps the
        // symbol sharp on high-density screens. An inner side of 26.4 truncates to 26 and asks for
        // 52.
        const QImage icon = platform::ui::systemSymbolImage(name, px * 2, colour);
        painter.drawImage(inner, icon);
        break;
    }
    case Glyph::shutter: {
        const double r = box.width() / 2;
        painter.setPen(QPen(Qt::white, 4));
        painter.setBrush(Qt::NoBrush);
        // At the 72 size hint r is 36. The ring's 4-wide pen is centred on radius 33 and covers 31
        // to 35, while the disc below ends at 27, leaving a gap of 4 between them.
        painter.drawEllipse(box.center(), r - 3, r - 3);
        // The ring's pen would otherwise also outline the disc and close part of that gap.
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? QColor(200, 200, 200) : QColor(Qt::white));
        painter.drawEllipse(box.center(), r - 9, r - 9);
        break;
    }
    // paintEvent draws text itself and returns before calling this method; the case keeps the
    // switch complete.
    case Glyph::text:
        break;
    }
}
