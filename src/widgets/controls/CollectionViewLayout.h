// The pure side of the collection view: index paths, the attributes a layout
// gives each element (cell, section header or footer), the facts a layout is
// prepared from, and the layout interface itself. Nothing here touches a
// widget, so every layout is computed and tested from plain values.
#pragma once

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

#include <compare>
#include <functional>
#include <optional>

struct IndexPath {
    int section = 0;
    int item = 0;
    auto operator<=>(const IndexPath&) const = default;
};

size_t qHash(const IndexPath& indexPath, size_t seed = 0) noexcept;

enum class ElementKind { cell, header, footer };

struct LayoutAttributes {
    ElementKind kind = ElementKind::cell;
    IndexPath indexPath;
    QRectF frame;
    bool operator==(const LayoutAttributes&) const = default;
};

// What a layout is prepared from: the collection view's bounds and content
// insets, the number of items in each section, and (for self-sizing cells)
// the size a cell asks for.
struct LayoutContext {
    QSizeF boundsSize;
    QMarginsF contentInset;
    QList<int> itemCounts;
    std::function<QSizeF(IndexPath)> sizeForItem;

    int numberOfSections() const { return int(itemCounts.size()); }
    int numberOfItems(int section) const
    {
        return section >= 0 && section < itemCounts.size() ? itemCounts[section] : 0;
    }
};

class CollectionViewLayout {
public:
    virtual ~CollectionViewLayout() = default;

    // The collection view sets the context before each preparation; a layout
    // without one has no collection view.
    void setContext(std::optional<LayoutContext> context) { context_ = std::move(context); }
    const std::optional<LayoutContext>& context() const { return context_; }

    virtual Qt::Orientation scrollDirection() const { return Qt::Vertical; }
    virtual void prepare() = 0;
    virtual QSizeF collectionViewContentSize() const = 0;
    virtual QList<LayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const = 0;
    virtual std::optional<LayoutAttributes> layoutAttributesForItemAtIndexPath(IndexPath indexPath) const = 0;

protected:
    // Bounds width less the left and right content insets; 0 without a context.
    double contentWidth() const;
    double contentHeightAvailable() const;

private:
    std::optional<LayoutContext> context_;
};
