// See PDLCameraFocusSquare.h.
#include "media/camera/PDLCameraFocusSquare.h"

#include "common/ColorUtil.h"
#include "media/camera/CameraCaptureLogic.h"

#include <QPainter>

PDLCameraFocusSquare::PDLCameraFocusSquare(const QPointF& centre, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PDLCameraFocusSquare"));
    // Clicks pass to the preview beneath, so a second tap at the same spot is still read as a tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(camera_logic::focusSquareFrame(centre));
}

QColor PDLCameraFocusSquare::borderColor() { return ColorUtil::colorFromHexString(QStringLiteral("#dbff7b"), 1.0f); }

void PDLCameraFocusSquare::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(borderColor(), borderWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The border lies inside the bounds, as a layer border does.
    const double inset = borderWidth / 2;
    // The pen straddles the path: with a 2-point border the inset is 1, so the stroke covers 0 to
    // 2 from each edge, and the path radius of 3 gives an outer radius of 4.
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                            cornerRadius - inset);
}
