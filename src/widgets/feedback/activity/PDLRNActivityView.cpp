/*
 * Draws an activity HUD over a host widget and drives it from the first show request to removal.
 * Property setters store a value, hand it to the child label or indicator and run
 * layoutSubviews(), which feeds measured sizes to the pure layout() and keeps the box size that
 * paintEvent() fills. show() and hide() may first wait on the dispatch clock, then move one alpha
 * and one scale that the graphics effect applies to box, labels and indicator together. Hiding
 * ends in done(), which runs the completion block and then tells the delegate. Timers and tasks
 * hold the HUD through a QPointer, as it can be deleted before they report back.
 */
#include "widgets/feedback/activity/PDLRNActivityView.h"

#include "platform/dispatch/Dispatch.h"
#include "widgets/feedback/helpers/AnimationCurve.h"
#include "widgets/feedback/helpers/DispatchTween.h"
#include "widgets/feedback/activity/PDLRNActivityViewDelegate.h"
#include "widgets/feedback/activity/RNBarProgressView.h"
#include "widgets/feedback/activity/RNRoundProgressView.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

using platform::Dispatch;

namespace {

// The large white spinner of mode 0: twelve spokes, one turn per second.
class HudSpinner : public QWidget {
public:
    explicit HudSpinner(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        resize(37, 37);
    }

protected:
    // Spins only while shown.
    void showEvent(QShowEvent*) override
    {
        // A new generation ends a tick chain left from an earlier showing, so two chains cannot
        // advance step_ together and double the speed.
        ++generation_;
        tick();
    }
    void hideEvent(QHideEvent*) override { ++generation_; }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        const double radius = std::min(width(), height()) / 2.0;
        for (int i = 0; i < 12; ++i) {
            // Adding 12 before the remainder keeps the age within 0 to 11 when i is below step_.
            // With step_ 3, spoke 3 has age 0 and alpha 1.0, while spoke 2 has age 11 and alpha
            // 0.23.
            const int age = (i - step_ + 12) % 12;
            QColor c(255, 255, 255);
            c.setAlphaF(1.0 - age * 0.07);
            p.setPen(QPen(c, radius * 0.17, Qt::SolidLine, Qt::RoundCap));
            p.save();
            p.rotate(i * 30.0);
            p.drawLine(QPointF(0, -radius * 0.5), QPointF(0, -radius * 0.9));
            p.restore();
        }
    }

private:
    // Each call queues one step a twelfth of a second ahead, and that step calls tick() again. The
    // chain ends when the spinner is deleted or generation_ has moved on, which hideEvent() brings
    // about.
    void tick()
    {
        QPointer<HudSpinner> self(this);
        const unsigned generation = generation_;
        Dispatch::mainAfter(1.0 / 12.0, [self, generation] {
            if (!self || self->generation_ != generation)
                return;
            self->step_ = (self->step_ + 1) % 12;
            self->update();
            self->tick();
        });
    }
    int step_ = 0;
    unsigned generation_ = 0;
};

QFont boldSystemFont(int size)
{
    QFont font;
    font.setPixelSize(size);
    font.setBold(true);
    return font;
}

} // namespace

// Draws the whole HUD (box, indicator, labels) with its alpha and zoom.
class PDLRNActivityView::Effect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    double opacity = 0.0;
    QTransform transform;

protected:
    void draw(QPainter* painter) override
    {
        if (opacity <= 0.0)
            return;
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->save();
        painter->setOpacity(opacity);
        const QRectF bounds = boundingRect();
        const QPointF centre = bounds.center();
        // Qt maps points through the left factor of a product first, so the result moves the
        // centre to the origin, applies scale and rotation there and moves it back. The centre of
        // the HUD therefore stays in place while it zooms.
        QTransform t;
        t.translate(centre.x(), centre.y());
        t = transform * t;
        t.translate(-centre.x(), -centre.y());
        painter->setWorldTransform(t, true);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }
};

// The order matters: setupDefaultValues() finds label_ still null and skips its label part,
// setupLabels() then reads the fonts, texts and colours just set, and updateIndicators() adds the
// spinner for mode 0.
PDLRNActivityView::PDLRNActivityView(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setGeometry(frame);
    tween_ = new feedback_anim::DispatchTween(this);
    effect_ = new Effect(this);
    setGraphicsEffect(effect_);
    setupDefaultValues();
    setupLabels();
    updateIndicators();
}

PDLRNActivityView* PDLRNActivityView::initWithView(QWidget* view)
{
    return new PDLRNActivityView(view ? view->rect() : QRect());
}

PDLRNActivityView::~PDLRNActivityView() = default;

// Puts the settings back to their defaults, on a new HUD or one in use. The custom view, progress,
// delegate, completion block, showStarted and pending timers are left as they are. Alpha drops to
// 0 as well, so call this before show(), not after it.
void PDLRNActivityView::setupDefaultValues()
{
    animationType = 0;
    mode_ = 0;
    labelText_.clear();
    detailsLabelText_.clear();
    opacity = 0.8f;
    color.reset();
    labelFont_ = boldSystemFont(16);
    labelColor_ = Qt::white;
    detailsLabelFont_ = boldSystemFont(12);
    detailsLabelColor_ = Qt::white;
    xOffset = yOffset = 0;
    dimBackground = false;
    margin = 20;
    cornerRadius = 10;
    graceTime = 0;
    minShowTime = 0;
    removeFromSuperViewOnHide = false;
    minSize = QSizeF();
    square = false;
    setAttribute(Qt::WA_TranslucentBackground);
    setAlpha(0.0);
    taskInProgress = false;
    rotationTransform = QTransform();
    method_ = nullptr;
    // Once the labels exist, the new settings reach them as property changes would.
    if (label_) {
        label_->setFont(labelFont_);
        label_->setText(labelText_);
        detailsLabel_->setFont(detailsLabelFont_);
        detailsLabel_->setText(detailsLabelText_);
        QPalette lp = label_->palette();
        lp.setColor(QPalette::WindowText, labelColor_);
        label_->setPalette(lp);
        QPalette dp = detailsLabel_->palette();
        dp.setColor(QPalette::WindowText, detailsLabelColor_);
        detailsLabel_->setPalette(dp);
        updateIndicators();
        observedChanged();
    }
}

void PDLRNActivityView::setupLabels()
{
    label_ = new QLabel(this);
    detailsLabel_ = new QLabel(this);
    for (QLabel* l : {label_, detailsLabel_}) {
        l->setGeometry(rect());
        l->setAlignment(Qt::AlignCenter);
        l->setAttribute(Qt::WA_TranslucentBackground);
    }
    label_->setFont(labelFont_);
    label_->setText(labelText_);
    detailsLabel_->setFont(detailsLabelFont_);
    detailsLabel_->setWordWrap(true);
    detailsLabel_->setText(detailsLabelText_);
    QPalette lp = label_->palette();
    lp.setColor(QPalette::WindowText, labelColor_);
    label_->setPalette(lp);
    QPalette dp = detailsLabel_->palette();
    dp.setColor(QPalette::WindowText, detailsLabelColor_);
    detailsLabel_->setPalette(dp);
}

// Makes indicator_ match mode_. A fitting indicator is kept for modes 0, 1, 3 and 4, so its state
// lives on. Mode 2 builds a new bar each time, mode 5 leaves none, and an unlisted mode keeps what
// is there.
void PDLRNActivityView::updateIndicators()
{
    auto replace = [this](QWidget* next) {
        if (indicator_ && indicator_ != next) {
            indicator_->hide();
            indicator_->setParent(nullptr);
            // The current custom view is only detached, so a later return to mode 4 can use it
            // again. One that setCustomView() has just replaced no longer matches customView_ and
            // is deleted like a built-in indicator.
            if (indicator_ != customView_)
                indicator_->deleteLater();
        }
        indicator_ = next;
        if (next) {
            next->setParent(this);
            next->show();
        }
    };
    switch (mode_) {
    case 0:
        if (!dynamic_cast<HudSpinner*>(indicator_.data()))
            replace(new HudSpinner(nullptr));
        break;
    case 1:
    case 3:
        if (!dynamic_cast<RNRoundProgressView*>(indicator_.data()))
            replace(new RNRoundProgressView());
        // Nothing clears the ring look once set.
        if (mode_ == 3)
            static_cast<RNRoundProgressView*>(indicator_.data())->setAnnular(true);
        break;
    case 2:
        replace(new RNBarProgressView());
        break;
    case 4:
        if (indicator_ != customView_)
            replace(customView_);
        break;
    case 5:
        replace(nullptr);
        break;
    default:
        break;
    }
}

void PDLRNActivityView::observedChanged()
{
    layoutSubviews();
    update();
}

void PDLRNActivityView::setMode(int mode)
{
    mode_ = mode;
    updateIndicators();
    observedChanged();
}

void PDLRNActivityView::setCustomView(QWidget* view)
{
    customView_ = view;
    updateIndicators();
    observedChanged();
}

void PDLRNActivityView::setLabelText(const QString& text)
{
    labelText_ = text;
    label_->setText(text);
    observedChanged();
}

void PDLRNActivityView::setLabelFont(const QFont& font)
{
    labelFont_ = font;
    label_->setFont(font);
    observedChanged();
}

void PDLRNActivityView::setLabelColor(const QColor& color_)
{
    labelColor_ = color_;
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, color_);
    label_->setPalette(p);
    observedChanged();
}

void PDLRNActivityView::setDetailsLabelText(const QString& text)
{
    detailsLabelText_ = text;
    detailsLabel_->setText(text);
    observedChanged();
}

void PDLRNActivityView::setDetailsLabelFont(const QFont& font)
{
    detailsLabelFont_ = font;
    detailsLabel_->setFont(font);
    observedChanged();
}

void PDLRNActivityView::setDetailsLabelColor(const QColor& color_)
{
    detailsLabelColor_ = color_;
    QPalette p = detailsLabel_->palette();
    p.setColor(QPalette::WindowText, color_);
    detailsLabel_->setPalette(p);
    observedChanged();
}

void PDLRNActivityView::setProgress(float progress)
{
    progress_ = progress;
    // Passed to a progress indicator; no new layout.
    if (auto* round = dynamic_cast<RNRoundProgressView*>(indicator_.data()))
        round->setProgress(progress);
    else if (auto* bar = dynamic_cast<RNBarProgressView*>(indicator_.data()))
        bar->setProgress(progress);
}

void PDLRNActivityView::setDelegate(PDLRNActivityViewDelegate* delegate, QObject* lifetime)
{
    delegate_ = delegate;
    delegateLifetime_ = lifetime;
    delegateHasLifetime_ = lifetime != nullptr;
}

PDLRNActivityViewDelegate* PDLRNActivityView::delegate() const
{
    // The flag tells a lifetime object that has died from one that was never given. In the second
    // case the raw pointer is returned as it is, so the delegate's owner must clear it before
    // deleting the delegate.
    if (delegateHasLifetime_ && !delegateLifetime_)
        return nullptr;
    return delegate_;
}

// ---- class operations

PDLRNActivityView* PDLRNActivityView::showHUDAddedTo(QWidget* view, bool animated)
{
    PDLRNActivityView* hud = initWithView(view);
    hud->setParent(view);
    hud->QWidget::show();
    hud->raise();
    hud->show(animated);
    return hud;
}

QList<PDLRNActivityView*> PDLRNActivityView::allHUDsForView(QWidget* view)
{
    QList<PDLRNActivityView*> huds;
    if (!view)
        return huds;
    for (QObject* child : view->children()) {
        if (auto* hud = dynamic_cast<PDLRNActivityView*>(child))
            huds.append(hud);
    }
    return huds;
}

PDLRNActivityView* PDLRNActivityView::HUDForView(QWidget* view)
{
    const QList<PDLRNActivityView*> huds = allHUDsForView(view);
    // raise() moves a widget to the end of its parent's children, so the last HUD is the topmost
    // one.
    return huds.isEmpty() ? nullptr : huds.last();
}

bool PDLRNActivityView::hideHUDForView(QWidget* view, bool animated)
{
    PDLRNActivityView* hud = HUDForView(view);
    if (!hud)
        return false;
    hud->removeFromSuperViewOnHide = true;
    hud->hide(animated);
    return true;
}

int PDLRNActivityView::hideAllHUDsForView(QWidget* view, bool animated)
{
    // The loop runs over a separate list, because a hide without animation can reach done() at
    // once and take the HUD out of view->children() while the loop is still going.
    const QList<PDLRNActivityView*> huds = allHUDsForView(view);
    for (PDLRNActivityView* hud : huds) {
        hud->removeFromSuperViewOnHide = true;
        hud->hide(animated);
    }
    return int(huds.size());
}

// ---- showing and hiding

void PDLRNActivityView::setAlpha(double alpha)
{
    alpha_ = alpha;
    if (effect_) {
        effect_->opacity = alpha;
        effect_->update();
    }
    // Like a view at (almost) zero alpha, a transparent HUD takes no clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents, alpha < 0.01);
    update();
}

void PDLRNActivityView::setScale(double scale)
{
    scale_ = scale;
    if (effect_) {
        QTransform t = rotationTransform;
        t.scale(scale, scale);
        effect_->transform = t;
        effect_->update();
    }
}

void PDLRNActivityView::show(bool animated)
{
    useAnimation = animated;
    if (graceTime > 0) {
        // Each waiting show takes its own token, so a second show() voids the first timer. With
        // tokens 1 and 2, the first callback finds graceTimer_ at 2 and does nothing.
        const unsigned token = ++tokenCounter_;
        graceTimer_ = token;
        QPointer<PDLRNActivityView> self(this);
        Dispatch::mainAfter(graceTime, [self, token] {
            if (self && self->graceTimer_ == token)
                self->handleGraceTimer();
        });
        return;
    }
    update();
    showUsingAnimation(useAnimation);
}

void PDLRNActivityView::handleGraceTimer()
{
    graceTimer_ = 0;
    // A show still wanted when its grace time is up takes effect, whether or
    // not it was made for a task; a hide in the meantime voids the timer.
    update();
    showUsingAnimation(useAnimation);
}

void PDLRNActivityView::showUsingAnimation(bool animated)
{
    if (!animated) {
        showStarted = Dispatch::now();
        tween_->stop();
        setScale(1.0);
        setAlpha(1.0);
        return;
    }
    // Type 1 shrinks all the way, from 1.5 to 1.0 here and on to 0.5 in hideUsingAnimation(),
    // while type 2 grows from 0.5 to 1.0 and then to 1.5. Other types only fade.
    const double fromScale = animationType == 1 ? 1.5 : animationType == 2 ? 0.5 : 1.0;
    setScale(fromScale);
    showStarted = Dispatch::now();
    const double fromAlpha = alpha_;
    QPointer<PDLRNActivityView> self(this);
    tween_->start(0.3, [self, fromAlpha, fromScale](double f) {
        if (!self)
            return;
        const double e = feedback_anim::ease(feedback_anim::Curve::easeInOut, f);
        self->setAlpha(fromAlpha + (1.0 - fromAlpha) * e);
        self->setScale(fromScale + (1.0 - fromScale) * e);
    });
}

// Hides now or, if the minimum time is not over, once it is. With minShowTime 1.0 and 0.4 seconds
// elapsed, the timer gets the remaining 0.6. A HUD that has not yet appeared has no showStarted,
// so it goes straight on to hideUsingAnimation().
void PDLRNActivityView::hide(bool animated)
{
    useAnimation = animated;
    // A hide before the grace time is up means the show never takes effect.
    graceTimer_ = 0;
    if (minShowTime > 0 && showStarted) {
        const double elapsed = Dispatch::now() - *showStarted;
        if (elapsed < minShowTime) {
            const unsigned token = ++tokenCounter_;
            minShowTimer_ = token;
            QPointer<PDLRNActivityView> self(this);
            Dispatch::mainAfter(minShowTime - elapsed, [self, token] {
                if (self && self->minShowTimer_ == token)
                    self->handleMinShowTimer();
            });
            return;
        }
    }
    hideUsingAnimation(useAnimation);
}

void PDLRNActivityView::handleMinShowTimer()
{
    minShowTimer_ = 0;
    hideUsingAnimation(useAnimation);
}

void PDLRNActivityView::hide(bool animated, double delay)
{
    // The generation is taken when the hide is asked for, so one cancelDelayedPerforms() voids the
    // hides requested before it, while a later request gets the new number and still runs.
    const unsigned generation = performGeneration_;
    QPointer<PDLRNActivityView> self(this);
    Dispatch::mainAfter(delay, [self, generation, animated] {
        if (self && self->performGeneration_ == generation)
            self->hide(animated);
    });
}

void PDLRNActivityView::cancelDelayedPerforms() { ++performGeneration_; }

void PDLRNActivityView::hideUsingAnimation(bool animated)
{
    // Without showStarted the HUD has not appeared or is already on its way out, so there is
    // nothing to fade and the code after this branch ends it at once.
    if (animated && showStarted) {
        const double toScale = animationType == 1 ? 0.5 : animationType == 2 ? 1.5 : 1.0;
        const double fromAlpha = alpha_;
        const double fromScale = scale_;
        QPointer<PDLRNActivityView> self(this);
        tween_->start(
            0.3,
            [self, fromAlpha, fromScale, toScale](double f) {
                if (!self)
                    return;
                // The target of 0.02 lies above the 0.01 limit in setAlpha(), so the fading HUD
                // keeps taking clicks until done() sets alpha to 0.
                const double e = feedback_anim::ease(feedback_anim::Curve::easeInOut, f);
                // Down to 0.02, not 0; `done` clears it.
                self->setAlpha(fromAlpha + (0.02 - fromAlpha) * e);
                self->setScale(fromScale + (toScale - fromScale) * e);
            },
            [self](bool) {
                if (self)
                    self->done();
            });
        // Cleared as soon as the fade starts, so a second hide() during it skips both the minimum
        // time and the animation.
        showStarted.reset();
        return;
    }
    tween_->stop();
    setAlpha(0.0);
    done();
    showStarted.reset();
}

// The end of a hide, in a fixed order: delayed hides are voided so that none left over strikes the
// next show, the HUD is taken out if asked for, then the completion block runs, and last the
// delegate hears of it.
void PDLRNActivityView::done()
{
    cancelDelayedPerforms();
    isFinished = true;
    setAlpha(0.0);
    if (removeFromSuperViewOnHide) {
        QWidget::hide();
        setParent(nullptr);
        deleteLater();
    }
    if (completionBlock) {
        // Moving the block out first makes it run once and lets it set a new completionBlock from
        // inside.
        Block block = std::move(completionBlock);
        completionBlock = nullptr;
        block();
    }
    if (PDLRNActivityViewDelegate* d = delegate())
        d->hudWasHidden(this);
}

// ---- tasks

void PDLRNActivityView::showWhileExecuting(Block method, bool animated)
{
    method_ = std::move(method);
    taskInProgress = true;
    // The worker gets its own copy of the task, because method_ can be replaced or cleared while
    // it runs. self is passed along but tested only back on the main thread, where the HUD lives.
    QPointer<PDLRNActivityView> self(this);
    Block task = method_;
    Dispatch::global([self, task] {
        if (task)
            task();
        Dispatch::main([self] {
            if (self)
                self->cleanUp();
        });
    });
    show(animated);
}

// The block runs on `queue`, or on the global dispatcher when that is null. Then cleanUp() hides
// the HUD on the main thread, and done() runs `completion`. If the block ends within graceTime,
// say after 0.2 of 0.5 seconds, that hide voids the timer and the box never appears.
void PDLRNActivityView::showAnimated(bool animated, Block block, platform::SerialQueue* queue, Block completion)
{
    taskInProgress = true;
    completionBlock = std::move(completion);
    QPointer<PDLRNActivityView> self(this);
    Block job = [self, block = std::move(block)] {
        if (block)
            block();
        Dispatch::main([self] {
            if (self)
                self->cleanUp();
        });
    };
    if (queue)
        queue->async(std::move(job));
    else
        Dispatch::global(std::move(job));
    show(animated);
}

void PDLRNActivityView::cleanUp()
{
    taskInProgress = false;
    method_ = nullptr;
    hide(useAnimation);
}

// ---- layout and drawing

PDLRNActivityView::LayoutResult PDLRNActivityView::layout(const LayoutInput& in)
{
    // Stacks indicator, label and details from top to bottom and centres them. For bounds of 320
    // by 480, margin 20, a 37 by 37 indicator and a 100 by 20 label, the contents are 100 wide and
    // 37 + 20 + 4 = 61 high, so the box is 140 by 101.
    constexpr double kPadding = 4;
    const QSizeF B = in.bounds;
    const double m = in.margin;
    // Four margins, one inside and one outside the box on both sides, so a width of 320 leaves
    // 240.
    const double maxWidth = B.width() - 4 * m;
    LayoutResult r;
    // An absent part (an invalid or negative size) takes no room.
    auto present = [](QSizeF s) { return QSizeF(std::max(0.0, s.width()), std::max(0.0, s.height())); };

    QSizeF indicator = present(in.indicator);
    indicator.setWidth(std::min(indicator.width(), maxWidth));
    double totalWidth = indicator.width();
    double totalHeight = indicator.height();

    QSizeF label = present(in.label);
    label.setWidth(std::min(label.width(), maxWidth));
    totalWidth = std::max(totalWidth, label.width());
    totalHeight += label.height();
    if (label.height() > 0 && indicator.height() > 0)
        totalHeight += kPadding;

    const double remainingHeight = B.height() - totalHeight - kPadding - 4 * m;
    const QSizeF details = present(in.details ? in.details(maxWidth, remainingHeight) : QSizeF());
    totalWidth = std::max(totalWidth, details.width());
    totalHeight += details.height();
    if (details.height() > 0 && (indicator.height() > 0 || label.height() > 0))
        totalHeight += kPadding;

    totalWidth += 2 * m;
    totalHeight += 2 * m;

    // Box top plus inner margin: round((480 - 101) / 2) = 190, and 20 more gives 210. The gaps
    // added below follow the same conditions as in the height sum above and must keep doing so, or
    // the contents would sit off centre.
    double y = std::round((B.height() - totalHeight) / 2) + m + in.yOffset;
    r.indicatorFrame = QRectF(std::round((B.width() - indicator.width()) / 2) + in.xOffset, y, indicator.width(),
                              indicator.height());
    y += indicator.height();
    if (label.height() > 0 && indicator.height() > 0)
        y += kPadding;
    r.labelFrame = QRectF(std::round((B.width() - label.width()) / 2) + in.xOffset, y, label.width(), label.height());
    y += label.height();
    if (details.height() > 0 && (indicator.height() > 0 || label.height() > 0))
        y += kPadding;
    r.detailsFrame =
        QRectF(std::round((B.width() - details.width()) / 2) + in.xOffset, y, details.width(), details.height());

    if (in.square) {
        // Each side grows only if a margin stays free at both ends, so the box can remain oblong:
        // a width of 320 sets the limit at 280, and a 140 by 300 box keeps its width. The frames
        // need no change, as the box grows evenly around the same centre.
        const double s = std::max(totalWidth, totalHeight);
        if (s <= B.width() - 2 * m)
            totalWidth = s;
        if (s <= B.height() - 2 * m)
            totalHeight = s;
    }
    r.size = QSizeF(std::max(totalWidth, in.minSize.width()), std::max(totalHeight, in.minSize.height()));
    return r;
}

void PDLRNActivityView::layoutSubviews()
{
    if (parentWidget() && geometry() != parentWidget()->rect()) {
        // Filling the superview triggers another pass through resizeEvent.
        setGeometry(parentWidget()->rect());
        return;
    }
    LayoutInput in;
    in.bounds = QSizeF(width(), height());
    in.margin = margin;
    in.xOffset = xOffset;
    in.yOffset = yOffset;
    in.indicator = indicator_ ? QSizeF(indicator_->size()) : QSizeF();
    const QFontMetricsF labelMetrics(labelFont_);
    in.label = labelText_.isEmpty() ? QSizeF()
                                    : QSizeF(std::ceil(labelMetrics.horizontalAdvance(labelText_)),
                                             std::ceil(labelMetrics.height()));
    const QString details = detailsLabelText_;
    const QFont detailsFont = detailsLabelFont_;
    in.details = [details, detailsFont](double maxWidth, double maxHeight) {
        if (details.isEmpty() || maxWidth <= 0)
            return QSizeF();
        const QFontMetricsF fm(detailsFont);
        const QRectF r = fm.boundingRect(QRectF(0, 0, maxWidth, 1e6), Qt::TextWordWrap | Qt::AlignHCenter, details);
        return QSizeF(std::ceil(r.width()), std::ceil(std::min(r.height(), std::max(0.0, maxHeight))));
    };
    in.square = square;
    in.minSize = minSize;
    const LayoutResult r = layout(in);
    if (indicator_)
        indicator_->setGeometry(r.indicatorFrame.toRect());
    label_->setGeometry(r.labelFrame.toRect());
    detailsLabel_->setGeometry(r.detailsFrame.toRect());
    size = r.size;
}

QRectF PDLRNActivityView::boxRect() const
{
    // Rounds the same way as layout(), so box and contents line up: a box 101 high in 480 has its
    // top at 190, and with margin 20 its contents start at 210.
    return QRectF(std::round((width() - size.width()) / 2) + xOffset, std::round((height() - size.height()) / 2) + yOffset,
                  size.width(), size.height());
}

void PDLRNActivityView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (dimBackground) {
        const QPointF centre(width() / 2.0, height() / 2.0);
        QRadialGradient gradient(centre, std::min(width(), height()));
        gradient.setColorAt(0, QColor(0, 0, 0, 0));
        gradient.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.75));
        // Beyond the end circle the last colour continues, so the corners are dimmed too.
        gradient.setSpread(QGradient::PadSpread);
        p.fillRect(rect(), gradient);
    }
    // `opacity` affects just this default black fill and is ignored once `color` is set, while
    // alpha_ fades the whole HUD through the effect.
    const QColor fill = color ? *color : QColor::fromRgbF(0, 0, 0, opacity);
    const QRectF box = boxRect();
    const double r = cornerRadius;
    QPainterPath path;
    path.moveTo(box.left() + r, box.top());
    path.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
    path.arcTo(QRectF(box.right() - 2 * r, box.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    path.arcTo(QRectF(box.left(), box.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
    path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
    path.closeSubpath();
    p.fillPath(path, fill);
}

void PDLRNActivityView::resizeEvent(QResizeEvent*) { layoutSubviews(); }

double PDLRNActivityView::orientationAngle(int orientation, bool* swapsSides)
{
    double angle = 0;
    bool swap = false;
    if (orientation == 4) {
        angle = -M_PI / 2;
        swap = true;
    } else if (orientation == 3) {
        angle = M_PI / 2;
        swap = true;
    } else if (orientation == 2) {
        angle = M_PI;
    }
    if (swapsSides)
        *swapsSides = swap;
    return angle;
}

void PDLRNActivityView::setTransformForCurrentOrientation(bool)
{
    if (parentWidget()) {
        setGeometry(parentWidget()->rect());
        update();
    }
    // A desktop window is always upright (portrait, value 1).
    const double angle = orientationAngle(1);
    rotationTransform = QTransform().rotateRadians(angle);
    setScale(scale_);
}

bool PDLRNActivityView::event(QEvent* event)
{
    // setParent() sends this event. After a detach parentWidget() is null and both steps are
    // skipped. Taking the parent's rectangle here makes the HUD fill its host as soon as it is
    // added.
    if (event->type() == QEvent::ParentChange && parentWidget() && parentWidget()->isWindow())
        setTransformForCurrentOrientation(false);
    if (event->type() == QEvent::ParentChange && parentWidget())
        setGeometry(parentWidget()->rect());
    return QWidget::event(event);
}
