// Masonry containers: `Masonry` (axis chosen by the caller), `VMasonry`
// (columns) and `HMasonry` (rows). A container takes the cross length it is
// offered, measures its children framed to their line size or span, places
// them with MasonryLayout and gives itself the laid-out length along the
// stacking direction, so it can sit in a scroll area and grow with its items.
//
// The construction forms: lines as a MasonryLines value or an integer (a
// fixed count); spacing as one optional length for both directions or two
// optional lengths; items as static child widgets or a data-driven
// MasonryItems made by masonryItems(data, id, itemContent[, lineSpan]) or,
// for elements with their own `id` member, masonryItems(data, itemContent[, lineSpan]).
#pragma once

#include "widgets/controls/masonry/MasonryLayout.h"
#include "widgets/feedback/helpers/AnimationCurve.h"

#include <QHash>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <type_traits>

namespace feedback_anim {
class DispatchTween;
}

// One optional spacing for both directions, or one for each.
struct MasonrySpacing {
    std::optional<double> horizontal;
    std::optional<double> vertical;

    MasonrySpacing() = default;
    MasonrySpacing(std::optional<double> both) : horizontal(both), vertical(both) {}
    MasonrySpacing(std::optional<double> horizontalSpacing, std::optional<double> verticalSpacing)
        : horizontal(horizontalSpacing), vertical(verticalSpacing) {}
};

// The animation settings a caller attaches to an update; size changes that
// follow run with the last settings that differed from the stored ones.
struct MasonryAnimation {
    double duration = 0.25;
    feedback_anim::Curve curve = feedback_anim::Curve::easeInOut;
    bool operator==(const MasonryAnimation&) const = default;
};

struct MasonryTransaction {
    std::optional<MasonryAnimation> animation;
    bool disablesAnimations = false;
    bool isContinuous = false;

    // True when the animation (presence or value) or either flag differs.
    bool differsFrom(const MasonryTransaction& other) const;
};

// Data-driven items with the element type erased: how many, each one's key,
// its view (made on demand, owned by the container) and its span.
struct MasonryItems {
    qsizetype count = 0;
    std::function<QString(qsizetype)> id;
    std::function<QWidget*(qsizetype)> itemContent;
    std::function<std::optional<MasonryLines>(qsizetype)> lineSpan;
};

namespace masonry_detail {
template <class Id>
QString keyOf(const Id& id)
{
    if constexpr (std::is_convertible_v<Id, QString>)
        return QString(id);
    else if constexpr (std::is_arithmetic_v<Id>)
        return QString::number(id);
    else
        return QVariant::fromValue(id).toString();
}

template <class Data, class Span>
std::function<std::optional<MasonryLines>(qsizetype)> spanOf(const Data& data, Span span)
{
    if constexpr (std::is_same_v<Span, std::nullptr_t>) {
        return {};
    } else {
        return [data, span](qsizetype i) -> std::optional<MasonryLines> {
            // An integer span is a fixed count of lines.
            return MasonryLines(span(data[i]));
        };
    }
}
} // namespace masonry_detail

// Items from a collection with an id accessor, a view maker and an optional
// span (returning MasonryLines or an integer).
template <class Data, class IdFn, class ItemFn, class SpanFn = std::nullptr_t>
MasonryItems masonryItems(const Data& data, IdFn id, ItemFn itemContent, SpanFn lineSpan = nullptr)
{
    MasonryItems items;
    items.count = qsizetype(data.size());
    items.id = [data, id](qsizetype i) { return masonry_detail::keyOf(id(data[i])); };
    items.itemContent = [data, itemContent](qsizetype i) -> QWidget* { return itemContent(data[i]); };
    items.lineSpan = masonry_detail::spanOf(data, lineSpan);
    return items;
}

// Items from a collection whose elements carry their own `id`.
template <class Data, class ItemFn, class SpanFn = std::nullptr_t>
MasonryItems identifiableMasonryItems(const Data& data, ItemFn itemContent, SpanFn lineSpan = nullptr)
{
    return masonryItems(
        data, [](const typename Data::value_type& element) { return element.id; }, itemContent, lineSpan);
}

// The placement mode of a widget and everything inside it; a widget without
// one of its own takes its nearest ancestor's, and `fill` when none sets it.
void setMasonryPlacementMode(QWidget* widget, MasonryPlacementMode mode);
MasonryPlacementMode masonryPlacementMode(const QWidget* widget);

class Masonry : public QWidget {
public:
    Masonry(MasonryAxis axis, MasonryLines lines, MasonrySpacing spacing, QList<QWidget*> content,
            QWidget* parent = nullptr);
    Masonry(MasonryAxis axis, MasonryLines lines, MasonrySpacing spacing, MasonryItems items,
            QWidget* parent = nullptr);
    ~Masonry() override;

    MasonryAxis axis() const { return axis_; }
    const MasonryLines& lines() const { return lines_; }
    // 8 when absent, 0 when zero or less.
    double horizontalSpacing() const;
    double verticalSpacing() const;

    // An update: new items (or lines), with the caller's animation settings.
    void setItems(MasonryItems items, const MasonryTransaction& transaction = {});
    void setLines(MasonryLines lines, const MasonryTransaction& transaction = {});

    // The measured size of the laid-out content, and the settings stored for size changes.
    QSizeF contentSize() const { return contentSize_; }
    const MasonryTransaction& transaction() const { return transaction_; }

    // The engine for an offered size, as the container builds it.
    MasonryLayout layoutFor(QSizeF offered) const;
    // Frames of the shown items after the last pass, in item order.
    QList<QRectF> itemFrames() const { return frames_; }
    QList<QWidget*> itemWidgets() const;
    QWidget* itemWidget(const QString& id) const { return keyed_.value(id); }

    // Lays the items out again now (also done on resize and on a child's change).
    void relayout();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void observe(const MasonryTransaction& incoming);
    void rebuildItems();
    QSizeF measure(QWidget* child, double crossLength) const;
    void contentSizeMeasured(QSizeF size);
    void applyLength(double length);

    MasonryAxis axis_;
    MasonryLines lines_;
    MasonrySpacing spacing_;
    QList<QPointer<QWidget>> content_;
    std::optional<MasonryItems> items_;
    QHash<QString, QWidget*> keyed_;
    QList<QWidget*> shown_;
    QList<qsizetype> shownIndices_; // the item index behind each shown widget
    QList<QRectF> frames_;
    QSizeF contentSize_;
    bool measured_ = false;
    double length_ = 0.0; // the length along the stacking direction given to the container
    MasonryTransaction transaction_;
    feedback_anim::DispatchTween* tween_ = nullptr;
    bool laying_ = false;
    quint64 generation_ = 0;
};

// A masonry of columns.
class VMasonry : public Masonry {
public:
    VMasonry(MasonryLines lines, MasonrySpacing spacing, QList<QWidget*> content, QWidget* parent = nullptr)
        : Masonry(MasonryAxis::vertical, lines, spacing, std::move(content), parent) {}
    VMasonry(MasonryLines lines, MasonrySpacing spacing, MasonryItems items, QWidget* parent = nullptr)
        : Masonry(MasonryAxis::vertical, lines, spacing, std::move(items), parent) {}
};

// A masonry of rows.
class HMasonry : public Masonry {
public:
    HMasonry(MasonryLines lines, MasonrySpacing spacing, QList<QWidget*> content, QWidget* parent = nullptr)
        : Masonry(MasonryAxis::horizontal, lines, spacing, std::move(content), parent) {}
    HMasonry(MasonryLines lines, MasonrySpacing spacing, MasonryItems items, QWidget* parent = nullptr)
        : Masonry(MasonryAxis::horizontal, lines, spacing, std::move(items), parent) {}
};
