// The cell of a gallery of generated pictures: the picture filling the cell
// (its aspect kept, cropped at the edges when the cell's shape differs) over
// the cell's content view, with rounded corners. It keeps the picture's
// prompt for whoever reads the cell. Made in code; a collection view's cell
// factory makes it.
#pragma once

#include "widgets/controls/CollectionViewCell.h"

#include <QColor>
#include <QImage>
#include <QString>

// The picture of a gallery cell, painted to fill its bounds with its aspect
// kept (the middle of the picture shows when the shapes differ).
class ProfileImageView : public QWidget {
public:
    using QWidget::QWidget;

    QImage image() const { return image_; }
    void setImage(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

class ProfileCell : public CollectionViewCell {
public:
    static constexpr double cornerRadius = 10;

    explicit ProfileCell(QWidget* parent = nullptr);

    // Fills the cell; the picture view lies in it.
    QWidget* contentView = nullptr;
    ProfileImageView* profileImageView = nullptr;
    QString prompt;

    QColor contentBackground() const { return contentBackground_; }
    void setContentBackground(const QColor& colour);

    void prepareForReuse() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor contentBackground_ = Qt::transparent;
};
