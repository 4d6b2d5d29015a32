#include "editor/panels/LayerCell.h"

#include "editor/panels/CellImageView.h"
#include "editor/panels/LayerCellDelegate.h"
#include "editor/panels/LayerPictureButton.h"
#include "editor/panels/PanelLook.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"

#include <QPainter>
#include <QPainterPath>

using panel_look::pixelFrame;

namespace {

constexpr double kOn = 1.0;
constexpr double kOff = 0.3;

QImage asset(const QString& name) { return platform::Resources::shared().image(name); }

} // namespace

LayerCell::LayerCell(double width, QWidget* parent)
    : QWidget(parent),
      metrics_(layers_panel::metricsFor(platform::ui::currentIdiom())),
      cardCornerRadius_(metrics_.cardCornerRadius)
{
    resize(int(width), int(metrics_.rowHeight));
    lockIcon = asset(QStringLiteral("layers-lock-icon.png"));
    visibleIcon = asset(QStringLiteral("layers-eye-icon.png"));
    showMoreIcon = asset(QStringLiteral("layers-more-icon.png"));
    blendModeIcon = asset(QStringLiteral("layers-blendMode-icon.png"));

    buttonStrip = new QWidget(this);
    showMoreButton = new LayerPictureButton(showMoreIcon, buttonStrip);
    blendModeButton = new LayerPictureButton(blendModeIcon, buttonStrip);
    lockedButton = new LayerPictureButton(lockIcon, buttonStrip);
    visibleButton = new LayerPictureButton(visibleIcon, buttonStrip);

    const QImage placeholder = asset(QStringLiteral("iconBackground.png"));
    backgroundImageView = new CellImageView(this);
    backgroundImageView->setGeometry(pixelFrame(metrics_.backgroundSquare));
    backgroundImageView->setContentMode(CellImageView::ContentMode::aspectFit);
    backgroundImageView->setAlpha(0.3);
    backgroundImageView->setImage(placeholder);
    productImage = new CellImageView(this);
    productImage->setGeometry(pixelFrame(metrics_.iconFrame));
    productImage->setContentMode(CellImageView::ContentMode::aspectFit);
    productImage->setImage(placeholder);
    for (CellImageView* view : {backgroundImageView, productImage})
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
    layoutStrip();

    connect(lockedButton, &QAbstractButton::clicked, this, &LayerCell::lockLayer);
    connect(visibleButton, &QAbstractButton::clicked, this, &LayerCell::visibleLayer);
    connect(blendModeButton, &QAbstractButton::clicked, this, &LayerCell::blendModeLayer);
    connect(showMoreButton, &QAbstractButton::clicked, this, &LayerCell::showMore);

    lockedButton->setToolTip(QStringLiteral("Lock layer to prevent accidentally moving"));
    visibleButton->setToolTip(QStringLiteral("Show or Hide layer"));
    showMoreButton->setToolTip(QStringLiteral("More options: Duplicate and Delete"));
    blendModeButton->setToolTip(QStringLiteral("Set blend mode"));
    setToolTip(QStringLiteral("Long-press to drag and re-order layers"));
}

LayerCell::~LayerCell() = default;

void LayerCell::configure(std::shared_ptr<ElementLayer> row)
{
    elementLayer = std::move(row);
    if (!elementLayer)
        return;
    productImage->setImage(elementLayer->icon);
    lockedButton->setAlpha(elementLayer->isLocked ? kOn : kOff);
    visibleButton->setAlpha(elementLayer->visible ? kOn : kOff);
}

void LayerCell::lockLayer()
{
    if (!elementLayer)
        return;
    elementLayer->isLocked = !elementLayer->isLocked;
    lockedButton->setAlpha(elementLayer->isLocked ? kOn : kOff);
    if (delegate)
        delegate->toggleLayerLock(this, elementLayer->isLocked);
}

void LayerCell::visibleLayer()
{
    if (!elementLayer)
        return;
    elementLayer->visible = !elementLayer->visible;
    visibleButton->setAlpha(elementLayer->visible ? kOn : kOff);
    if (delegate)
        delegate->toggleLayerVisibility(this, elementLayer->visible);
}

void LayerCell::blendModeLayer()
{
    if (elementLayer && delegate)
        delegate->showBlendModeMenu(this);
}

void LayerCell::showMore()
{
    if (elementLayer && delegate)
        delegate->showLayerOptions(this);
}

void LayerCell::deleteLayer()
{
    if (elementLayer && !elementLayer->isLocked && delegate)
        delegate->deleteLayer(this);
}

void LayerCell::duplicateLayer()
{
    if (elementLayer && delegate)
        delegate->duplicateLayer(this);
}

void LayerCell::setCardCornerRadius(double radius)
{
    cardCornerRadius_ = radius;
    update();
}

QRectF LayerCell::cardRect() const
{
    return QRectF(rect()).adjusted(layers_panel::cardInset, layers_panel::cardInset, -layers_panel::cardInset,
                                   -layers_panel::cardInset);
}

void LayerCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(cardRect(), cardCornerRadius_, cardCornerRadius_);
    painter.fillPath(card, QColor::fromRgbF(1, 1, 1, 0.025));
}

void LayerCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutStrip();
}

void LayerCell::layoutStrip()
{
    const QRectF strip = layers_panel::buttonStripFrame(metrics_, width(), height());
    buttonStrip->setGeometry(pixelFrame(strip));
    const QRectF local(0, 0, strip.width(), strip.height());
    const QList<QAbstractButton*> buttons{showMoreButton, blendModeButton, lockedButton, visibleButton};
    for (int i = 0; i < buttons.size(); ++i)
        buttons.at(i)->setGeometry(pixelFrame(layers_panel::stripButtonFrame(metrics_, local, i)));
}
