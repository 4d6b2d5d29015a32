// See ProfileCell.h.
#include "ai/image/ProfileCell.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Paints the content view's colour with the cell's rounded corners.
class RoundedContentView : public QWidget {
public:
    // The parent cell owns this view, so the `cell_` pointer stays a plain back reference.
    RoundedContentView(ProfileCell* cell) : QWidget(cell), cell_(cell) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), ProfileCell::cornerRadius, ProfileCell::cornerRadius);
        // The colour is read from the cell at each paint, so a change of it needs no more than an
        // `update()`.
        painter.fillPath(path, cell_->contentBackground());
    }

private:
    ProfileCell* cell_;
};

} // namespace

// A null image empties the view; the next paint then draws nothing and the content view's colour
// shows.
void ProfileImageView::setImage(const QImage& image)
{
    image_ = image;
    update();
}

void ProfileImageView::paintEvent(QPaintEvent*)
{
    if (image_.isNull() || width() < 1 || height() < 1)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), ProfileCell::cornerRadius, ProfileCell::cornerRadius);
    painter.setClipPath(clip);
    // Scaled to cover the view, the longer side overhangs. A 200 x 100 picture in a 100 x 100 cell
    // stays 200 x 100 and is drawn from x = (100 - 200) / 2 = -50, which loses 50 at each side.
    const QSizeF scaled = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                             scaled.height()),
                      image_);
}

ProfileCell::ProfileCell(QWidget* parent) : CollectionViewCell(parent)
{
    // Comes first because it is the parent of the picture view, which therefore paints over it.
    contentView = new RoundedContentView(this);
    profileImageView = new ProfileImageView(contentView);
    profileImageView->setObjectName(QStringLiteral("profileImageView"));
}

void ProfileCell::setContentBackground(const QColor& colour)
{
    contentBackground_ = colour;
    contentView->update();
}

// Empties a recycled cell so that it can't show the previous item's picture or prompt; the
// background colour is kept.
void ProfileCell::prepareForReuse()
{
    profileImageView->setImage(QImage());
    prompt.clear();
}

void ProfileCell::resizeEvent(QResizeEvent* event)
{
    CollectionViewCell::resizeEvent(event);
    // Must precede the next line, which reads the content view's new size.
    contentView->setGeometry(rect());
    profileImageView->setGeometry(contentView->rect());
}
