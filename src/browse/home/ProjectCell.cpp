#include "browse/home/ProjectCell.h"

#include "browse/home/ProjectCellDelegate.h"
#include "browse/home/ProjectCellThumbnailView.h"
#include "platform/resources/Resources.h"
#include "platform/ui/FontSubstitution.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>

namespace {

constexpr int kOptionsSide = 30;
constexpr double kThumbnailCornerRadius = 10;
constexpr double kSelectionCornerRadius = 6;
constexpr double kSelectionBorderWidth = 8;

} // namespace

ProjectCell::ProjectCell(QWidget* parent)
    : CollectionViewCell(parent), FONT_NORMAL(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 9))
{
    setObjectName(QStringLiteral("ProjectCell"));
    auto& resources = platform::Resources::shared();
    showToolsIcon = resources.image(QStringLiteral("settings-more.png"));
    showToolsIcon_p = resources.image(QStringLiteral("settings-more_p.png"));

    thumbnailImageView = new ProjectCellThumbnailView(this);
    thumbnailImageView->setObjectName(QStringLiteral("thumbnailImageView"));
    thumbnailImageView->setCornerRadius(kThumbnailCornerRadius);
    thumbnailImageView->resize(cellSize, cellSize);

    titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setFont(FONT_NORMAL);
    titleLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A cell inherits the background role of the collection view's viewport
    // (Base), which would draw the text in the Text colour.
    titleLabel->setForegroundRole(QPalette::WindowText);
    QPalette palette = titleLabel->palette();
    palette.setColor(QPalette::WindowText, BUTTON_NORMAL_COLOR);
    titleLabel->setPalette(palette);

    options = new QPushButton();
    options->setObjectName(QStringLiteral("options"));
    options->setFlat(true);
    options->resize(kOptionsSide, kOptionsSide);
    options->setIconSize(QSize(kOptionsSide, kOptionsSide));
    QIcon icon;
    if (!showToolsIcon.isNull())
        icon.addPixmap(QPixmap::fromImage(showToolsIcon), QIcon::Normal);
    if (!showToolsIcon_p.isNull()) {
        icon.addPixmap(QPixmap::fromImage(showToolsIcon_p), QIcon::Selected);
        icon.addPixmap(QPixmap::fromImage(showToolsIcon_p), QIcon::Active);
    }
    options->setIcon(icon);

    // The border is drawn by the cell's layer; made now so that it is kept
    // to the slot from the first placement on.
    ViewHelpers::layer(this);
}

ProjectCell::ProjectCell(const QRect& frame, QWidget* parent) : ProjectCell(parent)
{
    setGeometry(frame);
    if (slot_ != frame.size()) {
        // A hidden widget gets its resize event only when shown: lay out now.
        slot_ = frame.size();
        extended_ = slot_ + QSize(0, labelOverhang);
        resize(extended_);
        layoutInSlot();
    }
}

ProjectCell::~ProjectCell()
{
    // The button has no parent unless a host placed it.
    if (options && !options->parent())
        delete options.data();
}

void ProjectCell::placeThumbnail(int side)
{
    thumbnailImageView->resize(side, side);
    thumbnailImageView->move((slot_.width() - side) / 2, (slot_.height() - side) / 2);
}

void ProjectCell::showSelectionBorder(bool on)
{
    ViewHelpers::Layer* layer = ViewHelpers::layer(this);
    layer->setCornerRadius(kSelectionCornerRadius);
    layer->setBorderWidth(on ? kSelectionBorderWidth : 0);
    layer->setBorderColor(on ? QColor(Qt::white) : QColor(Qt::transparent));
}

void ProjectCell::onProjectOptions()
{
    if (delegate)
        delegate->onProjectOptions(entry);
}

void ProjectCell::resizeEvent(QResizeEvent* event)
{
    CollectionViewCell::resizeEvent(event);
    if (event->size() != extended_) {
        slot_ = event->size();
        extended_ = slot_ + QSize(0, labelOverhang);
        // Comes back here with the extended size (at once while shown, when
        // next shown otherwise).
        resize(extended_);
    }
    layoutInSlot();
}

void ProjectCell::layoutInSlot()
{
    const int w = slot_.width();
    const int h = slot_.height();
    titleLabel->setGeometry(0, h - 20, w, 30);
    options->setGeometry(w - 40, h - 40, kOptionsSide, kOptionsSide);
    placeThumbnail(thumbnailImageView->width());
    // The layer follows the whole widget on every resize; its border belongs
    // around the slot.
    ViewHelpers::layer(this)->setGeometry(slotRect());
}
