#include "browse/home/ProjectPreviewViewController.h"

#include "editor/panels/CellImageView.h"

#include <QVBoxLayout>

ProjectPreviewViewController::ProjectPreviewViewController(const QImage& image, QWidget* parent)
    : QWidget(parent), imageView(new CellImageView(this))
{
    imageView->setImage(image);
    imageView->setClipsToBounds(true);
    imageView->setContentMode(CellImageView::ContentMode::aspectFill);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(imageView);
    // Points: the image's pixels at its own device pixel ratio.
    preferredContentSize_ = image.isNull() ? QSize() : (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
}

QSize ProjectPreviewViewController::sizeHint() const
{
    if (preferredContentSize_.isEmpty())
        return QSize(0, 0);
    return preferredContentSize_.scaled(QSize(maximumSide, maximumSide), Qt::KeepAspectRatio)
        .boundedTo(preferredContentSize_);
}
