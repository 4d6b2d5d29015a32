// The common part of the editor's strip and grid cells: highlighted and
// selected states that the owning strip sets, with the press feedback on
// every highlight. A cell draws nothing of its own; its children do.
#pragma once

#include "widgets/controls/CollectionViewCell.h"

class PressFeedbackEffect;

class CollectionCell : public CollectionViewCell {
    Q_OBJECT
public:
    explicit CollectionCell(QWidget* parent = nullptr);

    bool isHighlighted() const { return highlighted_; }
    bool isSelected() const { return selected_; }
    // Highlighting plays the press feedback, also when the cell was already
    // highlighted; clearing the highlight starts nothing.
    void setHighlighted(bool highlighted);
    void setSelected(bool selected) override;

    PressFeedbackEffect* pressFeedback() const { return pressFeedback_; }

protected:
    // Called after the state has changed.
    virtual void selectionChanged() {}

private:
    bool highlighted_ = false;
    bool selected_ = false;
    PressFeedbackEffect* pressFeedback_ = nullptr;
};
