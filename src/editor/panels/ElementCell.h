// The tile of a catalogue element in the element library's grid and the
// editor's element strip: a thumbnail on black and an optional video badge in
// the top-left corner. It shows no text; its owner fills `elementID`, the
// thumbnail and the badge, and calls `layoutContent` for the element's look.
#pragma once

#include "editor/panels/CollectionCell.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSizeF>

#include <memory>
#include <optional>

class CellImageView;
class OEElementType;
class QLabel;

class ElementCell : public CollectionCell {
    Q_OBJECT
public:
    explicit ElementCell(const QRect& frame, QWidget* parent = nullptr);
    ~ElementCell() override;

    CellImageView* thumbnailImageView = nullptr;
    const std::optional<QFont> FONT_NORMAL;
    const std::optional<QFont> FONT_BOLD;
    const QColor BUTTON_NORMAL_COLOR = QColor::fromRgbF(1, 1, 1, 0.8f);
    const QColor BUTTON_TINT_COLOR = QColor::fromRgbF(1, 1, 1, 1);
    // Follows the selection but is never shown.
    std::unique_ptr<QLabel> titleLabel;
    std::optional<QImage> videoIconImage;
    CellImageView* videoIconView = nullptr;
    qint64 elementID = 0;
    std::optional<QImage> showToolsIcon;
    bool active = false;

    // Sizes the thumbnail to `width` × `height` about the cell's centre: a sky
    // fills it without a border, any other element fits inside a 1-point dark
    // grey border; the thumbnail clips its image. A grid may lay a cell out
    // before giving it its frame, so every resize of the cell centres the
    // thumbnail again at the size it was given.
    void layoutContent(const OEElementType& type, double width, double height);

    // The colour of the border around a non-sky element.
    static QColor borderColour();

protected:
    void selectionChanged() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void centreThumbnail();

    // The thumbnail's size in points, as made or as last laid out.
    QSizeF thumbnailSize_{93.6, 60};
};
