#include "editor/panels/ToolPickerCell.h"

#include "catalogue/OELoadManager.h"
#include "editor/panels/CellImageView.h"
#include "editor/panels/FilterToolType.h"
#include "editor/panels/PanelLook.h"
#include "platform/resources/Resources.h"
#include "platform/ui/FontSubstitution.h"

#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

using panel_look::pixelFrame;

ToolPickerCell::ToolPickerCell(const QRect& frame, QWidget* parent)
    : CollectionCell(parent),
      FONT_NORMAL(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 9)),
      FONT_BOLD(platform::ui::fontNamed(QStringLiteral("Avenir-Black"), 10))
{
    setGeometry(frame);
    titleLabel = new QLabel(this);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel_look::setLabelColour(titleLabel, BUTTON_NORMAL_COLOR);
    panel_look::setLabelFont(titleLabel, FONT_NORMAL);
    // Added after the label, so the icon draws above it where they overlap.
    iconView = new CellImageView(this);
    iconView->setTintColour(BUTTON_NORMAL_COLOR);
    iconView->setRendersAsTemplate(true);
    layoutSubviews();
}

QRectF ToolPickerCell::titleLabelFrame(const QSizeF& size)
{
    const double height = 12;
    return QRectF(0, size.height() - height * 1.6, size.width(), height);
}

void ToolPickerCell::layoutSubviews()
{
    titleLabel->setGeometry(pixelFrame(titleLabelFrame(size())));
    const QPointF centre = QRectF(rect()).center();
    iconView->setGeometry(pixelFrame(QRectF(centre.x() - ICON_SIZE / 2.0, centre.y() - ICON_SIZE / 2.0, ICON_SIZE, ICON_SIZE)));
}

void ToolPickerCell::resizeEvent(QResizeEvent*) { layoutSubviews(); }

void ToolPickerCell::configure(FilterToolType tool)
{
    // A missing asset leaves the icon empty (a null image).
    iconView->setImage(platform::Resources::shared().image(tool.iconName()));
    titleLabel->setText(tool.title().toUpper());
    setAccessibleName(tool.title());
    name = tool.rawValue();
    active = false;
    applyLook(BUTTON_NORMAL_COLOR, FONT_NORMAL);
}

void ToolPickerCell::setActive(bool isActive)
{
    active = isActive;
    if (active)
        applyLook(BUTTON_TINT_COLOR, FONT_BOLD);
    else
        applyLook(BUTTON_NORMAL_COLOR, FONT_NORMAL);
}

void ToolPickerCell::applyLook(const QColor& colour, const std::optional<QFont>& font)
{
    iconView->setTintColour(colour);
    panel_look::setLabelColour(titleLabel, colour);
    panel_look::setLabelFont(titleLabel, font);
}

std::optional<QString> ToolPickerCell::toolTipText() const
{
    if (!name)
        return std::nullopt;
    return OELoadManager::shared().getControlHelpText(*name);
}

bool ToolPickerCell::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<QString> text = toolTipText(); text && !text->isEmpty())
            QToolTip::showText(help->globalPos(), *text, this);
        else
            QToolTip::hideText();
        return true;
    }
    return CollectionCell::event(event);
}
