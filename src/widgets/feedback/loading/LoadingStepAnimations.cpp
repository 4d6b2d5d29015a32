// Drawing of the seven step-driven loading animations: each element's
// appearance is a function of its index and the counter.
#include "widgets/feedback/loading/LoadingCircleBars.h"
#include "widgets/feedback/loading/LoadingCircleBlinks.h"
#include "widgets/feedback/loading/LoadingFiveLines.h"
#include "widgets/feedback/loading/LoadingFiveLinesPulse.h"
#include "widgets/feedback/loading/LoadingText.h"
#include "widgets/feedback/loading/LoadingThreeBalls.h"
#include "widgets/feedback/loading/LoadingThreeBallsBouncing.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

using feedback_anim::Curve;

namespace {

// The radius is capped at half the shorter side, so a caller can ask for a large one to get fully
// rounded ends. The five-line views pass 25: in a 50-point frame a line is 6 wide, so the radius
// used is 3.
void roundedRect(QPainter& p, const QRectF& rect, double radius, const QColor& color)
{
    const double r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(rect, r, r);
}

void disc(QPainter& p, QPointF centre, double diameter, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centre, diameter / 2, diameter / 2);
}

// Splits a width into n equal parts with n - 1 gaps between them: a width of 50 with three parts
// and gaps of 5 gives (50 - 10) / 3, about 13.3. With no elements the result is 0 rather than a
// division by zero.
double shareOf(double width, int n, double gap) { return n > 0 ? (width - gap * (n - 1)) / n : 0; }

// Clock-face opacity: the current element lit, the one before it at half.
// While the counter is 0 the last element counts as the one before, so the
// trail does not vanish for one step on every turn.
double clockOpacity(int i, int c, int n)
{
    if (i == c)
        return 1.0;
    // With n = 7, c = 0 puts element 6 at half and c = 3 puts element 2 there. These are step
    // targets; currentAppearance blends towards them, so the light fades instead of jumping.
    if (i == (c == 0 ? n - 1 : c - 1))
        return 0.5;
    return 0.0;
}

QSizeF squareOf(double size) { return QSizeF(size, size); }

// The heights come from currentAppearance, so a repaint between two ticks catches the lines part
// way. Each line is centred vertically and so grows and shrinks at both ends.
void fiveLinesLayout(QPainter& p, const LoadingStepView& view, const QColor& color)
{
    const double w = view.frame.width(), h = view.frame.height();
    const int n = view.maxCounter;
    const double gap = w / 10;
    // For w = 50 the gap is 5 and a line is (50 - 4 * 5) / 5 = 6 wide, so the lines start at 0,
    // 11, 22, 33 and 44 and the last one ends exactly at 50.
    const double lineWidth = shareOf(w, n, gap);
    for (int i = 0; i < n; ++i) {
        const double height = view.currentAppearance(i).height;
        roundedRect(p, QRectF(i * (lineWidth + gap), (h - height) / 2, lineWidth, height), 25, color);
    }
}

} // namespace

// ---- LoadingThreeBalls

LoadingThreeBalls::LoadingThreeBalls(QColor color, double size, double speed, QWidget* parent)
    : LoadingStepView(speed * 1, 3, squareOf(size), color, {Curve::linear, speed * 1, false}, parent)
{
}

LoadingStepView::Appearance LoadingThreeBalls::appearance(int index, int c) const
{
    Appearance a;
    a.scale = index == c ? 1.0 : 0.5;
    return a;
}

void LoadingThreeBalls::paintAnimation(QPainter& p)
{
    const double w = frame.width(), h = frame.height();
    // The shares have no gap: the space between balls comes from the resting ones being drawn at
    // half scale. The diameter is also limited by h, so a wide, low frame does not clip them.
    const double share = shareOf(w, maxCounter, 0);
    for (int i = 0; i < maxCounter; ++i)
        disc(p, QPointF(i * share + share / 2, h / 2), std::min(share, h) * currentAppearance(i).scale, primaryColor);
}

// ---- LoadingThreeBallsBouncing

LoadingThreeBallsBouncing::LoadingThreeBallsBouncing(QColor color, double size, double speed, QWidget* parent)
    : LoadingStepView(speed * 0.5, 3, squareOf(size), color, {Curve::easeInOut, 2 * speed * 0.5, false}, parent)
{
}

// A step animation here lasts twice the tick interval, so the next tick arrives while the balls
// are still moving. That causes no jump, because tick() takes their positions at that moment as
// the new starting point.
LoadingStepView::Appearance LoadingThreeBallsBouncing::appearance(int index, int c) const
{
    Appearance a;
    // y grows downwards, so the current ball aims a tenth of the height above the middle and the
    // others a tenth below it.
    a.offsetY = index == c ? -frame.height() / 10 : frame.height() / 10;
    return a;
}

void LoadingThreeBallsBouncing::paintAnimation(QPainter& p)
{
    const double w = frame.width(), h = frame.height();
    const double share = shareOf(w, maxCounter, 5);
    for (int i = 0; i < maxCounter; ++i)
        disc(p, QPointF(i * (share + 5) + share / 2, h / 2 + currentAppearance(i).offsetY), std::min(share, h),
             primaryColor);
}

// ---- LoadingFiveLines

LoadingFiveLines::LoadingFiveLines(QColor color, double size, double speed, QWidget* parent)
    : LoadingStepView(speed * 0.5, 5, squareOf(size), color, {Curve::easeInOut, speed * 0.5, false}, parent)
{
}

LoadingStepView::Appearance LoadingFiveLines::appearance(int index, int c) const
{
    Appearance a;
    // The current line is the short one.
    a.height = index == c ? frame.height() / 3 : frame.height();
    return a;
}

void LoadingFiveLines::paintAnimation(QPainter& p) { fiveLinesLayout(p, *this, primaryColor); }

// ---- LoadingFiveLinesPulse

LoadingFiveLinesPulse::LoadingFiveLinesPulse(QColor color, double size, double speed, QWidget* parent)
    : LoadingStepView(speed * 0.5, 5, squareOf(size), color, {Curve::easeOut, speed * 0.5, false}, parent)
{
}

// The counter runs 0, 1, 2, 3 and back to 0, although maxCounter is 5, because maxCounter is the
// number of lines to lay out and the pulse needs only four steps.
int LoadingFiveLinesPulse::nextCounter(int c) const { return c == 3 ? 0 : c + 1; }

LoadingStepView::Appearance LoadingFiveLinesPulse::appearance(int index, int c) const
{
    const bool full = (index == 2 && c == 0) || ((index == 1 || index == 3) && c == 1)
        || ((index == 0 || index == 4) && c == 2);
    Appearance a;
    a.height = full ? frame.height() : frame.height() / 2;
    return a;
}

void LoadingFiveLinesPulse::paintAnimation(QPainter& p) { fiveLinesLayout(p, *this, primaryColor); }

// ---- LoadingCircleBars

LoadingCircleBars::LoadingCircleBars(QColor color, double size, double speed, QWidget* parent)
    : LoadingStepView(speed * 0.25, 10, squareOf(size), color, {Curve::easeInOut, speed * 0.25, false}, parent)
{
}

LoadingStepView::Appearance LoadingCircleBars::appearance(int index, int c) const
{
    Appearance a;
    a.opacity = clockOpacity(index, c, maxCounter);
    return a;
}

void LoadingCircleBars::paintAnimation(QPainter& p)
{
    const double w = frame.width(), h = frame.height();
    const int n = maxCounter;
    // Ten bars in a 50-point frame are 5 wide and about 16.7 long, and the corner radius of 5 is
    // cut to 2.5.
    const double barWidth = h / n;
    for (int i = 0; i < n; ++i) {
        // Rotation and opacity build up on the painter, so each bar needs its own save and
        // restore; otherwise it would also inherit the turns of the bars before it.
        p.save();
        // Moves the origin to the middle for the turn and back again, so that every bar can be
        // drawn at the same top-centre spot. Bar 1 of 10 is turned by 36 degrees and bar 5 by 180,
        // which puts it at the bottom.
        p.translate(w / 2, h / 2);
        p.rotate(i * 360.0 / n);
        p.translate(-w / 2, -h / 2);
        p.setOpacity(currentAppearance(i).opacity);
        roundedRect(p, QRectF((w - barWidth) / 2, 0, barWidth, h / 3), 5, primaryColor);
        p.restore();
    }
}

// ---- LoadingCircleBlinks

LoadingCircleBlinks::LoadingCircleBlinks(QColor color, double size, double speed, QWidget* parent)
    : LoadingStepView(speed * 0.5, 7, squareOf(size), color, {Curve::easeInOut, speed * 0.5, false}, parent)
{
}

LoadingStepView::Appearance LoadingCircleBlinks::appearance(int index, int c) const
{
    Appearance a;
    a.opacity = clockOpacity(index, c, maxCounter);
    return a;
}

void LoadingCircleBlinks::paintAnimation(QPainter& p)
{
    const double w = frame.width(), h = frame.height();
    const int n = maxCounter;
    const double diameter = h / 5;
    for (int i = 0; i < n; ++i) {
        p.save();
        p.translate(w / 2, h / 2);
        p.rotate(i * 360.0 / n);
        p.translate(-w / 2, -h / 2);
        p.setOpacity(currentAppearance(i).opacity);
        // The centre lies half a diameter below the top edge, so the dot touches the frame from
        // inside before it is turned into its place, 360 / 7 degrees from its neighbour.
        disc(p, QPointF(w / 2, diameter / 2), diameter, primaryColor);
        p.restore();
    }
}

// ---- LoadingText

LoadingText::LoadingText(QColor color, double size, double speed, QWidget* parent)
    : LoadingStepView(speed * 0.25, 10, squareOf(size), color, {Curve::linear, 0.5, true}, parent),
      items{QStringLiteral("L"), QStringLiteral("o"), QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("i"),
            QStringLiteral("n"), QStringLiteral("g"), QStringLiteral("."), QStringLiteral("."), QStringLiteral(".")}
{
    // The row's width is left open: letters wider than the square reach past it.
    const QFontMetricsF fm(letterFont());
    double total = 0;
    for (const QString& item : items)
        total += fm.horizontalAdvance(item);
    // Only the widget gets wider; `frame` keeps the square size, and font size and vertical
    // placement still follow it. Rounding up keeps the last letter from losing a fraction of a
    // point.
    if (total > frame.width())
        setFixedWidth(int(std::ceil(total)));
}

// The constructor measures with this font and paintAnimation draws with it, so the reserved width
// fits the letters. A frame height of 50 gives 17 pixels; the lower limit of 1 is there because
// QFont accepts only pixel sizes above 0.
QFont LoadingText::letterFont() const
{
    QFont font;
    font.setPixelSize(std::max(1, int(std::round(frame.height() / 3))));
    font.setWeight(QFont::DemiBold);
    return font;
}

LoadingStepView::Appearance LoadingText::appearance(int index, int c) const
{
    Appearance a;
    // The lift is an eighth of the frame height, upwards. It is reached by a spring whose 0.5
    // second duration does not scale with the speed, while the ticks do.
    a.offsetY = index == c ? -frame.height() / 8 : 0.0;
    return a;
}

void LoadingText::paintAnimation(QPainter& p)
{
    const double w = width(), h = frame.height();
    const QFont font = letterFont();
    p.setFont(font);
    // Text is drawn with the pen, which paintEvent has switched off for the filled shapes.
    p.setPen(primaryColor);
    const QFontMetricsF fm(font);
    double total = 0;
    for (const QString& item : items)
        total += fm.horizontalAdvance(item);
    // The row's width is left open: it is as wide as its letters, centred.
    double x = (w - total) / 2;
    // Centres the box from ascent to descent, not the baseline itself: with h = 50, ascent 16 and
    // descent 4, the baseline is 31 and the box runs from 15 to 35.
    const double baseline = h / 2 + (fm.ascent() - fm.descent()) / 2;
    for (int i = 0; i < items.size(); ++i) {
        p.drawText(QPointF(x, baseline + currentAppearance(i).offsetY), items[i]);
        x += fm.horizontalAdvance(items[i]);
    }
}
