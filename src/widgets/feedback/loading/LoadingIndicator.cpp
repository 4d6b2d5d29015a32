/*
 * Turns a choice of animation, size and speed into a finished indicator widget. One table holds
 * the name, timing factor, element count and kind of each animation, and the name conversions, the
 * entry lookup and the factory all read from it. The constructor converts size and speed to points
 * and seconds, has makeView build the matching view, and places that view in its layout before
 * fixing its own size. A new animation needs both a table row and a case in makeView.
 */
#include "widgets/feedback/loading/LoadingIndicator.h"

#include "widgets/feedback/loading/LoadingBar.h"
#include "widgets/feedback/loading/LoadingBarStripes.h"
#include "widgets/feedback/loading/LoadingCircleBars.h"
#include "widgets/feedback/loading/LoadingCircleBlinks.h"
#include "widgets/feedback/loading/LoadingCircleRunner.h"
#include "widgets/feedback/loading/LoadingCircleTrim.h"
#include "widgets/feedback/loading/LoadingDoubleHelix.h"
#include "widgets/feedback/loading/LoadingFiveLines.h"
#include "widgets/feedback/loading/LoadingFiveLinesCenter.h"
#include "widgets/feedback/loading/LoadingFiveLinesChronological.h"
#include "widgets/feedback/loading/LoadingFiveLinesPulse.h"
#include "widgets/feedback/loading/LoadingFiveLinesWave.h"
#include "widgets/feedback/loading/LoadingHeart.h"
#include "widgets/feedback/loading/LoadingPulse.h"
#include "widgets/feedback/loading/LoadingPulseOutline.h"
#include "widgets/feedback/loading/LoadingPulseOutlineRepeater.h"
#include "widgets/feedback/loading/LoadingText.h"
#include "widgets/feedback/loading/LoadingThreeBalls.h"
#include "widgets/feedback/loading/LoadingThreeBallsBouncing.h"
#include "widgets/feedback/loading/LoadingThreeBallsRotation.h"
#include "widgets/feedback/loading/LoadingThreeBallsTriangle.h"

#include <QVBoxLayout>

#include <algorithm>

using A = LoadingIndicator::LoadingAnimation;

namespace {

// Describes one animation. The factor multiplies the speed in seconds to give the view's timing,
// and the raw name is what animationFromRawValue matches against.
struct Row {
    A animation;
    const char* raw;
    double factor;
    int count; // 0: the view has no element count
    bool stepDriven;
};

// The mapping from each animation to its view's timing factor and element count.
constexpr Row kTable[] = {
    {A::threeBalls, "threeBalls", 1, 3, true},
    {A::threeBallsRotation, "threeBallsRotation", 1.5, 3, false},
    {A::threeBallsBouncing, "threeBallsBouncing", 0.5, 3, true},
    {A::threeBallsTriangle, "threeBallsTriangle", 2, 3, false},
    {A::fiveLines, "fiveLines", 0.5, 5, true},
    {A::fiveLinesChronological, "fiveLinesChronological", 1, 5, false},
    {A::fiveLinesWave, "fiveLinesWave", 1, 5, false},
    {A::fiveLinesCenter, "fiveLinesCenter", 1, 5, false},
    {A::fiveLinesPulse, "fiveLinesPulse", 0.5, 5, true},
    {A::pulse, "pulse", 4, 3, false},
    {A::pulseOutline, "pulseOutline", 4, 3, false},
    {A::pulseOutlineRepeater, "pulseOutlineRepeater", 4, 3, false},
    {A::circleTrim, "circleTrim", 4, 0, false},
    {A::circleRunner, "circleRunner", 4, 0, false},
    {A::circleBlinks, "circleBlinks", 0.5, 7, true},
    {A::circleBars, "circleBars", 0.25, 10, true},
    {A::doubleHelix, "doubleHelix", 2, 10, false},
    {A::bar, "bar", 4, 0, false},
    {A::barStripes, "barStripes", 4, 0, false},
    {A::text, "text", 0.25, 10, true},
    {A::heart, "heart", 2, 0, false},
};

// Uses the enumerator's value as the index, so the rows must stand in the order in which the
// enumerators are declared. A row out of place would give another animation's name, factor and
// count without any error.
const Row& rowFor(A animation) { return kTable[static_cast<int>(animation)]; }

} // namespace

QList<A> LoadingIndicator::allAnimations()
{
    // The result follows the table's order, which is also the order of the cells in the showcase
    // grid.
    QList<A> all;
    for (const Row& row : kTable)
        all.append(row.animation);
    return all;
}

QList<LoadingIndicator::Size> LoadingIndicator::allSizes()
{
    return {Size::small, Size::medium, Size::large, Size::extraLarge};
}

QList<LoadingIndicator::Speed> LoadingIndicator::allSpeeds() { return {Speed::slow, Speed::normal, Speed::fast}; }

QString LoadingIndicator::rawValue(A animation) { return QString::fromLatin1(rowFor(animation).raw); }

// Edge length in points. A value outside the enumerators falls through to 50, the same as medium.
double LoadingIndicator::rawValue(Size size)
{
    switch (size) {
    case Size::small:
        return 25;
    case Size::medium:
        return 50;
    case Size::large:
        return 100;
    case Size::extraLarge:
        return 150;
    }
    return 50;
}

// Base duration in seconds, so a smaller number means a faster animation. The fallback after the
// switch equals normal.
double LoadingIndicator::rawValue(Speed speed)
{
    switch (speed) {
    case Speed::slow:
        return 1.0;
    case Speed::normal:
        return 0.5;
    case Speed::fast:
        return 0.25;
    }
    return 0.5;
}

std::optional<A> LoadingIndicator::animationFromRawValue(const QString& raw)
{
    for (const Row& row : kTable) {
        // The match is exact and case-sensitive: "pulse" is found, "Pulse" gives nullopt.
        if (raw == QLatin1String(row.raw))
            return row.animation;
    }
    return std::nullopt;
}

std::optional<LoadingIndicator::Size> LoadingIndicator::sizeFromRawValue(double raw)
{
    for (Size size : allSizes()) {
        // Comparing doubles with == works here because the four sizes are whole numbers and
        // exactly representable. There is no rounding to the nearest size: 50 gives medium, 49.9
        // gives nullopt.
        if (rawValue(size) == raw)
            return size;
    }
    return std::nullopt;
}

std::optional<LoadingIndicator::Speed> LoadingIndicator::speedFromRawValue(double raw)
{
    for (Speed speed : allSpeeds()) {
        // 1.0, 0.5 and 0.25 are powers of two and compare exactly. A speed such as 0.3 would not
        // be, so keep that in mind when adding one.
        if (rawValue(speed) == raw)
            return speed;
    }
    return std::nullopt;
}

LoadingIndicator::Entry LoadingIndicator::entryFor(A animation)
{
    const Row& row = rowFor(animation);
    Entry entry;
    entry.timingFactor = row.factor;
    // A count of 0 marks an animation without counted elements. The entry's elementCount is then
    // left untouched, so callers can tell "no count" from a number.
    if (row.count > 0)
        entry.elementCount = row.count;
    entry.stepDriven = row.stepDriven;
    return entry;
}

// The view is returned without a parent, so the caller has to take ownership, as the constructor
// does by adding it to its layout.
LoadingAnimationView* LoadingIndicator::makeView(A animation, const QColor& color, double size, double speed)
{
    const Row& row = rowFor(animation);
    // Used by the flag-driven views only: pulse at normal speed gets 0.5 * 4 = 2 seconds. The
    // step-driven views below are given the plain size and speed, so changing their factor or
    // count in the table does not reach them through this call.
    const double timing = speed * row.factor;
    const QSizeF frame(size, size);
    const int n = row.count;
    switch (animation) {
    case A::threeBalls:
        return new LoadingThreeBalls(color, size, speed);
    case A::threeBallsRotation:
        return new LoadingThreeBallsRotation(timing, n, frame, color);
    case A::threeBallsBouncing:
        return new LoadingThreeBallsBouncing(color, size, speed);
    case A::threeBallsTriangle:
        return new LoadingThreeBallsTriangle(timing, n, frame, color);
    case A::fiveLines:
        return new LoadingFiveLines(color, size, speed);
    case A::fiveLinesChronological:
        return new LoadingFiveLinesChronological(timing, n, frame, color);
    case A::fiveLinesWave:
        return new LoadingFiveLinesWave(timing, n, frame, color);
    case A::fiveLinesCenter:
        return new LoadingFiveLinesCenter(timing, n, frame, color);
    case A::fiveLinesPulse:
        return new LoadingFiveLinesPulse(color, size, speed);
    case A::pulse:
        return new LoadingPulse(timing, n, frame, color);
    case A::pulseOutline:
        return new LoadingPulseOutline(timing, n, frame, color);
    case A::pulseOutlineRepeater:
        return new LoadingPulseOutlineRepeater(timing, n, frame, color);
    case A::circleTrim:
        // The views without counted elements get a literal 0, which matches their table rows.
        return new LoadingCircleTrim(timing, 0, frame, color);
    case A::circleRunner:
        return new LoadingCircleRunner(timing, 0, frame, color);
    case A::circleBlinks:
        return new LoadingCircleBlinks(color, size, speed);
    case A::circleBars:
        return new LoadingCircleBars(color, size, speed);
    case A::doubleHelix:
        return new LoadingDoubleHelix(timing, n, frame, color);
    case A::bar:
        return new LoadingBar(timing, 0, frame, color);
    case A::barStripes:
        return new LoadingBarStripes(timing, 0, frame, color);
    case A::text:
        return new LoadingText(color, size, speed);
    case A::heart:
        return new LoadingHeart(timing, 0, frame, color);
    }
    return nullptr;
}

// The enum arguments are converted here once; from then on size and speed are plain numbers in
// points and seconds, and makeView is called with these members.
LoadingIndicator::LoadingIndicator(A animation_, const QColor& color_, Size size_, Speed speed_, QWidget* parent)
    : QWidget(parent), animation(animation_), size(rawValue(size_)), speed(rawValue(speed_)), color(color_)
{
    // Leaves the background unpainted, so whatever lies behind the indicator shows through around
    // the drawing.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = makeView(animation, color, size, speed);
    // Adding the view to the layout makes it a child of this widget, which then deletes it. The
    // view's width is read just below, so it must already have its size by then: content 80 wide
    // at size 50 would make the indicator 80 by 50.
    layout->addWidget(content_, 0, Qt::AlignCenter);
    // Square, except where an animation's content is wider than its frame.
    setFixedSize(std::max(int(size), content_->width()), int(size));
}
