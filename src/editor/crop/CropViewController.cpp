#include "editor/crop/CropViewController.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

constexpr double photoMargin = 40;
const QColor handleColour(255, 255, 255);

} // namespace

CropViewController::CropViewController(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(24, 24, 24));
    setPalette(colours);
    setMouseTracking(true);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    doneButton = new QPushButton(QStringLiteral("Done"), this);
    const QString look = QStringLiteral(
        "QPushButton { color: white; background: transparent; border: none; font-size: 17px; padding: 0 16px; }");
    cancelButton->setStyleSheet(look);
    doneButton->setStyleSheet(look + QStringLiteral("QPushButton { font-weight: bold; }"));
    connect(cancelButton, &QPushButton::clicked, this, &CropViewController::onCancel);
    connect(doneButton, &QPushButton::clicked, this, &CropViewController::onDone);
}

QRectF CropViewController::validCropRect() const
{
    const QRectF whole(QPointF(0, 0), QSizeF(image.size()));
    const QRectF kept = cropRect.intersected(whole);
    return kept.isEmpty() ? whole : kept;
}

QRectF CropViewController::photoRect() const
{
    const QRectF area = QRectF(0, barHeight, width(), height() - barHeight)
                            .adjusted(photoMargin, photoMargin, -photoMargin, -photoMargin);
    return crop_geometry::fittedRect(QSizeF(image.size()), area);
}

QRectF CropViewController::shownCropRect() const
{
    const QRectF photo = photoRect();
    if (photo.isEmpty())
        return {};
    const double scale = photo.width() / image.width();
    const QRectF crop = validCropRect();
    return QRectF(photo.topLeft() + crop.topLeft() * scale, crop.size() * scale);
}

QImage CropViewController::croppedImage() const
{
    if (image.isNull())
        return {};
    return image.copy(crop_geometry::pixelRect(validCropRect(), image.size()));
}

QImage CropViewController::cropMask() const
{
    const QImage cropped = croppedImage();
    if (cropped.isNull())
        return {};
    QImage mask(cropped.size(), QImage::Format_Grayscale8);
    mask.fill(Qt::white);
    return mask;
}

void CropViewController::onCancel()
{
    if (delegate)
        delegate->cropViewControllerDidCancel(this);
}

void CropViewController::onDone()
{
    if (delegate)
        delegate->cropViewControllerDidCrop(this, croppedImage(), cropMask());
}

void CropViewController::resizeEvent(QResizeEvent*)
{
    const QSize cancel = cancelButton->sizeHint();
    const QSize done = doneButton->sizeHint();
    cancelButton->setGeometry(8, (barHeight - cancel.height()) / 2, cancel.width(), cancel.height());
    doneButton->setGeometry(width() - 8 - done.width(), (barHeight - done.height()) / 2, done.width(), done.height());
}

void CropViewController::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(QColor(255, 255, 255, 40));
    painter.drawLine(QPointF(0, barHeight - 0.5), QPointF(width(), barHeight - 0.5));
    const QRectF photo = photoRect();
    if (photo.isEmpty())
        return;
    painter.drawImage(photo, image);

    // The photo outside the rectangle is dimmed.
    const QRectF crop = shownCropRect();
    QPainterPath outside;
    outside.addRect(photo);
    QPainterPath kept;
    kept.addRect(crop);
    painter.fillPath(outside.subtracted(kept), QColor(0, 0, 0, 150));

    // The rectangle, its thirds and its handles.
    painter.setPen(QPen(handleColour, 1));
    painter.drawRect(crop);
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
    for (int i = 1; i < 3; ++i) {
        const double x = crop.left() + crop.width() * i / 3;
        const double y = crop.top() + crop.height() * i / 3;
        painter.drawLine(QPointF(x, crop.top()), QPointF(x, crop.bottom()));
        painter.drawLine(QPointF(crop.left(), y), QPointF(crop.right(), y));
    }
    const double arm = std::min({20.0, crop.width() / 2, crop.height() / 2});
    painter.setPen(QPen(handleColour, 4, Qt::SolidLine, Qt::SquareCap));
    const QList<std::pair<QPointF, QPointF>> corners = {
        {crop.topLeft(), QPointF(1, 1)}, {crop.topRight(), QPointF(-1, 1)},
        {crop.bottomRight(), QPointF(-1, -1)}, {crop.bottomLeft(), QPointF(1, -1)}};
    for (const auto& [corner, inward] : corners) {
        painter.drawLine(corner, corner + QPointF(arm * inward.x(), 0));
        painter.drawLine(corner, corner + QPointF(0, arm * inward.y()));
    }
    const double half = std::min({10.0, crop.width() / 4, crop.height() / 4});
    const QPointF c = crop.center();
    painter.drawLine(QPointF(c.x() - half, crop.top()), QPointF(c.x() + half, crop.top()));
    painter.drawLine(QPointF(c.x() - half, crop.bottom()), QPointF(c.x() + half, crop.bottom()));
    painter.drawLine(QPointF(crop.left(), c.y() - half), QPointF(crop.left(), c.y() + half));
    painter.drawLine(QPointF(crop.right(), c.y() - half), QPointF(crop.right(), c.y() + half));
}

void CropViewController::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragHandle_ = crop_geometry::handleAt(shownCropRect(), event->position(), handleReach);
    dragStart_ = event->position();
    dragStartRect_ = validCropRect();
}

void CropViewController::mouseMoveEvent(QMouseEvent* event)
{
    if (dragHandle_ == crop_geometry::Handle::none || !(event->buttons() & Qt::LeftButton))
        return;
    const QRectF photo = photoRect();
    if (photo.isEmpty())
        return;
    const double toPhoto = image.width() / photo.width();
    const QPointF delta = (event->position() - dragStart_) * toPhoto;
    cropRect = crop_geometry::dragged(dragStartRect_, dragHandle_, delta, QSizeF(image.size()), minimumCropSide);
    update();
}

void CropViewController::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dragHandle_ = crop_geometry::Handle::none;
}
