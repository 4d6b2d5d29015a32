// The grid cell of one stock photo: its PhotoView filling the cell, and a
// check mark in the lower right corner while the cell is selected (the
// photo then dims to 0.7).
#pragma once

#include "widgets/controls/CollectionViewCell.h"

class CheckmarkView;
class PhotoView;

class PhotoCell : public CollectionViewCell {
    Q_OBJECT
public:
    static constexpr char reuseIdentifier[] = "PhotoCell";
    // The room between the mark and the cell's right and bottom edges.
    static constexpr int systemSpacing = 8;

    explicit PhotoCell(QWidget* parent = nullptr);

    PhotoView* photoView() const { return photoView_; }
    CheckmarkView* checkmarkView() const { return checkmarkView_; }

    // Sizes the cell and its photo view at once, also while hidden (a cell
    // takes its frame before its photo view is configured).
    void setFrameSize(const QSize& size);

    void setSelected(bool selected) override;
    void prepareForReuse() override;
    // The layout alone sizes the cell.
    QSize sizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutContents();

    PhotoView* photoView_ = nullptr;
    CheckmarkView* checkmarkView_ = nullptr;
};
