#include "editor/panels/ElementCell.h"

#include "catalogue/OEElementType.h"
#include "editor/panels/CellImageView.h"
#include "editor/panels/PanelLook.h"
#include "platform/resources/Resources.h"
#include "platform/ui/FontSubstitution.h"

#include <QLabel>

using panel_look::pixelFrame;

namespace {

std::optional<QImage> asset(const QString& name)
{
    QImage image = platform::Resources::shared().image(name);
    if (image.isNull())
        return std::nullopt;
    return image;
}

QRectF centredOn(const QPointF& centre, double width, double height)
{
    return QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height);
}

} // namespace

ElementCell::ElementCell(const QRect& frame, QWidget* parent)
    : CollectionCell(parent),
      FONT_NORMAL(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 9)),
      FONT_BOLD(platform::ui::fontNamed(QStringLiteral("Avenir-Black"), 10)),
      titleLabel(std::make_unique<QLabel>())
{
    setGeometry(frame);
    thumbnailImageView = new CellImageView(this);
    thumbnailImageView->setContentMode(CellImageView::ContentMode::aspectFit);
    thumbnailImageView->setBackgroundColour(QColor(Qt::black));
    thumbnailImageView->setImage(asset(QStringLiteral("iconBackground.png")).value_or(QImage()));
    centreThumbnail();

    panel_look::setLabelColour(titleLabel.get(), BUTTON_NORMAL_COLOR);
    panel_look::setLabelFont(titleLabel.get(), FONT_NORMAL);

    videoIconImage = asset(QStringLiteral("playIcon.png"));
    videoIconView = new CellImageView(this);
    videoIconView->setContentMode(CellImageView::ContentMode::aspectFit);
    videoIconView->setImage(videoIconImage.value_or(QImage()));
    videoIconView->setGeometry(0, 2, 20, 20);
    videoIconView->hide();

    showToolsIcon = asset(QStringLiteral("showToolsIcon.png"));
}

ElementCell::~ElementCell() = default;

QColor ElementCell::borderColour() { return QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3); }

void ElementCell::centreThumbnail()
{
    thumbnailImageView->setGeometry(
        pixelFrame(centredOn(QRectF(rect()).center(), thumbnailSize_.width(), thumbnailSize_.height())));
}

void ElementCell::resizeEvent(QResizeEvent* event)
{
    CollectionCell::resizeEvent(event);
    centreThumbnail();
}

void ElementCell::layoutContent(const OEElementType& type, double width, double height)
{
    thumbnailSize_ = QSizeF(width, height);
    centreThumbnail();
    if (type.skyLayer) {
        thumbnailImageView->setContentMode(CellImageView::ContentMode::aspectFill);
        thumbnailImageView->setBorder(0, borderColour());
    } else {
        thumbnailImageView->setContentMode(CellImageView::ContentMode::aspectFit);
        thumbnailImageView->setBorder(1, borderColour());
    }
    thumbnailImageView->setClipsToBounds(true);
}

void ElementCell::selectionChanged()
{
    panel_look::setLabelColour(titleLabel.get(), isSelected() ? BUTTON_TINT_COLOR : BUTTON_NORMAL_COLOR);
    panel_look::setLabelFont(titleLabel.get(), isSelected() ? FONT_BOLD : FONT_NORMAL);
}
