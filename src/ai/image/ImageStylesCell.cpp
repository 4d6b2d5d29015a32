/*
 * Draws one selectable style as a rounded picture with its name below and reports a left click
 * with the style's number. The same height rule serves the size reported to the container, the
 * label's position and the painting, so the three agree. The chosen state changes only the border.
 */
#include "ai/image/ImageStylesCell.h"

#include "platform/ui/FontSubstitution.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int nameSpacing = 8;

} // namespace

ImageStylesCell::ImageStylesCell(int styleID, const QString& name, const QImage& picture, double horizontalPadding,
                                 QWidget* parent)
    : QWidget(parent), styleID_(styleID), picture_(picture), padding_(horizontalPadding)
{
    setCursor(Qt::PointingHandCursor);
    nameLabel_ = new QLabel(name, this);
    nameLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    nameLabel_->setFont(platform::ui::fontNamed(QStringLiteral("Avenir"), 14));
    QPalette white = nameLabel_->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    nameLabel_->setPalette(white);
    // Clicks on the name pass through to the cell, so the whole cell works as one target.
    nameLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ImageStylesCell::setChosen(bool chosen)
{
    if (chosen_ == chosen)
        return;
    chosen_ = chosen;
    update();
}

// The height follows the picture's proportions up to the maximum. A 300 x 200 picture shown 150
// wide gets 150 * 200 / 300 = 100, unless the maximum is lower.
double ImageStylesCell::pictureHeightForWidth(double pictureWidth) const
{
    // A missing picture keeps a square place.
    const double aspect = picture_.isNull() || picture_.width() == 0 ? 1.0
                                                                     : double(picture_.height()) / picture_.width();
    return std::clamp(pictureWidth * aspect, 0.0, maximumPictureHeight);
}

// Must stay in step with resizeEvent, which stacks the same rounded-up picture height, gap and
// label height. A cell given less height than this cuts off the name.
int ImageStylesCell::heightForCellWidth(int width) const
{
    const double pictureWidth = std::max(0.0, width - 2 * padding_);
    return int(std::ceil(pictureHeightForWidth(pictureWidth))) + nameSpacing + nameLabel_->sizeHint().height();
}

QRectF ImageStylesCell::pictureRect() const
{
    const double pictureWidth = std::max(0.0, width() - 2 * padding_);
    return QRectF(padding_, 0, pictureWidth, pictureHeightForWidth(pictureWidth));
}

void ImageStylesCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRectF picture = pictureRect();
    nameLabel_->setGeometry(0, int(std::ceil(picture.bottom())) + nameSpacing, width(),
                            nameLabel_->sizeHint().height());
}

void ImageStylesCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame = pictureRect();
    // A cell no wider than its two paddings has no room for a picture, so neither picture nor
    // border is drawn.
    if (frame.isEmpty())
        return;
    QPainterPath rounded;
    rounded.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.save();
    painter.setClipPath(rounded);
    if (picture_.isNull()) {
        painter.fillRect(frame, QColor(38, 38, 40));
    } else {
        // Fill the frame with the picture's aspect kept, cropping what spills.
        const QSizeF scaled = QSizeF(picture_.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        // Matters when the maximum height has cut the frame. A square picture in a 100 x 80 frame
        // scales to 100 x 100 and starts 10 above the frame, so the clip trims 10 at the top and
        // 10 at the bottom.
        const QRectF target(frame.center().x() - scaled.width() / 2, frame.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        painter.drawImage(target, picture_);
    }
    // The clip has to go before the border is drawn: the pen is centred on the outline, and its
    // outer half would be cut away.
    painter.restore();
    QPen border = chosen_ ? QPen(QColor(48, 176, 199), 4) : QPen(QColor(128, 128, 128, 153), 1);
    border.setJoinStyle(Qt::MiterJoin);
    border.setMiterLimit(10);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rounded);
}

void ImageStylesCell::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button while the left one is held clears the flag and so cancels the click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void ImageStylesCell::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the cell does not count, so the user can back out by dragging away. The
    // flag is reset before the callback runs, and an unset callback is skipped.
    const bool tapped = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (tapped && onTap)
        onTap(styleID_);
}
