// One preset of the editor's preset strip: a square thumbnail with the
// preset's name below it and, while the preset is the current one, a dimmed
// thumbnail with the tools icon over it. The strip fills `presetID`, the
// label, the thumbnail and the active look.
#pragma once

#include "editor/panels/CollectionCell.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <optional>

class CellImageView;
class QLabel;

class FilterPickerCell : public CollectionCell {
    Q_OBJECT
public:
    explicit FilterPickerCell(const QRect& frame, QWidget* parent = nullptr);

    CellImageView* thumbnailImageView = nullptr;
    const std::optional<QFont> FONT_NORMAL;
    const std::optional<QFont> FONT_BOLD;
    const QColor BUTTON_NORMAL_COLOR = QColor::fromRgbF(1, 1, 1, 0.6f);
    const QColor BUTTON_TINT_COLOR = QColor::fromRgbF(1, 1, 1, 1);
    QLabel* titleLabel = nullptr;
    CellImageView* showToolsView = nullptr;
    std::optional<QImage> showToolsIcon;
    qint64 presetID = 0;
    bool active = false;

    // Thumbnail 70 × 70 and tools view 40 × 40, both centred.
    void layoutContent();
    // Sets `active` and its look: a dimmed thumbnail under the tools icon.
    void setActive(bool isActive);

    // The title label's frame in a cell of `size`: x 0, y the height less 20
    // and the width, both cut to whole points toward zero, height 26.
    static QRectF titleLabelFrame(const QSizeF& size);

protected:
    void selectionChanged() override;
    void resizeEvent(QResizeEvent* event) override;
};
