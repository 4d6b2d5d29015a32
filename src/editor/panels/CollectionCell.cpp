#include "editor/panels/CollectionCell.h"

#include "editor/panels/PressFeedbackEffect.h"

CollectionCell::CollectionCell(QWidget* parent) : CollectionViewCell(parent), pressFeedback_(new PressFeedbackEffect(this))
{
    setGraphicsEffect(pressFeedback_);
}

void CollectionCell::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    if (highlighted_)
        pressFeedback_->play();
}

void CollectionCell::setSelected(bool selected)
{
    selected_ = selected;
    selectionChanged();
}
