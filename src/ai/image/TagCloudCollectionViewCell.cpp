/*
 * Shows one idea as a chip whose width follows its text. The outline is kept in the layer that
 * `ViewHelpers` holds for the widget, so configuring, selecting and recolouring the chip all act
 * on that one layer. The size hint and the label's placement use the same padding and must change
 * together.
 */
#include "ai/image/TagCloudCollectionViewCell.h"

#include "platform/ui/FontSubstitution.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QFontMetricsF>
#include <QLabel>

#include <cmath>

QColor frameGreyColour() { return QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f); }

namespace {

// The platform's teal in its dark appearance.
QColor systemTealColour() { return QColor(64, 200, 224); }

} // namespace

TagCloudCollectionViewCell::TagCloudCollectionViewCell(QWidget* parent) : CollectionViewCell(parent)
{
    setObjectName(QStringLiteral("TagCloudCollectionViewCell"));
    nameLabel = new QLabel(this);
    nameLabel->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 16));
    nameLabel->setAlignment(Qt::AlignCenter);
    nameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    ViewHelpers::Layer* layer = ViewHelpers::layer(this);
    layer->setBorderWidth(1);
    layer->setBorderColor(frameGreyColour());
    // Half the height, 16 of 32, makes the ends full half circles.
    layer->setCornerRadius(defaultHeight / 2);
}

void TagCloudCollectionViewCell::configure(const QString& text, bool isUserIdea)
{
    nameLabel->setStyleSheet(QStringLiteral("color: lightgray; background: transparent;"));
    nameLabel->setText(text);
    setBorderColour(isUserIdea ? systemTealColour() : frameGreyColour());
    // Puts the resting width back, since selecting a chip changes its border.
    ViewHelpers::layer(this)->setBorderWidth(1);
    // The size hint depends on the text just set, so a surrounding layout has to ask for it again.
    updateGeometry();
}

void TagCloudCollectionViewCell::setSelected(bool selected)
{
    // Read before the base class stores the new state, so the flash runs only on the change from
    // unselected to selected and not when a selected chip is selected again.
    const bool wasSelected = isSelected();
    CollectionViewCell::setSelected(selected);
    if (selected && !wasSelected)
        ViewHelpers::setWhiteBorder(this);
}

QColor TagCloudCollectionViewCell::borderColour() const
{
    // The cast is needed because `layer` is called with a non-const widget; a layer without a
    // border colour reports black.
    return ViewHelpers::layer(const_cast<TagCloudCollectionViewCell*>(this))->borderColor().value_or(QColor(Qt::black));
}

void TagCloudCollectionViewCell::setBorderColour(const QColor& colour)
{
    ViewHelpers::layer(this)->setBorderColor(colour);
}

QSize TagCloudCollectionViewCell::sizeHint() const
{
    const QFontMetricsF metrics(nameLabel->font());
    // Rounded up so that the text is not cut: an advance of 57.3 gives 58, and with 20 on each
    // side the chip is 98 wide.
    const double width = std::ceil(metrics.horizontalAdvance(nameLabel->text())) + 2 * defaultPadding;
    return QSize(int(width), int(defaultHeight));
}

void TagCloudCollectionViewCell::resizeEvent(QResizeEvent* event)
{
    CollectionViewCell::resizeEvent(event);
    nameLabel->setGeometry(int(defaultPadding), 0, std::max(0, width() - int(2 * defaultPadding)), height());
}
