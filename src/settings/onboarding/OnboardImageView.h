// A picture shown whole inside the view, centred and scaled to fit (letter-
// boxed), the way the onboarding pages and the help screens show theirs.
#pragma once

#include <QImage>
#include <QWidget>

class OnboardImageView : public QWidget {
    Q_OBJECT
public:
    explicit OnboardImageView(QWidget* parent = nullptr);

    QImage image() const { return image_; }
    void setImage(const QImage& image);

    // Where the picture lands inside a view of `size` (empty without a picture).
    static QRectF fittedRect(const QSizeF& picture, const QSizeF& size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};
