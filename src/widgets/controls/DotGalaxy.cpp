/*
 * Animates a cloud of squares that has no stored motion: each frame is computed afresh from the
 * time, the view size and the kept dots. Showing the widget prepares the dots and then starts the
 * timeline; each tick stores its time in tickDate_ and asks for a repaint, and paintEvent hands
 * that time to paintFrame, which gets the squares from frameAt. Hiding stops the ticks but keeps
 * the dots, so the same cloud returns on the next show.
 */
#include "widgets/controls/DotGalaxy.h"

#include "common/SharedConstants.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace waiting_cloud;

Dot Dot::random(const RandomSource& source)
{
    const BallPoint p = randomUnitBallPoint(source);
    return {QUuid::createUuid(), p.x, p.y, p.z};
}

QColor randomColor(const RandomSource& source, bool randomOpacity)
{
    // The draws are separate statements because C++ leaves the order of function arguments open; a
    // repeatable source would otherwise give differing colours.
    const double r = unitDraw(source);
    const double g = unitDraw(source);
    const double b = unitDraw(source);
    const double a = randomOpacity ? unitDraw(source) : 1.0;
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

QColor randomGreyColor(const RandomSource& source, bool randomOpacity)
{
    const double w = unitDraw(source);
    const double a = randomOpacity ? unitDraw(source) : 1.0;
    return QColor::fromRgbF(float(w), float(w), float(w), float(a));
}

DotGalaxy::DotGalaxy(QWidget* parent)
    : QWidget(parent), colors{indigoColor(), QColor::fromRgb(191, 90, 242)}, random_(systemRandomSource()),
      timeline_(new PeriodicTimeline(
          tickInterval,
          [this](double time) {
              tickDate_ = time;
              update();
          },
          this))
{
    // Transparent: only the squares are drawn over what lies behind.
    setAutoFillBackground(false);
}

DotGalaxy::~DotGalaxy() = default;

void DotGalaxy::setClock(Clock clock) { timeline_->setClock(std::move(clock)); }

void DotGalaxy::prepareDots()
{
    // A negative dotCount never equals the size, so the list is emptied and the loop adds nothing.
    if (dots.size() != dotCount) {
        dots.clear();
        dots.reserve(std::max(0, dotCount));
        for (int i = 0; i < dotCount; ++i)
            dots.append(Dot::random(random_));
    }
    morphAmount = 0;
}

QList<DotGalaxy::Square> DotGalaxy::frameAt(double time, const QSizeF& size, const RandomSource& random) const
{
    QList<Square> frame;
    const int n = int(dots.size());
    frame.reserve(n);
    // The reader sits above 20 points of padding.
    const QPointF c(size.width() / 2, std::max(0.0, size.height() - 20) / 2);
    // The morph amount is a percentage: 0 gives the random cloud and 100 the spiral. At 25, each
    // coordinate is a quarter spiral and three quarters random, before scaling.
    const double m = morphAmount / 100;
    const double angle = 0.25 * time;
    for (int i = 0; i < n; ++i) {
        const SpiralPoint g = goldenSpiral(i, n);
        const Dot& d = dots[i];
        const double x = 320 * (std::cos(g.theta) * g.rho * m + d.randomX * (1 - m));
        const double y = 100 * (g.y0 * m + d.randomY * (1 - m));
        const double z = 320 * (std::sin(g.theta) * g.rho * m + d.randomZ * (1 - m));
        const Turned r = turn(x, z, angle);
        const double s = perspectiveFactor(r.z);
        // Far squares shrink with perspective but never below one point: a factor of 0.2 would
        // give 0.6, so 1 is used.
        const double side = std::max(3 * s, 1.0);
        const QPointF centre(c.x() + s * r.x, c.y() + s * y);
        frame.append({QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), randomColor(random)});
    }
    return frame;
}

void DotGalaxy::paintFrame(QPainter& painter, const QSizeF& size, double time)
{
    // Colours are drawn anew on each call, so a repaint between two ticks changes them while the
    // positions stay.
    const QList<Square> frame = frameAt(time, size, random_);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    for (const Square& square : frame)
        painter.fillRect(square.rect, square.colour);
    painter.restore();
}

void DotGalaxy::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    prepareDots();
    timeline_->start();
}

void DotGalaxy::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timeline_->stop();
}

void DotGalaxy::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFrame(painter, size(), tickDate_);
}
