// The cell of the demo styles collection: one generation style shown by its
// demo picture, its name and its description on a white card with rounded
// corners. Made in code with a frame (the collection view's cell factory).
#pragma once

#include "widgets/controls/CollectionViewCell.h"

#include <QColor>
#include <QImage>

class QLabel;
class StyleType;

class StyleDemoCell : public CollectionViewCell {
public:
    explicit StyleDemoCell(QWidget* parent = nullptr);
    explicit StyleDemoCell(const QRect& frame, QWidget* parent = nullptr);

    // Shows the picture resource named by the style's imagePath, its name and
    // its description.
    void configure(const StyleType& style);

    // The demo picture, filling its frame with its aspect kept.
    QWidget* profileImageView = nullptr;
    QLabel* name = nullptr;
    QLabel* locationLabel = nullptr;

    QImage picture() const;
    // The card's colour (white unless the collection sets another).
    void setContentBackground(const QColor& colour);
    QColor contentBackground() const { return contentBackground_; }
    // The picture's height: 180 points on the tablet idiom, 150 otherwise.
    static int imageHeight();
    static constexpr int inset = 16;
    static constexpr double cornerRadius = 16;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutViews();

    QColor contentBackground_ = Qt::white;
};
