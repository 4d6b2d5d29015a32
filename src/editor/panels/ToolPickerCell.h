// One tool of an editor tool strip: a template icon above the tool's
// upper-cased title, and a tooltip with the tool's help text. The strip
// configures it, sets its active look and its highlight.
#pragma once

#include "editor/panels/CollectionCell.h"

#include <QColor>
#include <QFont>

#include <optional>

class CellImageView;
class FilterToolType;
class QLabel;

class ToolPickerCell : public CollectionCell {
    Q_OBJECT
public:
    explicit ToolPickerCell(const QRect& frame, QWidget* parent = nullptr);

    const QColor BUTTON_NORMAL_COLOR = QColor::fromRgbF(1, 1, 1, 0.8f);
    const QColor BUTTON_TINT_COLOR = QColor::fromRgbF(1, 1, 1, 1);
    const int ICON_SIZE = 28;
    const std::optional<QFont> FONT_NORMAL;
    const std::optional<QFont> FONT_BOLD;
    // The raw value of the tool shown; none until configured.
    std::optional<QString> name;
    bool active = false;
    CellImageView* iconView = nullptr;
    QLabel* titleLabel = nullptr;

    // Shows `tool` in the inactive look.
    void configure(FilterToolType tool);
    // Sets `active` and its look: the tint colour and the bold font when active.
    void setActive(bool isActive);
    // The tooltip: the control help text of `name`, none without one.
    std::optional<QString> toolTipText() const;

    // The title label's frame in a cell of `size`: full width, 12 high, its
    // top 1.6 label heights above the bottom edge.
    static QRectF titleLabelFrame(const QSizeF& size);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLook(const QColor& colour, const std::optional<QFont>& font);
    void layoutSubviews();
};
