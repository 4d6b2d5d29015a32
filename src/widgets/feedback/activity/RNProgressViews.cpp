/*
 * Paints the HUD's two progress indicators with QPainter and holds their setters. Each setter
 * stores a value and schedules a repaint; the paint handlers turn the stored progress into
 * geometry only then. Two path helpers serve them: one adds arcs given in screen radians, the
 * other rounds a corner between two edges. The bar sorts its filled width into a shape case and
 * builds the matching path. Progress is kept as given: zero or less paints no fill, and values
 * above 1 paint as full.
 */
#include "widgets/feedback/activity/RNBarProgressView.h"
#include "widgets/feedback/activity/RNRoundProgressView.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;

// Degrees for Qt's arc functions (counter-clockwise positive, y up) from a
// platform angle in radians (clockwise on screen, y down).
double toQtDegrees(double radians) { return -radians * 180.0 / M_PI; }

// An arc around `centre` from `start` to `end` (platform radians). `clockwise`
// is the platform's flag, which in a y-down view means counter-clockwise on
// screen when false... both are expressed by the sweep's sign here.
void addArc(QPainterPath& path, QPointF centre, double radius, double start, double end, bool clockwise)
{
    // The raw difference may have either sign; the loops below add or remove whole turns until it
    // runs the requested way. From -pi/2 to 0 with the flag true it stays pi/2, a Qt sweep of -90
    // degrees.
    double sweep = end - start;
    // The platform's flag is named for a y-up space: "clockwise" true runs with
    // decreasing angles there, i.e. increasing angles on a y-down screen.
    if (clockwise) {
        while (sweep < 0)
            sweep += 2 * M_PI;
    } else {
        while (sweep > 0)
            sweep -= 2 * M_PI;
    }
    // With the flag false and end == start the platform draws nothing.
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // arcTo joins the current point to the arc's start with a straight line, so callers first move
    // to that start with arcMoveTo.
    path.arcTo(box, toQtDegrees(start), toQtDegrees(sweep) - 0.0);
}

// The tangent arc between the current point, `corner` and `to`, with `radius`.
void arcToPoint(QPainterPath& path, QPointF corner, QPointF to, double radius)
{
    const QPointF from = path.currentPosition();
    auto unit = [](QPointF v) {
        const double len = std::hypot(v.x(), v.y());
        return len > 0 ? v / len : QPointF();
    };
    const QPointF d1 = unit(from - corner);
    const QPointF d2 = unit(to - corner);
    const double cosTheta = d1.x() * d2.x() + d1.y() * d2.y();
    const double theta = std::acos(std::clamp(cosTheta, -1.0, 1.0));
    // No arc fits a zero radius, edges that fold back on themselves or a straight run, so the path
    // just goes to the corner.
    if (radius <= 0 || theta < 1e-6 || std::fabs(theta - M_PI) < 1e-6) {
        path.lineTo(corner);
        return;
    }
    // Distance from the corner to each tangent point. At a right angle tan(45 degrees) is 1, so it
    // equals the radius.
    const double dist = radius / std::tan(theta / 2);
    const QPointF t1 = corner + d1 * dist;
    const QPointF t2 = corner + d2 * dist;
    path.lineTo(t1);
    // Quadratic stand-in for the circular arc between the tangent points; for
    // right-angled corners this is visually indistinguishable at these sizes.
    const double k = 0.5522847498 * (dist);
    path.cubicTo(t1 - d1 * k, t2 - d2 * k, t2);
}

} // namespace

// ---- RNRoundProgressView

RNRoundProgressView::RNRoundProgressView(QWidget* parent) : RNRoundProgressView(QRect(0, 0, 37, 37), parent) {}

RNRoundProgressView::RNRoundProgressView(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(frame);
}

void RNRoundProgressView::setAnnular(bool annular)
{
    annular_ = annular;
    update();
}

void RNRoundProgressView::setProgress(float progress)
{
    progress_ = progress;
    update();
}

void RNRoundProgressView::setProgressTintColor(const QColor& color)
{
    progressTintColor_ = color;
    update();
}

void RNRoundProgressView::setBackgroundTintColor(const QColor& color)
{
    backgroundTintColor_ = color;
    update();
}

void RNRoundProgressView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = rect();
    const QPointF c(b.width() / 2, b.height() / 2);
    // Progress counts from twelve o'clock, -pi/2, so 0.25 gives 0, which is three o'clock.
    const float endAngle = progress_ * 2.0f * kPi - kPi / 2.0f;
    if (annular_) {
        // Half the 5-point pen lies outside the radius, so the ring just reaches the side edges: a
        // width of 37 gives 16, and 16 + 2.5 is 18.5.
        const double radius = (b.width() - 5) / 2;
        QPainterPath background;
        background.arcMoveTo(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), 90);
        addArc(background, c, radius, -kPi / 2, 2 * kPi - kPi / 2, true);
        QPen pen(backgroundTintColor_, 5, Qt::SolidLine, Qt::RoundCap);
        p.strokePath(background, pen);
        if (progress_ > 0) {
            QPainterPath arc;
            arc.arcMoveTo(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), 90);
            addArc(arc, c, radius, -kPi / 2, std::min<double>(endAngle, 3 * M_PI / 2), true);
            pen.setColor(progressTintColor_);
            p.strokePath(arc, pen);
        }
        return;
    }
    const QRectF circle = b.adjusted(2, 2, -2, -2);
    p.setPen(QPen(progressTintColor_, 2));
    p.setBrush(backgroundTintColor_);
    p.drawEllipse(circle);
    if (progress_ > 0) {
        const double radius = (b.width() - 4) / 2;
        QPainterPath pie;
        pie.moveTo(c);
        const QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
        // Clockwise on screen from twelve o'clock.
        const double sweep = std::min(double(progress_), 1.0) * 360.0;
        // Starting from the centre, arcTo first draws the line up to twelve o'clock; 0.25 then
        // sweeps -90 degrees.
        pie.arcTo(box, 90, -sweep);
        pie.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(pie);
    }
}

// ---- RNBarProgressView

RNBarProgressView::RNBarProgressView(QWidget* parent) : RNBarProgressView(QRect(0, 0, 120, 20), parent) {}

RNBarProgressView::RNBarProgressView(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(frame);
}

void RNBarProgressView::setProgress(float progress)
{
    progress_ = progress;
    update();
}

void RNBarProgressView::setLineColor(const QColor& color)
{
    lineColor_ = color;
    update();
}

void RNBarProgressView::setProgressRemainingColor(const QColor& color)
{
    progressRemainingColor_ = color;
    update();
}

void RNBarProgressView::setProgressColor(const QColor& color)
{
    progressColor_ = color;
    update();
}

RNBarProgressView::FillCase RNBarProgressView::fillCase(float progress, float w, float h)
{
    const float c = h / 2;
    const float r = c - 2;
    const float r2 = r - 2;
    const float left = 4 + r2;
    const float right = w - r2 - 4;
    const float a = progress * w;
    if (a >= left && a <= right)
        return FillCase::straight;
    if (a > right && a > left)
        return FillCase::rightEnd;
    if (a > 0 && a < left)
        return FillCase::leftEnd;
    return FillCase::none;
}

QPainterPath RNBarProgressView::progressPath(float progress, float w, float h)
{
    const float c = h / 2;
    const float r = c - 2;
    const float r2 = r - 2;
    const float left = 4 + r2;
    const float right = w - r2 - 4;
    const float a = progress * w;
    QPainterPath path;
    // Builds the fill as two closed shapes that meet on the centre line. Each goes from the left
    // tip round its corner, and the tail then carries it on to the filled width.
    auto halves = [&](auto upperTail, auto lowerTail) {
        path.moveTo(4, c);
        arcToPoint(path, QPointF(4, 4), QPointF(left, 4), r2);
        upperTail();
        path.closeSubpath();
        path.moveTo(4, c);
        arcToPoint(path, QPointF(4, h - 4), QPointF(left, h - 4), r2);
        lowerTail();
        path.closeSubpath();
    };
    switch (fillCase(progress, w, h)) {
    case FillCase::straight:
        halves([&] { path.lineTo(a, 4); path.lineTo(a, c); },
               [&] { path.lineTo(a, h - 4); path.lineTo(a, c); });
        break;
    case FillCase::rightEnd: {
        // Angle at which the right-hand arc reaches x = a: with a = 114, right = 110 and r2 = 6 it
        // is acos(4/6), about 48 degrees, so each arc sweeps the other 42.
        float t = std::acos((a - right) / r2);
        // Past the arc's tip the ratio exceeds 1 and acos gives NaN; zero then means the whole
        // quarter circle. Full progress on 120 x 20 gives 10/6.
        if (std::isnan(t))
            t = 0;
        const QRectF box(right - r2, c - r2, 2 * r2, 2 * r2);
        halves(
            [&] {
                path.lineTo(right, 4);
                // From straight up (-pi/2 on screen) round to the angle -t.
                path.arcTo(box, 90, -(90 - double(t) * 180 / M_PI));
                path.lineTo(a, c);
            },
            [&] {
                path.lineTo(right, h - 4);
                path.arcTo(box, -90, 90 - double(t) * 180 / M_PI);
                path.lineTo(a, c);
            });
        break;
    }
    case FillCase::leftEnd:
        // The left cap is drawn whole however small the amount, so on a 20-high bar 1 and 9 filled
        // points look alike.
        halves([&] { path.lineTo(left, c); }, [&] { path.lineTo(left, c); });
        break;
    case FillCase::none:
        break;
    }
    path.setFillRule(Qt::WindingFill);
    return path;
}

void RNBarProgressView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const float w = width();
    const float h = height();
    const float c = h / 2;
    // The 2-point line is centred 2 points in and covers 1 to 3 from the edge; the fill starts at
    // 4, which leaves a 1-point gap.
    const float r = c - 2;
    QPainterPath outline;
    outline.moveTo(2, c);
    arcToPoint(outline, QPointF(2, 2), QPointF(2 + r, 2), r);
    outline.lineTo(w - r - 2, 2);
    arcToPoint(outline, QPointF(w - 2, 2), QPointF(w - 2, c), r);
    arcToPoint(outline, QPointF(w - 2, h - 2), QPointF(w - r - 2, h - 2), r);
    outline.lineTo(2 + r, h - 2);
    arcToPoint(outline, QPointF(2, h - 2), QPointF(2, c), r);
    p.fillPath(outline, progressRemainingColor_);
    p.strokePath(outline, QPen(lineColor_, 2));
    const QPainterPath fill = progressPath(progress_, w, h);
    if (!fill.isEmpty())
        p.fillPath(fill, progressColor_);
}
