// What a row of the layers panel reports: its toggles with their new value,
// its options and blend-mode buttons, and the delete and duplicate entries
// of its options. Each report carries the reporting cell, whose row record
// names the element. The layers panel implements it.
#pragma once

class LayerCell;

class LayerCellDelegate {
public:
    virtual ~LayerCellDelegate() = default;

    virtual void toggleLayerVisibility(LayerCell* cell, bool visible) = 0;
    virtual void toggleLayerLock(LayerCell* cell, bool locked) = 0;
    virtual void deleteLayer(LayerCell* cell) = 0;
    virtual void duplicateLayer(LayerCell* cell) = 0;
    virtual void showLayerOptions(LayerCell* cell) = 0;
    virtual void showBlendModeMenu(LayerCell* cell) = 0;
};
