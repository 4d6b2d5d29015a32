// One preset of the video effects screens' preset row: the preset's picture,
// 100 points high and as wide as its aspect ratio asks, in a rounded frame,
// darkened towards the bottom where the preset's name sits; the selected
// preset has a thick teal outline, the others a thin grey one. A click runs
// `handler`. A picture that is not among the resources leaves a dark card of
// the pictures' usual 16:9 frame.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QString>

#include <functional>

class VideoPresetButton : public QAbstractButton {
    Q_OBJECT
public:
    VideoPresetButton(QString text, QString icon, bool selected, std::function<void()> handler,
                      QWidget* parent = nullptr);

    // Geometry (points).
    static constexpr double pictureHeight = 100;
    static constexpr double cornerRadius = 16;
    static constexpr double outerInset = 2;
    static constexpr double selectedBorderWidth = 4;
    static constexpr double borderWidth = 1;
    // The frame of a missing picture.
    static constexpr double missingPictureAspect = 16.0 / 9.0;

    // The name of the preset's picture among the resources (the preset's `iconPath`).
    const QString& iconName() const { return icon_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    const std::function<void()>& handler() const { return handler_; }

    // The picture as loaded from the resources (null when missing).
    const QImage& picture() const { return picture_; }
    // The card's rectangle inside the button (the button less its outer inset).
    QRectF cardRect() const;
    // The card's size for a picture of `pictureSize` (empty: missing).
    static QSizeF cardSize(const QSize& pictureSize);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QString icon_;
    bool selected_ = false;
    std::function<void()> handler_;
    QImage picture_;
};
