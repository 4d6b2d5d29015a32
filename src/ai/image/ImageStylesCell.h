// One style of the style picker: the style's picture, filled into a rounded
// rectangle at most 200 points high, with its name below. The border shows
// whether the style is the chosen one (teal, 4 points) or not (grey at 60 %,
// 1 point). A click on the cell reports the style.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

class ImageStylesCell : public QWidget {
public:
    ImageStylesCell(int styleID, const QString& name, const QImage& picture, double horizontalPadding,
                    QWidget* parent = nullptr);

    int styleID() const { return styleID_; }
    bool isChosen() const { return chosen_; }
    void setChosen(bool chosen);

    // The cell's height at `width`: the picture's (its aspect, at most 200)
    // plus the name line.
    int heightForCellWidth(int width) const;
    // Where the picture goes inside the cell.
    QRectF pictureRect() const;
    double horizontalPadding() const { return padding_; }

    std::function<void(int styleID)> onTap;

    static constexpr double maximumPictureHeight = 200;
    static constexpr double cornerRadius = 16;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double pictureHeightForWidth(double pictureWidth) const;

    int styleID_;
    QImage picture_;
    double padding_;
    bool chosen_ = false;
    bool pressed_ = false;
    QLabel* nameLabel_;
};
