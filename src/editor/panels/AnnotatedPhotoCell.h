// A small photo cell with a caption and a comment, its container rounded
// (radius 6) and clipping what it holds. Setting `photo` changes no view.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class CellImageView;
class QLabel;

struct Photo {
    QString caption;
    QString comment;
    QImage image;
};

class AnnotatedPhotoCell : public QWidget {
    Q_OBJECT
public:
    explicit AnnotatedPhotoCell(const QRect& frame, QWidget* parent = nullptr);

    static constexpr double containerCornerRadius = 6;

    QPointer<QWidget> containerView;
    QPointer<CellImageView> imageView;
    QPointer<QLabel> captionLabel;
    QPointer<QLabel> commentLabel;
    std::optional<Photo> photo;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
