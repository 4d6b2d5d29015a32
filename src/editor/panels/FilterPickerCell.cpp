#include "editor/panels/FilterPickerCell.h"

#include "editor/panels/CellImageView.h"
#include "editor/panels/PanelLook.h"
#include "platform/resources/Resources.h"
#include "platform/ui/FontSubstitution.h"

#include <QLabel>

#include <cmath>

using panel_look::pixelFrame;

namespace {

QRectF centredSquare(const QRectF& bounds, double side)
{
    return QRectF(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
}

} // namespace

FilterPickerCell::FilterPickerCell(const QRect& frame, QWidget* parent)
    : CollectionCell(parent),
      FONT_NORMAL(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 8)),
      FONT_BOLD(platform::ui::fontNamed(QStringLiteral("Avenir-Black"), 9))
{
    setGeometry(frame);
    thumbnailImageView = new CellImageView(this);
    thumbnailImageView->setContentMode(CellImageView::ContentMode::aspectFill);
    thumbnailImageView->setClipsToBounds(true);
    thumbnailImageView->setGeometry(pixelFrame(centredSquare(QRectF(rect()), 80)));

    titleLabel = new QLabel(this);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel_look::setLabelColour(titleLabel, BUTTON_NORMAL_COLOR);
    panel_look::setLabelFont(titleLabel, FONT_NORMAL);
    titleLabel->setGeometry(titleLabelFrame(size()).toRect());

    const QImage icon = platform::Resources::shared().image(QStringLiteral("icon-lensBlur.png"));
    if (!icon.isNull())
        showToolsIcon = icon;
    showToolsView = new CellImageView(this);
    showToolsView->setImage(showToolsIcon.value_or(QImage()));
    showToolsView->setAlpha(0.6);
    showToolsView->setContentMode(CellImageView::ContentMode::aspectFit);
    showToolsView->setGeometry(pixelFrame(centredSquare(QRectF(rect()), 40)));
    showToolsView->hide();
}

QRectF FilterPickerCell::titleLabelFrame(const QSizeF& size)
{
    return QRectF(0, std::trunc(size.height() - 20), std::trunc(size.width()), 26);
}

void FilterPickerCell::resizeEvent(QResizeEvent*)
{
    titleLabel->setGeometry(titleLabelFrame(size()).toRect());
}

void FilterPickerCell::layoutContent()
{
    const QRectF bounds(rect());
    thumbnailImageView->setGeometry(pixelFrame(centredSquare(bounds, 70)));
    showToolsView->setGeometry(pixelFrame(centredSquare(bounds, 40)));
}

void FilterPickerCell::setActive(bool isActive)
{
    active = isActive;
    thumbnailImageView->setAlpha(active ? 0.3 : 1.0);
    showToolsView->setVisible(active);
}

void FilterPickerCell::selectionChanged()
{
    panel_look::setLabelColour(titleLabel, isSelected() ? BUTTON_TINT_COLOR : BUTTON_NORMAL_COLOR);
    panel_look::setLabelFont(titleLabel, isSelected() ? FONT_BOLD : FONT_NORMAL);
}
