// One row of the layers panel: the element's icon over a faint square at the
// left, and at the right a strip of four picture buttons, from left to right
// options, blend mode, lock and visibility. The lock and visibility buttons
// flip the row record themselves (the panel holds the same record) and show
// the state by their brightness, 1 on and 0.3 off; every button reports to
// the delegate. The cell knows nothing of the canvas.
//
// The row is drawn as a rounded card inset from the cell's edges; the panel
// sets the corner radius for the idiom.
#pragma once

#include "canvas/operations/ElementLayer.h"
#include "editor/panels/LayerPictureButton.h"
#include "editor/panels/LayersPanelLayout.h"

#include <QImage>
#include <QWidget>

#include <memory>

class CellImageView;
class LayerCellDelegate;
class QAbstractButton;

class LayerCell : public QWidget {
    Q_OBJECT
public:
    // Builds the cell for the idiom in force, `width` by the idiom's row height.
    explicit LayerCell(double width = layers_panel::panelWidth, QWidget* parent = nullptr);
    ~LayerCell() override;

    // Receives the button reports; not owned.
    LayerCellDelegate* delegate = nullptr;
    // The row shown: the panel's own record, so flips made here are the panel's.
    std::shared_ptr<ElementLayer> elementLayer;

    LayerPictureButton* lockedButton = nullptr;
    LayerPictureButton* visibleButton = nullptr;
    LayerPictureButton* showMoreButton = nullptr;
    LayerPictureButton* blendModeButton = nullptr;
    QImage lockIcon;
    QImage visibleIcon;
    QImage showMoreIcon;
    QImage blendModeIcon;
    CellImageView* productImage = nullptr;
    CellImageView* backgroundImageView = nullptr;
    // The strip holding the four buttons.
    QWidget* buttonStrip = nullptr;

    // Shows `row`: its icon, and its lock and visibility flags as the
    // buttons' brightness.
    void configure(std::shared_ptr<ElementLayer> row);

    // The buttons' actions.
    void lockLayer();
    void visibleLayer();
    void blendModeLayer();
    void showMore();
    // The options' entries: delete does nothing on a locked row.
    void deleteLayer();
    void duplicateLayer();

    // The rounded card the row shows as (the panel's mask of the row).
    double cardCornerRadius() const { return cardCornerRadius_; }
    void setCardCornerRadius(double radius);
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutStrip();

    layers_panel::Metrics metrics_;
    double cardCornerRadius_ = 10;
};
