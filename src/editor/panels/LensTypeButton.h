// One blur type in the lens-blur sidebar's list: the type's picture (a
// render of the sample photograph with the type's settings) scaled to the
// width offered, keeping its aspect ratio, with a teal frame 4 points wide
// while the type is the chosen one; below it the type's name in capitals.
// A click runs the handler. A missing picture leaves a dark frame of the
// pictures' usual shape, so the list keeps its rhythm.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QString>

#include <functional>

class LensTypeButton : public QAbstractButton {
    Q_OBJECT
public:
    // Padding around the content, points.
    static constexpr int padding = 2;
    // The frame of the chosen type, points.
    static constexpr double selectedBorder = 4;

    // `text` is shown in capitals; `icon` names the picture among the resources.
    LensTypeButton(const QString& text, const QString& icon, std::function<void()> handler,
                   QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    QString iconName() const { return icon_; }
    const QImage& picture() const { return picture_; }

    bool selected() const { return selected_; }
    void setSelected(bool selected);

    // Where the picture is drawn, in the button's coordinates.
    QRectF pictureRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double pictureAspect() const;
    int captionHeight() const;

    QString caption_;
    QString icon_;
    QImage picture_;
    std::function<void()> handler_;
    bool selected_ = false;
};
