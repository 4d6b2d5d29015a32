// An image well that brings in one picture: a click opens the picture picker
// (its Photos and Files tabs, one picture at a time; a click while it is up
// opens no second one), and a picture may be dropped on it. Either way
// the picture, decoded within an allocation cap and scaled down so that its
// longer side is at most 1024 pixels, becomes `importedImage`, which the
// parent screen reads and may also set (the two-way binding). Empty, the well
// shows a "photo.badge.plus" symbol above its caption; with a picture it shows
// the picture fitted and rounded, at most 300 points high. Main thread only.
#pragma once

#include "media/KestrunePicker.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QMimeData;

class ImportImageButton : public QWidget, public KestrunePickerDelegate {
    Q_OBJECT
public:
    ImportImageButton(QString imageName, double imageHeight, QWidget* parent = nullptr);

    // The longer side a brought-in picture is scaled down to.
    static constexpr double maximumSide = 1024;

    const QImage& importedImage() const { return importedImage_; }
    // The parent's side of the binding; emits nothing when unchanged.
    void setImportedImage(const QImage& image);
    const QString& imageName() const { return imageName_; }
    double imageHeight() const { return imageHeight_; }

    // Opens the picture picker as a sheet over this well's window.
    void openPicker();
    // The picture picker currently open, or null.
    KestrunePicker* picker() const { return picker_; }
    // The picker's answer: the picture, scaled down.
    void importPhoto(const QImage& image) override;

    // What a drop of `data` brings: the first item (a file or picture data)
    // decoded and scaled down, or null when it is no picture.
    static QImage imageFromDrop(const QMimeData* data);

    QSize sizeHint() const override;

signals:
    void importedImageChanged(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString imageName_;
    double imageHeight_ = 0;
    QImage importedImage_;
    QPointer<KestrunePicker> picker_;
};
