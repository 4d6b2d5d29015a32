// The press-and-hold preview of a stock photo: the image the grid cell
// already shows, scaled to fit the preview.
#pragma once

#include <QImage>
#include <QWidget>

class UnsplashPhotoPickerPreviewViewController : public QWidget {
    Q_OBJECT
public:
    explicit UnsplashPhotoPickerPreviewViewController(QImage image, QWidget* parent = nullptr);
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};
