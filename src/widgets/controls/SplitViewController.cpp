/*
 * Lays two containers side by side in a splitter and shares the width between them. The containers
 * stay for the object's life, while the widgets in them are borrowed: setViewController swaps them
 * and detach gives them back without a parent. A new width, bound or window size, or showing the
 * primary column, ends in applyPreferredWidth, which gets a number from clampedPrimaryWidth and
 * writes both sizes to the splitter. A width dragged by the user lives in the splitter alone, so
 * the next such pass replaces it.
 */
#include "widgets/controls/SplitViewController.h"

#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QWidget* makeContainer(QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return w;
}

// Takes the widget out only while it still sits in `from`. One that has since been given another
// parent, such as the other column, is left there and just forgotten; one already deleted reads as
// null through the QPointer.
void detach(QPointer<QWidget>& child, QWidget* from)
{
    if (child && child->parentWidget() == from) {
        from->layout()->removeWidget(child);
        child->hide();
        child->setParent(nullptr);
    }
    child = nullptr;
}

} // namespace

SplitViewController::SplitViewController(Style, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(1);
    primaryContainer_ = makeContainer(splitter_);
    secondaryContainer_ = makeContainer(splitter_);
    splitter_->addWidget(primaryContainer_);
    splitter_->addWidget(secondaryContainer_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    layout->addWidget(splitter_);
    applyPrimaryBounds();
}

// The base destructor deletes the containers with whatever is still inside them, so both widgets
// must be out before it runs.
SplitViewController::~SplitViewController()
{
    // What the columns show belongs to others (the editor owns its sidebars).
    detach(primary_, primaryContainer_);
    detach(secondary_, secondaryContainer_);
}

QWidget* SplitViewController::container(Column column) const
{
    return column == Column::primary ? primaryContainer_ : secondaryContainer_;
}

void SplitViewController::setViewController(QWidget* viewController, Column column)
{
    QPointer<QWidget>& slot = column == Column::primary ? primary_ : secondary_;
    QWidget* box = container(column);
    if (slot == viewController)
        return;
    detach(slot, box);
    if (!viewController)
        return;
    viewController->setParent(box);
    box->layout()->addWidget(viewController);
    viewController->show();
    slot = viewController;
}

QWidget* SplitViewController::viewController(Column column) const
{
    return column == Column::primary ? primary_.data() : secondary_.data();
}

void SplitViewController::showColumn(Column column)
{
    container(column)->show();
    if (column == Column::primary)
        applyPreferredWidth();
}

void SplitViewController::hideColumn(Column column)
{
    // The delegate runs before the hide, so primaryColumnWidth still gives the real width inside
    // the call.
    if (delegate && isColumnVisible(column))
        delegate->willHideColumn(*this, column);
    container(column)->hide();
}

// Asks about the column's own hidden flag, so a column still counts as visible while the whole
// window is not shown.
bool SplitViewController::isColumnVisible(Column column) const { return !container(column)->isHidden(); }

void SplitViewController::setPreferredPrimaryColumnWidth(double width)
{
    preferredPrimary_ = width;
    applyPreferredWidth();
}

void SplitViewController::setMinimumPrimaryColumnWidth(double width)
{
    minimumPrimary_ = width;
    applyPrimaryBounds();
}

void SplitViewController::setMaximumPrimaryColumnWidth(double width)
{
    maximumPrimary_ = width;
    applyPrimaryBounds();
}

void SplitViewController::setMinimumSecondaryColumnWidth(double width)
{
    // Enters the sharing sum only; the container gets no minimum width from it, so a drag is not
    // held to it.
    minimumSecondary_ = width;
    applyPreferredWidth();
}

double SplitViewController::primaryColumnWidth() const
{
    return primaryContainer_->isHidden() ? 0.0 : double(primaryContainer_->width());
}

double SplitViewController::clampedPrimaryWidth(double preferred, double minimum, double maximum, double available,
                                                double minimumSecondary)
{
    if (!std::isfinite(preferred))
        preferred = minimum;
    // std::clamp needs low <= high, so a maximum below the minimum is raised to it.
    const double upper = std::max(minimum, maximum);
    double width = std::clamp(preferred, minimum, upper);
    // With a minimum of 0 and a preference of 320, 1000 available gives 320, 500 gives 500 - 320 =
    // 180, and 300 gives 0, as the minimum outranks the secondary's room. An `available` of 0 or
    // less skips this step.
    if (available > 0 && width > available - minimumSecondary)
        width = std::max(minimum, available - minimumSecondary);
    return width;
}

void SplitViewController::applyPrimaryBounds()
{
    primaryContainer_->setMinimumWidth(int(std::lround(minimumPrimary_)));
    primaryContainer_->setMaximumWidth(int(std::lround(std::min(std::max(minimumPrimary_, maximumPrimary_), 16777215.0))));
    applyPreferredWidth();
}

void SplitViewController::applyPreferredWidth()
{
    const double total = double(splitter_->width());
    if (total <= 0)
        return;
    const int primary = int(std::lround(
        clampedPrimaryWidth(preferredPrimary_, minimumPrimary_, maximumPrimary_, total, minimumSecondary_)));
    splitter_->setSizes({primary, std::max(0, int(total) - primary)});
}

void SplitViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Every new window width shares out again: a narrower window takes from the
    // primary column first, down to its minimum, so the secondary keeps its room.
    if (splitter_->width() > 0) {
        // From here on showEvent leaves the sizes alone, so hiding and showing again does not by
        // itself undo a dragged width.
        sizedOnce_ = true;
        applyPreferredWidth();
    }
}

void SplitViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!sizedOnce_)
        applyPreferredWidth();
}
