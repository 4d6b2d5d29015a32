// Masonry containers over the pure placement of MasonryLayout. Children are
// measured at the cross length of their line (or span), placed, and the
// container takes the union's length along the stacking direction. The first
// measurement applies at once; later changes one main-queue turn later, with
// the animation settings stored from the last update that differed.
#include "widgets/controls/masonry/Masonry.h"

#include "platform/dispatch/Dispatch.h"
#include "widgets/feedback/helpers/DispatchTween.h"

#include <QEvent>
#include <QResizeEvent>

#include <cmath>

namespace {

// The mode is a dynamic Qt property, so a plain ancestor widget can carry it for the containers
// below it.
const char* const placementModeProperty = "masonryPlacementMode";

// Unset spacing becomes 8, while an explicit zero, negative or NaN value becomes 0 because only
// values above zero pass the comparison.
double resolvedSpacing(const std::optional<double>& spacing)
{
    if (!spacing)
        return 8.0;
    return *spacing > 0.0 ? *spacing : 0.0;
}

bool sameAnimation(const std::optional<MasonryAnimation>& a, const std::optional<MasonryAnimation>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Both sides agree on having a value here, so testing `a` alone is enough before dereferencing
    // the two.
    return !a || *a == *b;
}

} // namespace

bool MasonryTransaction::differsFrom(const MasonryTransaction& other) const
{
    return !sameAnimation(animation, other.animation) || disablesAnimations != other.disablesAnimations ||
           isContinuous != other.isContinuous;
}

void setMasonryPlacementMode(QWidget* widget, MasonryPlacementMode mode)
{
    if (!widget)
        return;
    // Stored before the relayouts below, since each of them looks the mode up again through
    // masonryPlacementMode().
    widget->setProperty(placementModeProperty, int(mode));
    if (auto* masonry = dynamic_cast<Masonry*>(widget))
        masonry->relayout();
    // The search is recursive, so nested containers are laid out again too; one that has a nearer
    // setting of its own keeps it.
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (auto* masonry = dynamic_cast<Masonry*>(child))
            masonry->relayout();
    }
}

// Walks from the widget itself upwards and the nearest set value wins. A stored number other than
// `order` reads as `fill`, as does having no setting.
MasonryPlacementMode masonryPlacementMode(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(placementModeProperty);
        if (value.isValid())
            return value.toInt() == int(MasonryPlacementMode::order) ? MasonryPlacementMode::order
                                                                      : MasonryPlacementMode::fill;
    }
    return MasonryPlacementMode::fill;
}

Masonry::Masonry(MasonryAxis axis, MasonryLines lines, MasonrySpacing spacing, QList<QWidget*> content,
                 QWidget* parent)
    : QWidget(parent), axis_(axis), lines_(lines), spacing_(spacing)
{
    for (QWidget* child : content) {
        if (!child)
            continue;
        child->setParent(this);
        // setParent() hides a widget, so it must be shown again explicitly.
        child->show();
        content_.append(child);
    }
    // This pass uses up the immediate first measurement, so a different content size found later
    // takes the deferred path in contentSizeMeasured().
    relayout();
}

Masonry::Masonry(MasonryAxis axis, MasonryLines lines, MasonrySpacing spacing, MasonryItems items,
                 QWidget* parent)
    : QWidget(parent), axis_(axis), lines_(lines), spacing_(spacing), items_(std::move(items))
{
    rebuildItems();
    relayout();
}

Masonry::~Masonry() = default;

double Masonry::horizontalSpacing() const
{
    return resolvedSpacing(spacing_.horizontal);
}

double Masonry::verticalSpacing() const
{
    return resolvedSpacing(spacing_.vertical);
}

void Masonry::setItems(MasonryItems items, const MasonryTransaction& transaction)
{
    // Called before relayout() so that its queued update is posted ahead of the length change;
    // when the queue runs in order, the new length already uses these animation settings.
    observe(transaction);
    items_ = std::move(items);
    rebuildItems();
    relayout();
}

void Masonry::setLines(MasonryLines lines, const MasonryTransaction& transaction)
{
    observe(transaction);
    lines_ = lines;
    relayout();
}

void Masonry::observe(const MasonryTransaction& incoming)
{
    if (!incoming.differsFrom(transaction_))
        return;
    QPointer<Masonry> self(this);
    platform::Dispatch::main([self, incoming] {
        if (self)
            self->transaction_ = incoming;
    });
}

// Matches views to data by id, reusing existing ones and calling itemContent only for ids without
// a view. With views a, b, c and new ids b, d, b: b is reused, d is created, the second b is
// skipped, and a and c are deleted.
void Masonry::rebuildItems()
{
    // Static content wins over data; data without an id or a view shows nothing.
    if (!content_.isEmpty() || !items_ || !items_->id || !items_->itemContent) {
        for (QWidget* widget : std::as_const(keyed_))
            delete widget;
        keyed_.clear();
        shown_.clear();
        shownIndices_.clear();
        return;
    }
    QHash<QString, QWidget*> kept;
    shown_.clear();
    shownIndices_.clear();
    for (qsizetype i = 0; i < items_->count; ++i) {
        const QString key = items_->id(i);
        if (kept.contains(key))
            continue; // one view per identity
        // Taking the view out of `keyed_` leaves only the views whose ids are gone, which the last
        // loop deletes.
        QWidget* widget = keyed_.take(key);
        if (!widget) {
            widget = items_->itemContent(i);
            if (!widget)
                continue;
            widget->setParent(this);
            widget->show();
        }
        kept.insert(key, widget);
        shown_.append(widget);
        // Keeps the data index beside the view, as skipped items make the two differ: if item 1 of
        // three is a duplicate, the indices are 0 and 2, and the second view asks for the span of
        // item 2.
        shownIndices_.append(i);
    }
    for (QWidget* stale : std::as_const(keyed_))
        delete stale;
    keyed_ = std::move(kept);
}

QList<QWidget*> Masonry::itemWidgets() const
{
    if (!content_.isEmpty()) {
        QList<QWidget*> widgets;
        // The guarded pointers turn null when a child is deleted elsewhere, and such children drop
        // out of the layout.
        for (const QPointer<QWidget>& child : content_) {
            if (child)
                widgets.append(child);
        }
        return widgets;
    }
    return shown_;
}

MasonryLayout Masonry::layoutFor(QSizeF offered) const
{
    MasonryLayout layout;
    layout.axis = axis_;
    layout.horizontalSpacing = horizontalSpacing();
    layout.lines = lines_;
    layout.size = offered;
    layout.verticalSpacing = verticalSpacing();
    return layout;
}

// Vertical containers ask for the height at the rounded cross length but return the exact one:
// 106.67 queries width 107 and keeps 106.67. Horizontal ones use the hinted width whatever the
// cross length. An invalid hint of -1 counts as 0.
QSizeF Masonry::measure(QWidget* child, double crossLength) const
{
    const int cross = int(std::lround(crossLength));
    if (axis_ == MasonryAxis::vertical) {
        const int height = child->hasHeightForWidth() ? child->heightForWidth(cross) : child->sizeHint().height();
        return QSizeF(crossLength, std::max(height, 0));
    }
    return QSizeF(std::max(child->sizeHint().width(), 0), crossLength);
}

void Masonry::relayout()
{
    // Moving children can trigger another layout request while the loop is running; the flag drops
    // such nested calls.
    if (laying_)
        return;
    laying_ = true;
    const MasonryLayout layout = layoutFor(QSizeF(size()));
    const qint64 n = layout.lineCount();
    const double lineSize = layout.lineSize();
    const QList<QWidget*> widgets = itemWidgets();

    QList<QSizeF> sizes;
    sizes.reserve(widgets.size());
    if (!content_.isEmpty()) {
        for (QWidget* child : widgets)
            sizes.append(measure(child, lineSize));
    } else {
        MasonryDynamicViewBuilder builder;
        builder.axis = axis_;
        builder.horizontalSpacing = layout.horizontalSpacing;
        builder.lineCount = n;
        builder.lineSize = lineSize;
        builder.verticalSpacing = layout.verticalSpacing;
        if (items_)
            builder.lineSpan = items_->lineSpan;
        for (qsizetype k = 0; k < widgets.size(); ++k)
            sizes.append(measure(widgets[k], builder.spanExtent(shownIndices_.value(k, 0))));
    }

    const MasonryPlacement placement = layout.place(masonryPlacementMode(this), sizes);
    frames_ = placement.frames;
    for (qsizetype k = 0; k < widgets.size(); ++k) {
        QWidget* child = widgets[k];
        const QRectF frame = frames_[k];
        // The child keeps its own limits and sits centred in its frame.
        const QSize bounded = frame.size().toSize().boundedTo(child->maximumSize()).expandedTo(child->minimumSize());
        // Rounds the centred corner to whole pixels: a frame at x 10, 101 wide, with a child
        // limited to 50 gives 60.5 - 25 = 35.5, so x is 36.
        const QPoint topLeft(int(std::lround(frame.center().x() - bounded.width() / 2.0)),
                             int(std::lround(frame.center().y() - bounded.height() / 2.0)));
        child->setGeometry(QRect(topLeft, bounded));
    }
    // Cleared before reporting the size, because raising the minimum length can resize this widget
    // at once and the resulting resizeEvent() must be able to lay out again.
    laying_ = false;
    contentSizeMeasured(placement.contentSize);
}

void Masonry::contentSizeMeasured(QSizeF size)
{
    if (!measured_) {
        // Flag and size are stored before applyLength(), so a relayout it causes compares against
        // the new size instead of counting as another first measurement.
        measured_ = true;
        contentSize_ = size;
        applyLength(axis_ == MasonryAxis::vertical ? size.height() : size.width());
        return;
    }
    if (size == contentSize_)
        return;
    // Each posted change takes a new number, and a block whose number is no longer current does
    // nothing, so several changes in one turn apply only the last.
    const quint64 generation = ++generation_;
    QPointer<Masonry> self(this);
    platform::Dispatch::main([self, size, generation] {
        if (!self || generation != self->generation_)
            return;
        self->contentSize_ = size;
        const double target = self->axis_ == MasonryAxis::vertical ? size.height() : size.width();
        // Read when the block runs, not when it was posted, to pick up an update queued by
        // observe().
        const MasonryTransaction& t = self->transaction_;
        if (!t.animation || t.disablesAnimations || t.animation->duration <= 0.0) {
            // A tween still running would overwrite the length on its next step.
            if (self->tween_)
                self->tween_->stop();
            self->applyLength(target);
            return;
        }
        if (!self->tween_)
            self->tween_ = new feedback_anim::DispatchTween(self);
        // Starts from the length last applied, even in mid-animation: interrupted at 150 with a
        // new target of 300, an eased progress of 0.5 gives 225.
        const double from = self->length_;
        const feedback_anim::Curve curve = t.animation->curve;
        Masonry* masonry = self;
        self->tween_->start(t.animation->duration, [masonry, from, target, curve](double x) {
            masonry->applyLength(feedback_anim::lerp(from, target, feedback_anim::ease(curve, x)));
        });
    });
}

void Masonry::applyLength(double length)
{
    length_ = length;
    // Rounded up so a fractional length is not cut off, 240.2 reserving 241, while `length_` keeps
    // the fraction for later tweens.
    const int extent = int(std::ceil(length));
    if (axis_ == MasonryAxis::vertical)
        setMinimumHeight(extent);
    else
        setMinimumWidth(extent);
    updateGeometry();
}

// The stacking side follows the animated `length_`, whereas the cross side comes from the measured
// content and is at least 1.
QSize Masonry::sizeHint() const
{
    const int extent = int(std::ceil(length_));
    if (axis_ == MasonryAxis::vertical)
        return QSize(std::max(int(std::ceil(contentSize_.width())), 1), extent);
    return QSize(extent, std::max(int(std::ceil(contentSize_.height())), 1));
}

QSize Masonry::minimumSizeHint() const
{
    const int extent = int(std::ceil(length_));
    // Zero on the cross side lets a parent layout narrow the container below its content's current
    // extent.
    return axis_ == MasonryAxis::vertical ? QSize(0, extent) : QSize(extent, 0);
}

bool Masonry::event(QEvent* event)
{
    // Qt posts this to a visible parent without a layout when a child's size hint changes, so the
    // children are measured again.
    if (event->type() == QEvent::LayoutRequest)
        relayout();
    return QWidget::event(event);
}

void Masonry::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->size() != event->oldSize())
        relayout();
}
