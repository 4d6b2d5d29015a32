// Circular gradient decoration layer.
#include "widgets/controls/RadialGradientLayer.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

RadialGradientLayer::RadialGradientLayer(QWidget* parent)
    : QWidget(parent)
    , colors_{QColor(Qt::red), QColor(Qt::blue)}
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RadialGradientLayer::setColors(const QList<QColor>& colors)
{
    colors_ = colors;
    update();
}

void RadialGradientLayer::draw(QPainter& painter, const QSizeF& size, const QList<QColor>& colors)
{
    if (colors.isEmpty())
        return;
    const QPointF centre(size.width() / 2, size.height() / 2);
    const double radius = std::min(size.width() / 2, size.height() / 2);
    // An empty or flat size leaves no circle to paint.
    if (radius <= 0)
        return;
    QRadialGradient gradient(centre, radius);
    const int n = int(colors.size());
    // Red and blue give red at 0 and blue at 0.5; the extra stop at 1.0 keeps the outer half solid
    // blue.
    for (int i = 0; i < n; ++i)
        gradient.setColorAt(double(i) / n, colors[i]);
    // The last colour reaches the edge of the circle, and nothing lies beyond it.
    gradient.setColorAt(1.0, colors.last());
    // The fill is limited to a circle because the gradient would otherwise carry its last colour
    // on into the corners.
    QPainterPath circle;
    circle.addEllipse(centre, radius, radius);
    // The painter belongs to the caller, so its render hints are put back afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(circle, gradient);
    painter.restore();
}

void RadialGradientLayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    draw(painter, QSizeF(size()), colors_);
}
