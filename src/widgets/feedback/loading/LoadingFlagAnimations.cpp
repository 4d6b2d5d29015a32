// Drawing of the fourteen flag-driven loading animations. Stacks, frames and
// shapes follow the declarative layout rules: a row shares its width among
// its children after the gaps, circles are as wide as their share (at most
// the height), rounded rectangles clamp their corner radius to half their
// smaller side, and strokes are centred on the shape's outline.
#include "widgets/feedback/loading/LoadingBar.h"
#include "widgets/feedback/loading/LoadingBarStripes.h"
#include "widgets/feedback/loading/LoadingCircleRunner.h"
#include "widgets/feedback/loading/LoadingCircleTrim.h"
#include "widgets/feedback/loading/LoadingDoubleHelix.h"
#include "widgets/feedback/loading/LoadingFiveLinesCenter.h"
#include "widgets/feedback/loading/LoadingFiveLinesChronological.h"
#include "widgets/feedback/loading/LoadingFiveLinesWave.h"
#include "widgets/feedback/loading/LoadingHeart.h"
#include "widgets/feedback/loading/LoadingPulse.h"
#include "widgets/feedback/loading/LoadingPulseOutline.h"
#include "widgets/feedback/loading/LoadingPulseOutlineRepeater.h"
#include "widgets/feedback/loading/LoadingThreeBallsRotation.h"
#include "widgets/feedback/loading/LoadingThreeBallsTriangle.h"

#include "platform/ui/SystemSymbol.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using feedback_anim::Curve;
using feedback_anim::RepeatingAnimation;

namespace {

// The dark interface's secondary system background.
const QColor kSecondarySystemBackground(28, 28, 30);

void roundedRect(QPainter& p, const QRectF& rect, double radius, const QColor& color)
{
    const double r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(rect, r, r);
}

// Takes a diameter, while drawEllipse wants radii, hence the halving.
void disc(QPainter& p, QPointF centre, double diameter, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centre, diameter / 2, diameter / 2);
}

// Arc of the circle inscribed in `box`, trimmed from `from` to `to` of its
// outline (0 at three o'clock, running clockwise), stroked `width` wide.
void trimmedArc(QPainter& p, const QRectF& box, double from, double to, double width, const QColor& color,
                Qt::PenCapStyle cap = Qt::RoundCap)
{
    // Besides skipping empty arcs, this stops a width of 0 from reaching QPen, which would draw it
    // as a one-pixel hairline instead of nothing.
    if (to <= from || width <= 0)
        return;
    const double side = std::min(box.width(), box.height());
    const QRectF circle(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    QPainterPath path;
    // Qt measures angles counterclockwise, so both the start and the sweep are negated. Trimming
    // from 0.5 to 1 starts at nine o'clock and passes over the top to three o'clock.
    path.arcMoveTo(circle, -from * 360.0);
    path.arcTo(circle, -from * 360.0, -(to - from) * 360.0);
    QPen pen(color, width, Qt::SolidLine, cap, cap == Qt::RoundCap ? Qt::RoundJoin : Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.strokePath(path, pen);
}

// Rotation about `centre`, in degrees clockwise.
void rotateAbout(QPainter& p, QPointF centre, double degrees)
{
    // Later drawing goes through these steps in reverse: the centre moves to the origin, the turn
    // is applied, and the centre moves back. The change stays on the painter, so callers that draw
    // more afterwards wrap it in save and restore.
    p.translate(centre);
    p.rotate(degrees);
    p.translate(-centre);
}

// The two delays swap places here: callers give the start delay first, but the aggregate is filled
// with the cycle delay first. Keep this order when editing, since both are doubles and the
// compiler would not notice a mix-up.
RepeatingAnimation anim(Curve curve, double duration, bool reversing, double startDelay = 0, double cycleDelay = 0)
{
    return RepeatingAnimation{curve, duration, reversing, cycleDelay, startDelay};
}

// A row of `n` equal children `gap` apart sharing `width`.
double shareOf(double width, int n, double gap) { return n > 0 ? (width - gap * (n - 1)) / n : 0; }

// The five-lines layout with each line's height from `lineHeight(i)`.
template <typename F>
void fiveLines(QPainter& p, double w, double h, int n, const QColor& color, F lineHeight)
{
    // For five lines in a width of 50 the gap is 5 and each line is 6 wide. The lines then start
    // 11 apart, and the last one ends exactly at 50.
    const double gap = w / 10;
    const double lineWidth = shareOf(w, n, gap);
    for (int i = 0; i < n; ++i) {
        // Asked once per line and used twice, for the size and for the vertical centring, so a
        // line shrinks evenly from both ends.
        const double height = lineHeight(i);
        roundedRect(p, QRectF(i * (lineWidth + gap), (h - height) / 2, lineWidth, height), 25, color);
    }
}

// The thin track of the bar animations, clipped to w x h/10 across the middle.
QRectF barTrack(double w, double h) { return QRectF(0, h / 2 - h / 20, w, h / 10); }

} // namespace

// ---- LoadingBar

LoadingBar::LoadingBar(double timing, int maxCounter, QSizeF frame, QColor color, QWidget* parent)
    : LoadingFlagView(Starter::flip, timing, maxCounter, frame, color, parent)
{
}

// The bar starts at -w with width w, so its right edge touches the left side of the track, and it
// ends at x = w, just past the right side. Both ends of the run are out of view, which hides the
// jump when the cycle restarts.
void LoadingBar::paintAnimation(QPainter& p)
{
    const double w = frame.width(), h = frame.height(), t = timing;
    const QRectF track = barTrack(w, h);
    p.setClipRect(track);
    roundedRect(p, track, 25, kSecondarySystemBackground);
    // One animation drives both the width and the position, so the bar has narrowed to half
    // exactly when it leaves the track.
    const auto a = anim(Curve::easeInOut, t, false);
    const double barWidth = animated(w, w / 2, a);
    const double x = animated(-w, w, a);
    roundedRect(p, QRectF(x, track.top(), barWidth, track.height()), 25, primaryColor);
}

// ---- LoadingBarStripes

LoadingBarStripes::LoadingBarStripes(double timing, int maxCounter, QSizeF frame, QColor color, QWidget* parent)
    : LoadingFlagView(Starter::flip, timing, maxCounter, frame, color, parent)
{
}

void LoadingBarStripes::paintAnimation(QPainter& p)
{
    const double w = frame.width(), h = frame.height(), t = timing;
    const QRectF track = barTrack(w, h);
    // The stripes are tilted and reach above and below the track; the clip cuts them to its
    // height.
    p.setClipRect(track);
    roundedRect(p, track, 25, kSecondarySystemBackground);
    for (int i = 0; i < 3; ++i) {
        // The product i * t is already a double, so the division keeps its fraction. With t = 2
        // the stripes start at 0, 0.67 and 1.33 seconds. Thirds of a cycle on a path 2w long place
        // them 2w/3 apart.
        const double x = animated(-w, w, anim(Curve::linear, t, false, i * t / 3));
        const QRectF stripe(x, track.top(), w / 3, track.height());
        // Each stripe turns about its own centre. Without save and restore the tilts would add up
        // from one stripe to the next.
        p.save();
        rotateAbout(p, stripe.center(), -50);
        roundedRect(p, stripe, 25, primaryColor);
        p.restore();
    }
}

// ---- LoadingCircleRunner

LoadingCircleRunner::LoadingCircleRunner(double timing, int maxCounter, QSizeF frame, QColor color, QWidget* parent)
    : LoadingFlagView(Starter::flip, timing, maxCounter, frame, color, parent)
{
}

// The arc's end stays at 1.0 while its start moves from 0.8 to 0.9, so the arc shrinks from a
// fifth of the circle to a tenth as its line doubles in width, from 2.5 to 5 at a height of 50.
// The spin is linear and does not reverse, and 360 degrees looks the same as 0, so it restarts
// without a jump.
void LoadingCircleRunner::paintAnimation(QPainter& p)
{
    const double w = frame.width(), h = frame.height(), t = timing;
    const auto pulse = anim(Curve::easeInOut, t / 2, true);
    const double trimStart = animated(0.8, 0.9, pulse);
    const double lineWidth = animated(h / 20, h / 10, pulse);
    const double spin = animated(0, 360, anim(Curve::linear, t, false));
    const QRectF box(0, 0, w, h);
    // At rest the spin is 0, and the arc lies between 342 and 54 degrees, clockwise from three
    // o'clock.
    rotateAbout(p, box.center(), 54 + spin);
    trimmedArc(p, box, trimStart, 1.0, lineWidth, primaryColor);
}

// ---- LoadingCircleTrim

LoadingCircleTrim::LoadingCircleTrim(double timing, int maxCounter, QSizeF frame, QColor color, QWidget* parent)
    : LoadingFlagView(Starter::flip, timing, maxCounter, frame, color, parent)
{
}

void LoadingCircleTrim::paintAnimation(QPainter& p)
{
    const double w = frame.width(), h = frame.height(), t = timing;
    // The starter's explicit linear animation turns both arcs, one turn per t.
    const auto turn = anim(Curve::linear, t, false);
    const QRectF outer(0, 0, w, h);
    const QRectF inner(w / 4, h / 4, w / 2, h / 2);
    p.save();
    rotateAbout(p, outer.center(), animated(0, 360, turn));
    trimmedArc(p, outer, 0.5, 1.0, h / 20, primaryColor);
    // Both arcs share one centre. Without this restore the outer turn would still apply, the inner
    // arc's opposite turn would cancel it, and the inner arc would seem to stand still.
    p.restore();
    rotateAbout(p, inner.center(), animated(0, -360, turn));
    trimmedArc(p, inner, 0.5, 1.0, h / 20, primaryColor);
}

// ---- LoadingDoubleHelix

LoadingDoubleHelix::LoadingDoubleHelix(double timing, int maxCounter, QSizeF frame, QColor color, QWidget* parent)
    : LoadingFlagView(Starter::flip, timing, maxCounter, frame, color, parent)
{
}

void LoadingDoubleHelix::paintAnimation(QPainter& p)
{
    const double w = frame.width(), h = frame.height(), t = timing;
    const int n = maxCounter;
    const double gap = w / 40;
    const double share = shareOf(w, n, gap);
    const double diameter = std::min(share, h);
    const auto swap = anim(Curve::easeInOut, t, true);
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < n; ++i) {
            // The delay grows with the column, which bends each row into a wave: with t = 1 and
            // ten balls, neighbours start 0.1 seconds apart. The swap of scale and opacity has no
            // delay, so a whole row grows or fades together.
            const auto move = anim(Curve::easeInOut, t, true, i * (t / n));
            const double dy = row == 0 ? animated(h / -6, h / 6, move) : animated(h / 6, h / -6, move);
            const double scale = row == 0 ? animated(0.8, 1.0, swap) : animated(1.0, 0.8, swap);
            const double opacity = row == 0 ? animated(0.8, 1.0, swap) : animated(1.0, 0.8, swap);
            // Replaces the previous opacity rather than multiplying it, so nothing needs restoring
            // between balls.
            p.setOpacity(opacity);
            disc(p, QPointF(i * (share + gap) + share / 2, h / 2 + dy), diameter * scale, primaryColor);
        }
    }
}

// ---- the five-lines family

LoadingFiveLinesCenter::LoadingFiveLinesCenter(double timing, int maxCounter, QSizeF frame, QColor color,
                                               QWidget* parent)
    : LoadingFlagView(Starter::flip, timing, maxCounter, frame, color, parent)
{
}

void LoadingFiveLinesCenter::paintAnimation(QPainter& p)
{
    const double w = frame.width(), h = frame.height(), t = timing;
    fiveLines(p, w, h, maxCounter, primaryColor, [&](int i) {
        // The wait grows with the distance from the middle line: with t = 0.5 the five lines start
        // after 0.33, 0.17, 0, 0.17 and 0.33 seconds. The indices are fixed for a count of five,
        // so another count would put the centre in the wrong place.
        const double delay = i == 2 ? 0.0 : (i == 1 || i == 3) ? t / 3 : 2 * t / 3;
        return animated(h, h / 3, anim(Curve::easeInOut, t, true, delay));
    });
}

LoadingFiveLinesChronological::LoadingFiveLinesChronological(double timing, int maxCounter, QSizeF frame,
                                                             QColor color, QWidget* parent)
    : LoadingFlagView(Starter::flip, timing, maxCounter, frame, color, parent)
{
}

void LoadingFiveLinesChronological::paintAnimation(QPainter& p)
{
    const double w = frame.width(), h = frame.height(), t = timing;
    const int n = maxCounter;
    fiveLines(p, w, h, n, primaryColor, [&](int i) {
        // Even the first line waits one step: with t = 0.5 and five lines the starts run from 0.1
        // to 0.5 seconds. The last argument adds a pause of t to the cycle, and each movement
        // takes only half of t.
        return animated(h, h / 3, anim(Curve::easeOut, t / 2, true, (i + 1) * (t / n), t));
    });
}

LoadingFiveLinesWave::LoadingFiveLinesWave(double timing, int maxCounter, QSizeF frame, QColor color, QWidget* parent)
    : LoadingFlagView(Starter::flip, timing, maxCounter, frame, color, parent)
{
}

void LoadingFiveLinesWave::paintAnimation(QPainter& p)
{
    const double w = frame.width(), h = frame.height(), t = timing;
    const int n = maxCounter;
    fiveLines(p, w, h, n, primaryColor,
              [&](int i) { return animated(h, h / 3, anim(Curve::easeOut, t, true, i * (t / n))); });
}

// ---- LoadingHeart

LoadingHeart::LoadingHeart(double timing, int maxCounter, QSizeF frame, QColor color, QWidget* parent)
    : LoadingFlagView(Starter::flip, timing, maxCounter, frame, color, parent)
{
}

void LoadingHeart::paintAnimation(QPainter& p)
{
    const double w = frame.width(), h = frame.height(), t = timing;
    const double scale = animated(0.3, 1.0, anim(Curve::easeInOut, t, true));
    const double turn = animated(0, 360, anim(Curve::easeInOut, 2 * t, false));
    const QPointF centre(w / 2, h / 2);
    // Turn, shift and scale are stacked so that the heart's middle becomes the origin. The image
    // and the path below are therefore both laid out around (0, 0).
    rotateAbout(p, centre, turn);
    p.translate(centre);
    p.scale(scale, scale);
    // The "heart.fill" symbol at a size of 0.9 h, centred.
    const int side = std::max(1, int(std::round(0.9 * h)));
    const QString name = QStringLiteral("heart.fill");
    // The symbol image is preferred, and the path below is the fallback for when the name is not
    // known. Smooth transformation is switched on because the image is drawn turned and scaled.
    if (platform::ui::isKnownSystemSymbol(name)) {
        const QImage symbol = platform::ui::systemSymbolImage(name, side, primaryColor);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(-side / 2.0, -side / 2.0, side, side), symbol);
        return;
    }
    // The outline starts and ends at the lower tip, 0.42 s below the origin, with the notch 0.22 s
    // above it; a side of 45 gives s = 38.25. The third and fourth curves mirror the second and
    // first, so a change on one side needs its counterpart on the other.
    const double s = side * 0.85;
    QPainterPath heart;
    heart.moveTo(0, s * 0.42);
    heart.cubicTo(-s * 0.55, s * 0.05, -s * 0.55, -s * 0.42, -s * 0.26, -s * 0.42);
    heart.cubicTo(-s * 0.1, -s * 0.42, 0, -s * 0.32, 0, -s * 0.22);
    heart.cubicTo(0, -s * 0.32, s * 0.1, -s * 0.42, s * 0.26, -s * 0.42);
    heart.cubicTo(s * 0.55, -s * 0.42, s * 0.55, s * 0.05, 0, s * 0.42);
    heart.closeSubpath();
    p.fillPath(heart, primaryColor);
}

// ---- the pulse family

LoadingPulse::LoadingPulse(double timing, int maxCounter, QSizeF frame, QColor color, QWidget* parent)
    : LoadingFlagView(Starter::flip, timing, maxCounter, frame, color, parent)
{
}

// Discs grow from nothing to the frame's smaller side while they fade out. At rest a disc is
// opaque but has a diameter of 0, so it shows nothing. The delay step is a third of t whatever the
// count: with t = 2 the starts are 0, 0.67 and 1.33 seconds.
void LoadingPulse::paintAnimation(QPainter& p)
{
    const double w = frame.width(), h = frame.height(), t = timing;
    for (int i = 0; i < maxCounter; ++i) {
        const auto a = anim(Curve::easeOut, t, false, i * t / 3);
        p.setOpacity(animated(1, 0, a));
        disc(p, QPointF(w / 2, h / 2), std::min(w, h) * animated(0, 1, a), primaryColor);
    }
}

namespace {

// The interpolation comes in as a function because animated is a protected member of the view, out
// of reach for a free function; each caller wraps its own in a lambda.
void pulseRings(QPainter& p, const LoadingFlagView& view, double w, double h, int n, double t, double delayStep,
                const QColor& color, const std::function<double(double, double, const RepeatingAnimation&)>& animated)
{
    (void)view;
    for (int i = 0; i < n; ++i) {
        const auto a = anim(Curve::easeOut, t, false, i * delayStep);
        const double scale = animated(0, 1, a);
        const double lineWidth = animated(10, 0, a);
        // Skips a ring that has not begun to grow or whose line has thinned to nothing, which also
        // avoids a transform with a scale of 0.
        if (scale <= 0 || lineWidth <= 0)
            continue;
        p.save();
        p.setOpacity(animated(1, 0, a));
        // Stroked first, then scaled about the centre: the line scales too.
        p.translate(w / 2, h / 2);
        // Since the line is scaled too, it thins faster than lineWidth alone: halfway through the
        // eased progress a line of 5 at scale 0.5 shows as 2.5, at half opacity.
        p.scale(scale, scale);
        p.translate(-w / 2, -h / 2);
        trimmedArc(p, QRectF(0, 0, w, h), 0, 1, lineWidth, color, Qt::FlatCap);
        p.restore();
    }
}

} // namespace

LoadingPulseOutline::LoadingPulseOutline(double timing, int maxCounter, QSizeF frame, QColor color, QWidget* parent)
    : LoadingFlagView(Starter::flip, timing, maxCounter, frame, color, parent)
{
}

void LoadingPulseOutline::paintAnimation(QPainter& p)
{
    const int n = maxCounter;
    // Spreads the starts evenly over the whole duration: 0, 0.67 and 1.33 seconds for three rings
    // and a timing of 2.
    pulseRings(p, *this, frame.width(), frame.height(), n, timing, timing / n, primaryColor,
               [this](double r, double g, const RepeatingAnimation& a) { return animated(r, g, a); });
}

LoadingPulseOutlineRepeater::LoadingPulseOutlineRepeater(double timing, int maxCounter, QSizeF frame, QColor color,
                                                         QWidget* parent)
    : LoadingFlagView(Starter::flip, timing, maxCounter, frame, color, parent)
{
}

void LoadingPulseOutlineRepeater::paintAnimation(QPainter& p)
{
    const int n = maxCounter;
    // Dividing by the count twice packs the starts into the first part of the duration: 0, 0.22
    // and 0.44 seconds for three rings and a timing of 2, so the rings follow each other closely.
    pulseRings(p, *this, frame.width(), frame.height(), n, timing, timing / n / n, primaryColor,
               [this](double r, double g, const RepeatingAnimation& a) { return animated(r, g, a); });
}

// ---- the three-balls family

LoadingThreeBallsRotation::LoadingThreeBallsRotation(double timing, int maxCounter, QSizeF frame, QColor color,
                                                     QWidget* parent)
    : LoadingFlagView(Starter::setTrue, timing, maxCounter, frame, color, parent)
{
}

// Half a turn is enough, because a row of equal balls looks the same upside down: the first ball
// ends where the last one was, and the restart at 0 does not show.
void LoadingThreeBallsRotation::paintAnimation(QPainter& p)
{
    const double w = frame.width(), h = frame.height(), t = timing;
    const int n = maxCounter;
    // The gap is a fixed 10 points, not a share of the frame. A width of 50 gives three balls of
    // 10, centred at 5, 25 and 45.
    const double share = shareOf(w, n, 10);
    const double diameter = std::min(share, h);
    rotateAbout(p, QPointF(w / 2, h / 2), animated(0, 180, anim(Curve::easeInOut, t, false)));
    for (int i = 0; i < n; ++i)
        disc(p, QPointF(i * (share + 10) + share / 2, h / 2), diameter, primaryColor);
}

// Passes setTrue, as the rotation view does, so the flag is set after each showing whatever it was
// before; the other views here flip it.
LoadingThreeBallsTriangle::LoadingThreeBallsTriangle(double timing, int maxCounter, QSizeF frame, QColor color,
                                                     QWidget* parent)
    : LoadingFlagView(Starter::setTrue, timing, maxCounter, frame, color, parent)
{
}

// The balls lie on one spot at rest, spread to the corners of a triangle and come back, while the
// whole group turns. Offsets are measured from the centre: at 150 by 150 the targets are (0, -50),
// (-50, 50) and (50, 50), and each ball is 50 wide.
void LoadingThreeBallsTriangle::paintAnimation(QPainter& p)
{
    const double w = frame.width(), h = frame.height(), t = timing;
    const auto spread = anim(Curve::easeInOut, t, true);
    // The turn is set before the balls are placed, so their offsets are in the rotated frame and
    // the triangle turns as one piece.
    rotateAbout(p, QPointF(w / 2, h / 2), animated(0, 360, anim(Curve::easeInOut, t, false)));
    // Always three balls, whatever the count.
    const QPointF targets[3] = {{0, -h / 3}, {-h / 3, h / 3}, {h / 3, h / 3}};
    for (const QPointF& target : targets) {
        const QPointF offset(animated(0, target.x(), spread), animated(0, target.y(), spread));
        disc(p, QPointF(w / 2, h / 2) + offset, std::min(w, h / 3), primaryColor);
    }
}
