// See PhotoCell.h.
#include "browse/explore/stockphotos/PhotoCell.h"

#include "browse/explore/stockphotos/PhotoView.h"
#include "widgets/controls/CheckmarkView.h"

// Stacks a check mark over a photo view and keeps both in step with the cell's selection and size.
// Both children must exist before setSelected runs, since it uses them.
PhotoCell::PhotoCell(QWidget* parent) : CollectionViewCell(parent)
{
    photoView_ = new PhotoView(this);
    checkmarkView_ = new CheckmarkView(this);
    setSelected(false);
}

void PhotoCell::setSelected(bool selected)
{
    CollectionViewCell::setSelected(selected);
    photoView_->setContentAlpha(selected ? 0.7 : 1.0);
    checkmarkView_->setVisible(selected);
}

void PhotoCell::prepareForReuse()
{
    CollectionViewCell::prepareForReuse();
    photoView_->prepareForReuse();
}

void PhotoCell::setFrameSize(const QSize& size)
{
    // Qt holds back the resize event of a hidden widget, so the children are laid out directly as
    // well.
    resize(size);
    layoutContents();
}

void PhotoCell::resizeEvent(QResizeEvent*) { layoutContents(); }

void PhotoCell::layoutContents()
{
    photoView_->setGeometry(rect());
    const QSize mark = checkmarkView_->sizeHint();
    // In a 200-wide cell a 24-wide mark starts at 200 - 8 - 24 = 168.
    checkmarkView_->setGeometry(width() - systemSpacing - mark.width(), height() - systemSpacing - mark.height(),
                                mark.width(), mark.height());
}
