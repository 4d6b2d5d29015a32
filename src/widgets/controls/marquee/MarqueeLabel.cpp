// The marquee label: relayout, the scroll cycle on the dispatch clock, the
// fade mask, pause and resume, and the class-wide notices. Frames are
// driven at 60 per second only while an animation runs.
#include "widgets/controls/marquee/MarqueeLabel.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/ui/Presenter.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Draws one line of text that slides through the label when it is too wide to fit. A hidden child
// label holds the text, font, colour and alignment; nothing of it is shown, and paintEvent draws
// from it. relayoutAndScroll stops what is running, works out the home frame and the away offset,
// builds both animations and hands them to runScrollCycle. From there frame() checks for the end
// of each animation, and the completion block starts the next cycle. Positions are not stored but
// worked out from the clocks whenever they are asked for, so stopping means dropping the
// animation.
const QString restartNotice = QStringLiteral("MLViewControllerRestart");
const QString labelizeNotice = QStringLiteral("MLShouldLabelize");
const QString animateNotice = QStringLiteral("MLShouldAnimate");
constexpr double machineEpsilon = 2.220446049250313e-16;
constexpr double widestText = 5461.0;
constexpr double fadeSetupDuration = 0.25; // the default length of an implicit change
constexpr double frameInterval = 1.0 / 60.0;

// Grows the rectangle outwards to whole units: x = 0.4 with a width of 10 becomes x = 0 with a
// width of 11.
QRectF integral(const QRectF& r)
{
    const double left = std::floor(r.left());
    const double top = std::floor(r.top());
    return QRectF(left, top, std::ceil(r.right()) - left, std::ceil(r.bottom()) - top);
}

void postNotice(const QString& name, QWidget* controller)
{
    // The pointer is stored as QObject*, the type the observer reads back out of the variant.
    platform::NotificationCenter::shared().post(
        name, {{QStringLiteral("controller"), QVariant::fromValue(static_cast<QObject*>(controller))}});
}

// A QFont has its size either in points or in pixels, and the other one reads as -1, so whichever
// is set gets scaled. Pixel sizes are rounded and kept at 1 or more, since Qt refuses zero.
QFont scaledFont(QFont font, double factor)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * factor))));
    return font;
}

} // namespace

// The fade is held to half the width so that the two bands cannot overlap: 150 on a frame 200 wide
// becomes 100. An empty frame therefore gives no fade at all.
MarqueeLabel::MarqueeLabel(const QRect& frame, SpeedLimit speed, double fadeLength, QWidget* parent)
    : QLabel(parent), speed_(speed), fadeLength_(std::min(fadeLength, frame.width() / 2.0))
{
    // The label is not visible yet, so Qt puts off the resize event until it is shown. That
    // matters because the sublabel does not exist before the next line.
    setGeometry(frame);
    installSublabel();
}

MarqueeLabel::MarqueeLabel(QWidget* parent) : MarqueeLabel(QRect(), SpeedLimit::duration(7.0), 0.0, parent) {}

MarqueeLabel::MarqueeLabel(const QRect& frame, QWidget* parent)
    : MarqueeLabel(frame, SpeedLimit::duration(7.0), 0.0, parent)
{
}

MarqueeLabel::~MarqueeLabel()
{
    // The observers hold a plain `this`, so they have to go before the label does.
    platform::NotificationCenter::shared().removeAll(this);
}

void MarqueeLabel::installSublabel()
{
    sublabel_ = new QLabel(this);
    sublabel_->setGeometry(rect());
    sublabel_->setProperty("tag", 700);
    sublabel_->hide(); // drawn by this label, moved by its animations
    QLabel::setWordWrap(false);
    setAttribute(Qt::WA_TransparentForMouseEvents, true); // no interaction until tap-to-scroll
    observeNotifications();
}

void MarqueeLabel::observeNotifications()
{
    auto& center = platform::NotificationCenter::shared();
    // Builds a handler that looks up the owner anew at every notice, so a label that has moved to
    // another parent follows its new controller. A notice without a controller is ignored.
    const auto forController = [this](void (MarqueeLabel::*action)()) {
        return [this, action](const QString&, const QVariantMap& info) {
            auto* controller = qobject_cast<QWidget*>(info.value(QStringLiteral("controller")).value<QObject*>());
            if (controller && controller == owningController())
                (this->*action)();
        };
    };
    center.observe(restartNotice, this, forController(&MarqueeLabel::restartLabel));
    center.observe(labelizeNotice, this, forController(&MarqueeLabel::labelizeOn));
    center.observe(animateNotice, this, forController(&MarqueeLabel::labelizeOff));
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The state of being merely inactive changes nothing: a window that loses the focus keeps
        // scrolling.
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                restartLabel();
            else if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended)
                shutdownLabel();
        });
    }
}

void MarqueeLabel::restartLabels(QWidget* controller)
{
    postNotice(restartNotice, controller);
}

void MarqueeLabel::labelizeLabels(QWidget* controller)
{
    postNotice(labelizeNotice, controller);
}

void MarqueeLabel::animateLabels(QWidget* controller)
{
    postNotice(animateNotice, controller);
}

// The nearest ancestor that is presented or is a window counts as the controller. The search
// begins at the parent, so a label without one has no owner and answers no notice.
QWidget* MarqueeLabel::owningController() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (platform::ui::Presenter::isPresented(w) || w->isWindow())
            return w;
    }
    return nullptr;
}

double MarqueeLabel::now() const
{
    return platform::Dispatch::now();
}

bool MarqueeLabel::isReady() const
{
    return parentWidget() && isVisible();
}

// --- properties --------------------------------------------------------------

void MarqueeLabel::setType(MarqueeType type)
{
    if (type_ == type)
        return;
    type_ = type;
    relayout();
}

void MarqueeLabel::setLabelize(bool on)
{
    if (labelize_ == on)
        return;
    labelize_ = on;
    relayout();
}

// Turning this on does not stop a pass under way; the completion block sees the flag and starts no
// further one. Only letting go, with the text at home, lays out again.
void MarqueeLabel::setHoldScrolling(bool on)
{
    const bool was = holdScrolling_;
    holdScrolling_ = on;
    if (was && !on && !isScrolledAway() && !labelize_ && needsScrolling())
        relayout();
}

void MarqueeLabel::setForceScrolling(bool on)
{
    if (forceScrolling_ == on)
        return;
    forceScrolling_ = on;
    if (!isScrolledAway() && !holdScrolling_ && !tapToScroll_ && needsScrolling())
        relayout();
}

void MarqueeLabel::setTapToScroll(bool on)
{
    if (tapToScroll_ == on)
        return;
    tapToScroll_ = on;
    userInteraction_ = on;
    // While tapping is off, mouse events pass through to whatever lies beneath the label.
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
}

void MarqueeLabel::setSpeed(SpeedLimit speed)
{
    const bool same = speed_ == speed;
    speed_ = speed;
    if (!same)
        relayout();
}

double MarqueeLabel::scrollDuration() const
{
    return speed_.kind == SpeedLimit::Kind::duration ? speed_.value : 0.0;
}

double MarqueeLabel::scrollRate() const
{
    return speed_.kind == SpeedLimit::Kind::rate ? speed_.value : 0.0;
}

void MarqueeLabel::setLeadingBuffer(double points)
{
    const bool changed = !(points == leadingBuffer_);
    leadingBuffer_ = points;
    if (changed)
        relayout();
}

void MarqueeLabel::setTrailingBuffer(double points)
{
    const bool changed = !(points == trailingBuffer_);
    trailingBuffer_ = points;
    if (changed)
        relayout();
}

void MarqueeLabel::setFadeLength(double points)
{
    const bool changed = !(points == fadeLength_);
    fadeLength_ = points;
    if (!changed)
        return;
    applyFadeMask(points, true);
    relayout();
}

// With a rate the time depends on the distance, so awayOffset_ must be set first: 337 units at a
// rate of 50 take 6.74 seconds.
double MarqueeLabel::scrollPassDuration() const
{
    if (speed_.kind == SpeedLimit::Kind::duration)
        return speed_.value;
    return std::fabs(awayOffset_) / speed_.value;
}

QString MarqueeLabel::text() const
{
    return sublabel_->text();
}

void MarqueeLabel::setText(const QString& text)
{
    if (sublabel_->text() == text)
        return;
    sublabel_->setText(text);
    relayout();
    QLabel::setText(sublabel_->text());
}

QFont MarqueeLabel::font() const
{
    return sublabel_->font();
}

void MarqueeLabel::setFont(const QFont& font)
{
    if (sublabel_->font() == font)
        return;
    sublabel_->setFont(font);
    QLabel::setFont(font);
    relayout();
}

QColor MarqueeLabel::textColor() const
{
    return sublabel_->palette().color(QPalette::WindowText);
}

void MarqueeLabel::setTextColor(const QColor& color)
{
    for (QWidget* w : {static_cast<QWidget*>(sublabel_), static_cast<QWidget*>(this)}) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::WindowText, color);
        w->setPalette(palette);
    }
    // A colour does not change the size of the text, so a repaint is enough and a running scroll
    // goes on undisturbed.
    update();
}

QColor MarqueeLabel::backgroundColor() const
{
    return sublabel_->property("backgroundColor").value<QColor>();
}

void MarqueeLabel::setBackgroundColor(const QColor& color)
{
    sublabel_->setProperty("backgroundColor", color);
    setProperty("backgroundColor", color);
    update();
}

// --- sizing ------------------------------------------------------------------

QSizeF MarqueeLabel::fittingSize(QSizeF, bool includingLeadingBuffer) const
{
    const QFontMetricsF metrics(sublabel_->font());
    QSizeF size(std::ceil(metrics.horizontalAdvance(sublabel_->text())), std::ceil(metrics.height()));
    if (includingLeadingBuffer)
        size.rwidth() += leadingBuffer_;
    return size;
}

QSizeF MarqueeLabel::expectedTextSize() const
{
    const QSizeF unlimited(DBL_MAX, DBL_MAX);
    return QSizeF(std::min(fittingSize(unlimited, false).width(), widestText), sublabel_->height());
}

QSize MarqueeLabel::sizeHint() const
{
    return fittingSize(QSizeF(DBL_MAX, DBL_MAX), true).toSize();
}

// A minimum width of zero lets a layout make the label narrower than its text, which is what gives
// it something to scroll.
QSize MarqueeLabel::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

// Not a plain query: when the font may shrink it also sets the scale factor that goes with the
// answer. In that case the text counts as too wide only if it does not fit even at the smallest
// size allowed.
bool MarqueeLabel::needsScrolling()
{
    if (sublabel_->text().isEmpty())
        return false;
    bool tooWide = false;
    if (adjustsFontSizeToFitWidth_) {
        const QFont smallest = scaledFont(sublabel_->font(), minimumScaleFactor_);
        const double w = std::ceil(QFontMetricsF(smallest).horizontalAdvance(sublabel_->text()));
        tooWide = w + machineEpsilon > width();
        sublabelMinimumScaleFactor_ = tooWide ? 1.0 : minimumScaleFactor_;
    } else {
        tooWide = expectedTextSize().width() + leadingBuffer_ > width() + machineEpsilon;
    }
    if (labelize_)
        return false;
    // A speed of zero or less never scrolls, which also keeps scrollPassDuration from dividing by
    // zero when the speed is a rate.
    return (tooWide || forceScrolling_) && speed_.value > 0.0;
}

// --- layout and the cycle -----------------------------------------------------

void MarqueeLabel::relayoutAndScroll(bool ignoringHold)
{
    // The steps below can lead back here, for example through the completion block that
    // stopAndReturnHome calls. The flag turns such nested calls away, so each way out has to clear
    // it.
    if (!isReady() || inRelayout_)
        return;
    inRelayout_ = true;
    const double E = expectedTextSize().width();
    updateGeometry();
    // Has to come before the home frame is replaced, since it compares the shown position with the
    // old frame to tell whether the text was away.
    stopAndReturnHome();
    const QRectF bounds(rect());
    const double lb = leadingBuffer_;
    const double tb = trailingBuffer_;

    // The text stays put: one copy, no offset, no mask, and the leading buffer kept free on the
    // side where the text begins. The font may be shrunk when painting.
    if (!needsScrolling()) {
        sublabelAdjustsFont_ = adjustsFontSizeToFitWidth_;
        sublabelMinimumScaleFactor_ = minimumScaleFactor_;
        sublabel_->setAlignment(alignment());
        const bool bufferRight = type_ == MarqueeType::rightLeft || type_ == MarqueeType::continuousReverse;
        const QRectF frame = integral(bufferRight ? QRectF(0, 0, bounds.width() - lb, bounds.height())
                                                  : QRectF(lb, 0, bounds.width() - lb, bounds.height()));
        homeLabelFrame_ = frame;
        awayOffset_ = 0.0;
        instanceCount_ = 1;
        instanceShift_ = 0.0;
        sublabel_->setGeometry(frame.toRect());
        mask_.reset();
        inRelayout_ = false;
        update();
        return;
    }

    sublabelAdjustsFont_ = false;
    sublabelMinimumScaleFactor_ = 0.0;
    const double gap = std::max({lb, tb, fadeLength_});
    switch (type_) {
    case MarqueeType::left:
    case MarqueeType::leftRight:
        homeLabelFrame_ = integral(QRectF(lb, 0, E, bounds.height()));
        // Brings the end of the text to the trailing buffer. In a label 200 wide, text of 317 with
        // buffers 0 and 20 gets 200 - 337 = -137, so its right end stops at 180.
        awayOffset_ = bounds.width() - (lb + E + tb);
        sublabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    case MarqueeType::right:
    case MarqueeType::rightLeft:
        homeLabelFrame_ = integral(QRectF(bounds.width() - (lb + E), 0, E, bounds.height()));
        // The mirror image: the same text starts at x = -117 and moves by +137, so its left end
        // stops at 20.
        awayOffset_ = (lb + tb + E) - bounds.width();
        sublabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case MarqueeType::continuous:
        homeLabelFrame_ = integral(QRectF(lb, 0, E, bounds.height()));
        // One pass covers the text and the gap, so that the next copy lands exactly on the home
        // position. Text of 317 with a gap of 20 moves by -337. The frame's rounded width is used
        // because the copies are drawn with it.
        awayOffset_ = -(gap + homeLabelFrame_.width());
        break;
    case MarqueeType::continuousReverse:
        homeLabelFrame_ = integral(QRectF(bounds.width() - (lb + E), 0, E, bounds.height()));
        awayOffset_ = gap + homeLabelFrame_.width();
        break;
    }

    const bool continuousType = type_ == MarqueeType::continuous || type_ == MarqueeType::continuousReverse;
    double startFade = 0.0;
    sublabel_->setGeometry(homeLabelFrame_.toRect());
    if (continuousType) {
        // Needs the frame and offset set above, both for itself and for scrollPassDuration.
        startFade = marqueeStartFadeTime(homeLabelFrame_.width(), awayOffset_, animationDelay_,
                                         scrollPassDuration(), animationCurve_);
        // Enough copies to fill the label, and one more for the room that opens behind them as
        // they move. Forced scrolling of text 50 wide with a buffer of 10 in a label of 200 gives
        // 4 + 1 = 5.
        instanceCount_ = int(std::ceil(bounds.width() / (E + lb))) + 1;
        instanceShift_ = -awayOffset_;
    } else {
        instanceCount_ = 1;
        instanceShift_ = 0.0;
    }

    const QList<MarqueeStep> sequence =
        scrollSequence_ ? *scrollSequence_
                        : defaultMarqueeSequence(type_, animationDelay_, scrollPassDuration(), animationCurve_,
                                                 startFade);
    applyFadeMask(fadeLength_, !labelize_);
    inRelayout_ = false;
    update();
    // On hold the label is fully laid out, mask included, but stays at home; startScrollNow passes
    // true to move it all the same.
    if (!ignoringHold && holdScrolling_)
        return;
    const ScrollAnimation scroller = makeMarqueeScrollAnimation(sequence, homeLabelFrame_.topLeft(), awayOffset_);
    const FadeAnimation fader = makeMarqueeFadeAnimation(sequence, scroller.total, type_);
    runScrollCycle(scroller, fader);
}

// Starts both animations together, each from the local time of its own clock. It calls itself
// again through the completion block with the same two animations, so a change of text or size
// needs a new layout to take effect.
void MarqueeLabel::runScrollCycle(const ScrollAnimation& scroller, const FadeAnimation& fader)
{
    if (!isReady() || scroller.animation.values.isEmpty())
        return; // a sequence that takes no time moves nothing
    scrollCycleWillBegin();
    const double total = scroller.total;
    if (fadeLength_ > 0.0 && mask_) {
        // The edge fades take over from the set-up fade. Its end colours are stored first, so that
        // the mask has them once the cycle's own animation is gone.
        if (mask_->setupFade && !mask_->setupFade->animation.values.isEmpty())
            mask_->colors = mask_->setupFade->animation.values.last();
        mask_->setupFade.reset();
        if (fader.animation) {
            Mask::Running running{*fader.animation, mask_->clock.localTime(now()), {}};
            running.animation.duration = total;
            mask_->gradient = running;
        }
    }
    // The block is stored in the label and may run when the label is on its way out, hence the
    // guarded pointer.
    QPointer<MarqueeLabel> self(this);
    scrollCompletionBlock = [self, scroller, fader](bool finished) {
        if (!self)
            return;
        self->scrollCycleDidEnd(finished);
        // Checked after scrollCycleDidEnd, which may itself have changed the label. A scroll_
        // still present means either that a new cycle has begun or that the finished one is kept
        // at its end, as with `left` and `right`, which therefore run once.
        if (!self->isVisible() || self->scroll_ || !finished || !self->scrollCompletionBlock ||
            !self->needsScrolling() || self->tapToScroll_ || self->holdScrolling_)
            return;
        self->runScrollCycle(scroller, fader);
    };
    RunningScroll running{scroller.animation, layerClock_.localTime(now()), false};
    running.animation.duration = total;
    running.animation.completionKey = QStringLiteral("MLAnimationCompletion");
    // These types have no way back in their default sequence, so the animation is kept after its
    // end and the text rests at its last value.
    if (type_ == MarqueeType::left || type_ == MarqueeType::right) {
        running.animation.removedOnCompletion = false;
        running.animation.fillsForwards = true;
    }
    scroll_ = running;
    scheduleFrame();
    update();
}

// At most one frame is pending at a time, so calling this repeatedly does no harm.
void MarqueeLabel::scheduleFrame()
{
    if (frameScheduled_)
        return;
    frameScheduled_ = true;
    const quint64 generation = frameGeneration_;
    QPointer<MarqueeLabel> self(this);
    platform::Dispatch::mainAfter(frameInterval, [self, generation] {
        // A callback from before the last stop carries an old generation. It must leave at once
        // without clearing frameScheduled_, which may by now belong to a newer frame.
        if (!self || generation != self->frameGeneration_)
            return;
        self->frameScheduled_ = false;
        self->frame();
    });
}

// Ends what has run its time, repaints, and asks for another frame while anything is left to
// animate. Ends are noticed only here, so an animation can overrun by up to a frame; the drawn
// value is clamped meanwhile.
void MarqueeLabel::frame()
{
    const double t = now();
    bool running = false;
    if (mask_) {
        const double local = mask_->clock.localTime(t);
        if (mask_->gradient && local - mask_->gradient->start >= mask_->gradient->animation.duration)
            mask_->gradient.reset();
        if (mask_->setupFade && local - mask_->setupFade->start >= mask_->setupFade->animation.duration)
            animationDidStop(true, true);
        running = mask_ && (mask_->gradient || mask_->setupFade);
    }
    if (scroll_ && !scroll_->finished) {
        if (layerClock_.localTime(t) - scroll_->start >= scroll_->animation.duration) {
            // scroll_ is cleared or marked before animationDidStop is called, because the
            // completion block reads it to decide on another cycle.
            if (scroll_->animation.removedOnCompletion)
                scroll_.reset();
            else
                scroll_->finished = true; // stays at its last value
            animationDidStop(false, true);
        }
    }
    // Looked at afresh, since the completion block may just have started a new cycle.
    if ((scroll_ && !scroll_->finished) || (mask_ && (mask_->gradient || mask_->setupFade)))
        running = true;
    update();
    if (running)
        scheduleFrame();
}

void MarqueeLabel::animationDidStop(bool fadeSetup, bool finished)
{
    if (fadeSetup) {
        // Takes over the end colours for good before the fade is dropped; otherwise the mask would
        // fall back to those it had before.
        if (mask_ && mask_->setupFade && !mask_->setupFade->animation.values.isEmpty())
            mask_->colors = mask_->setupFade->animation.values.last();
        if (mask_)
            mask_->setupFade.reset();
        return;
    }
    if (scrollCompletionBlock) {
        // Runs a copy, because the block may start a new cycle and so replace the stored function
        // while it is still executing.
        const std::function<void(bool)> block = scrollCompletionBlock;
        block(finished);
    }
}

// Safe order for a stop: note whether the text was away, drop the animations, then report. The
// block hears `false`, which keeps it from starting again, and is called only if the text had left
// home.
void MarqueeLabel::stopAndReturnHome()
{
    const bool wasAway = isScrolledAway();
    if (mask_) {
        mask_->gradient.reset();
        mask_->setupFade.reset();
    }
    scroll_.reset();
    // Makes the pending frame callback void, so the flag can be cleared and a new frame scheduled
    // right away.
    ++frameGeneration_;
    frameScheduled_ = false;
    if (wasAway && scrollCompletionBlock) {
        const std::function<void(bool)> block = scrollCompletionBlock;
        block(false);
    }
    scrollCompletionBlock = nullptr;
    update();
}

void MarqueeLabel::restartLabel()
{
    stopAndReturnHome();
    applyFadeMask(fadeLength_, false);
    if (needsScrolling() && !tapToScroll_ && !holdScrolling_)
        relayout();
}

void MarqueeLabel::shutdownLabel()
{
    stopAndReturnHome();
    applyFadeMask(fadeLength_, false);
}

// Stops first, while the old frame can still tell whether the text was away. With the frame empty,
// painting uses the whole label instead.
void MarqueeLabel::resetHomePosition()
{
    stopAndReturnHome();
    homeLabelFrame_ = QRectF();
    awayOffset_ = 0.0;
}

// Does nothing while the text is away, so a tap in mid-pass does not start it over. That includes
// `left` and `right` text resting at its far end.
void MarqueeLabel::startScrollNow()
{
    if (needsScrolling() && !isScrolledAway())
        relayoutAndScroll(true);
}

void MarqueeLabel::labelWasTapped()
{
    startScrollNow();
}

void MarqueeLabel::labelizeOn()
{
    setLabelize(true);
}

void MarqueeLabel::labelizeOff()
{
    setLabelize(false);
}

// --- presentation ---------------------------------------------------------------

std::optional<QPointF> MarqueeLabel::presentationPosition() const
{
    if (!scroll_)
        return std::nullopt;
    const KeyframeAnimation<QPointF>& animation = scroll_->animation;
    if (scroll_->finished || !(animation.duration > 0.0))
        return animation.values.isEmpty() ? homeLabelFrame_.topLeft() : animation.values.last();
    const double fraction = (layerClock_.localTime(now()) - scroll_->start) / animation.duration;
    return evaluate(animation, std::clamp(fraction, 0.0, 1.0));
}

bool MarqueeLabel::scrollPaused() const
{
    return layerClock_.speed == 0.0;
}

bool MarqueeLabel::isScrolledAway() const
{
    const std::optional<QPointF> position = presentationPosition();
    // An exact comparison is enough: between two equal keys the mix gives the home value
    // unchanged, so the delay at the start counts as being at home.
    return position && position->x() != homeLabelFrame_.x();
}

// The share of the full offset covered so far: 0 at home, 1 at the away position, and falling
// again on the way back. With no offset the division is avoided.
std::optional<double> MarqueeLabel::scrollProgress() const
{
    const std::optional<QPointF> position = presentationPosition();
    if (!position)
        return std::nullopt;
    if (awayOffset_ == 0.0)
        return 0.0;
    return std::fabs((position->x() - homeLabelFrame_.x()) / awayOffset_);
}

// Has no effect during the delay before the text moves. The label and the mask have separate
// clocks, and both are stopped at the same moment so that the fades stay with the text.
void MarqueeLabel::pauseScrolling()
{
    if (scrollPaused() || !isScrolledAway())
        return;
    const double t = now();
    layerClock_.pause(t);
    if (mask_)
        mask_->clock.pause(t);
}

void MarqueeLabel::resumeScrolling()
{
    if (!scrollPaused())
        return;
    const double t = now();
    layerClock_.resume(t);
    if (mask_)
        mask_->clock.resume(t);
    scheduleFrame();
}

// Turns a point in the label into one in the text, also when it lies on the neighbouring copy.
// With text 317 wide and a gap of 20 the second copy covers 337 to 654, so x = 340 from the first
// copy's origin becomes 3. A point in the gap gives no value, and without a scroll the point comes
// back as it is.
std::optional<QPointF> MarqueeLabel::textPoint(QPointF labelPoint) const
{
    const std::optional<QPointF> origin = presentationPosition();
    if (!origin)
        return labelPoint;
    const QPointF q = labelPoint - *origin;
    const double w = sublabel_->geometry().width();
    const double g = std::max({leadingBuffer_, trailingBuffer_, fadeLength_});
    QList<std::pair<double, double>> spans{{0.0, w}};
    if (type_ == MarqueeType::continuous)
        spans.append({w + g, 2 * w + g});
    else if (type_ == MarqueeType::continuousReverse)
        spans.append({-(w + g), -g}); // the copy on the left, where it is drawn
    for (const auto& [lower, upper] : spans) {
        if (lower <= q.x() && q.x() < upper)
            return QPointF(q.x() - lower, q.y());
    }
    return std::nullopt;
}

// Sets the mask for a label at rest, either at once or over the set-up time. Whatever fade was
// running is dropped, so runScrollCycle has to come after this. A length of zero or less removes
// the mask.
void MarqueeLabel::applyFadeMask(double length, bool animated)
{
    if (mask_) {
        mask_->gradient.reset();
        mask_->setupFade.reset();
    }
    if (!(length > 0.0)) {
        mask_.reset();
        update();
        return;
    }
    if (!mask_)
        mask_ = Mask{};
    mask_->locations = marqueeMaskLocations(length, width());
    const FadeAlphas resting = marqueeRestingAlphas(type_, needsScrolling());
    if (!animated) {
        mask_->colors = resting;
    } else {
        KeyframeAnimation<FadeAlphas> setup;
        setup.keyPath = QStringLiteral("colors");
        setup.keyTimes = {0.0f, 1.0f};
        // Starts from the stored colours, which stay as they are until the fade ends and
        // animationDidStop takes over the new ones.
        setup.values = {mask_->colors, resting};
        setup.duration = fadeSetupDuration;
        setup.removedOnCompletion = false;
        setup.fillsForwards = true;
        setup.isFadeSetup = true;
        mask_->setupFade = Mask::Running{setup, mask_->clock.localTime(now()), mask_->colors};
        scheduleFrame();
    }
    update();
}

std::array<float, 4> MarqueeLabel::maskLocations() const
{
    return mask_ ? mask_->locations : std::array<float, 4>{0, 0, 1, 1};
}

FadeAlphas MarqueeLabel::maskAlphas() const
{
    return mask_ ? mask_->colors : FadeAlphas{1, 1, 1, 1};
}

// The cycle's own fade comes before the set-up fade, and the stored colours count only when
// neither is running.
FadeAlphas MarqueeLabel::presentedMaskAlphas() const
{
    if (!mask_)
        return {1, 1, 1, 1};
    const double local = mask_->clock.localTime(now());
    if (mask_->gradient) {
        const auto& running = *mask_->gradient;
        const double fraction = running.animation.duration > 0 ? (local - running.start) / running.animation.duration : 1.0;
        return evaluate(running.animation, std::clamp(fraction, 0.0, 1.0));
    }
    if (mask_->setupFade) {
        const auto& running = *mask_->setupFade;
        const double fraction = (local - running.start) / running.animation.duration;
        return evaluate(running.animation, std::clamp(fraction, 0.0, 1.0));
    }
    return mask_->colors;
}

// --- events -------------------------------------------------------------------

void MarqueeLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor background = backgroundColor();
    if (background.isValid() && background.alpha() > 0)
        painter.fillRect(rect(), background);
    if (sublabel_->text().isEmpty() || width() <= 0 || height() <= 0)
        return;

    // The text goes into an image of its own so that the mask can cut into it without touching the
    // background already painted. The image is sized in device pixels to stay sharp on dense
    // screens.
    const qreal ratio = devicePixelRatioF();
    QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter text(&layer);
        text.setRenderHint(QPainter::TextAntialiasing);
        QFont font = sublabel_->font();
        const QRectF home = homeLabelFrame_.isNull() ? QRectF(rect()) : homeLabelFrame_;
        if (sublabelAdjustsFont_) {
            const double natural = QFontMetricsF(font).horizontalAdvance(sublabel_->text());
            // Shrinks just enough to fit, but not below the smallest factor: text 400 wide in a
            // frame of 200 is scaled by 0.5, or by 0.7 if that is the limit.
            if (natural > home.width() && natural > 0)
                font = scaledFont(font, std::max(home.width() / natural, sublabelMinimumScaleFactor_));
        }
        text.setFont(font);
        text.setPen(textColor());
        const QPointF origin = presentationPosition().value_or(home.topLeft());
        // The copies stand side by side at the distance of one pass, to the right for `continuous`
        // and to the left for `continuousReverse`.
        for (int k = 0; k < std::max(instanceCount_, 1); ++k) {
            const QRectF frame(origin + QPointF(k * instanceShift_, 0), home.size());
            text.drawText(frame, int(sublabel_->alignment()) | Qt::TextSingleLine, sublabel_->text());
        }
        if (mask_) {
            const FadeAlphas alphas = presentedMaskAlphas();
            QLinearGradient gradient(0, 0, width(), 0);
            // Qt ignores gradient stops outside 0 to 1, so the positions are clamped, and the
            // opacities as well.
            for (size_t i = 0; i < alphas.size(); ++i)
                gradient.setColorAt(std::clamp<double>(mask_->locations[i], 0.0, 1.0),
                                    QColor::fromRgbF(0, 0, 0, float(std::clamp(alphas[i], 0.0, 1.0))));
            // This mode keeps the text and multiplies it by the gradient's opacity; the black of
            // the gradient itself does not show.
            text.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            text.fillRect(QRectF(rect()), gradient);
        }
    }
    painter.drawImage(QPointF(0, 0), layer);
}

void MarqueeLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    relayout();
}

void MarqueeLabel::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    relayout();
}

void MarqueeLabel::hideEvent(QHideEvent* event)
{
    QLabel::hideEvent(event);
    // A hidden label keeps no animation running; showing it again lays it out from the start.
    shutdownLabel();
}

void MarqueeLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Only a left button let go inside the label counts, so a press can be called off by moving
    // out first.
    if (tapToScroll_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        labelWasTapped();
}

// Shows a single marquee label at a fixed place. The label is made with an empty frame, so its
// fade length is 0 and the text runs to the edges without a mask.
ViewControllerxxxx::ViewControllerxxxx(QWidget* parent) : QWidget(parent)
{
    label_ = new MarqueeLabel(this);
    label_->setText(QStringLiteral("This is a long text that will scroll horizontally"));
    label_->setGeometry(0, 0, 200, 30);
}
