#include "editor/panels/AnnotatedPhotoCell.h"

#include "editor/panels/CellImageView.h"

#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

namespace {

// A container whose children are cut to its rounded outline.
class RoundedContainer : public QWidget {
public:
    explicit RoundedContainer(QWidget* parent) : QWidget(parent) {}

    // Widgets not yet shown get their resize event only when shown, so the
    // cell also calls this after placing the container.
    void updateOutline()
    {
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()), AnnotatedPhotoCell::containerCornerRadius,
                               AnnotatedPhotoCell::containerCornerRadius);
        setMask(QRegion(outline.toFillPolygon().toPolygon()));
    }

protected:
    void resizeEvent(QResizeEvent*) override { updateOutline(); }
};

void placeContainer(QWidget* container, const QRect& rect)
{
    container->setGeometry(rect);
    static_cast<RoundedContainer*>(container)->updateOutline();
}

} // namespace

AnnotatedPhotoCell::AnnotatedPhotoCell(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setGeometry(frame);
    containerView = new RoundedContainer(this);
    auto* layout = new QVBoxLayout(containerView);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(2);
    imageView = new CellImageView(containerView);
    imageView->setContentMode(CellImageView::ContentMode::aspectFill);
    imageView->setClipsToBounds(true);
    captionLabel = new QLabel(containerView);
    commentLabel = new QLabel(containerView);
    commentLabel->setWordWrap(true);
    layout->addWidget(imageView, 1);
    layout->addWidget(captionLabel);
    layout->addWidget(commentLabel);
    placeContainer(containerView, rect());
}

void AnnotatedPhotoCell::resizeEvent(QResizeEvent*)
{
    if (containerView)
        placeContainer(containerView, rect());
}
