/*
 * Lays out one card per catalogue style in a scrolling grid under a dark bar with a close button.
 * The constructor creates the widgets, and the first show copies the styles, sets up the layout
 * and loads the cards. Later resizes only move the parts and recompute the card width. The view is
 * the grid's data source but not its delegate, so nothing here reacts to a selected card.
 */
#include "ai/image/DemoStylesView.h"

#include "ai/image/StyleDemoCell.h"
#include "catalogue/KestruneData.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "widgets/controls/CollectionViewFlowLayout.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QPushButton>

#include <cmath>

namespace {

constexpr int kNavBarHeight = 56;
constexpr double kSpacing = 16;

bool isPhone(platform::ui::DeviceIdiom idiom) { return idiom == platform::ui::DeviceIdiom::phone; }

} // namespace

DemoStylesView::DemoStylesView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DemoStylesView"));
    setAutoFillBackground(true);
    imagesView = new QWidget(this);
    imagesView->setObjectName(QStringLiteral("imagesView"));
    collectionView = new CollectionView(std::make_unique<CollectionViewFlowLayout>(), imagesView);
    collectionView->setObjectName(QStringLiteral("collectionView"));
    collectionView->setFrameShape(QFrame::NoFrame);
    // An unpainted viewport lets the black of the surrounding view show between the cards.
    collectionView->viewport()->setAutoFillBackground(false);
    // The grid's columns are laid out over the whole width of the sheet, as
    // with overlay scroll indicators; a scroll bar beside them would push
    // the last column to the next row. The wheel and the trackpad scroll.
    collectionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    collectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    navBar = new QWidget(this);
    navBar->setObjectName(QStringLiteral("navBar"));
    closeButton = new QPushButton(navBar);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setAccessibleName(QStringLiteral("Close"));
    closeButton->setToolTip(closeButton->accessibleName());
    closeButton->setFlat(true);
    closeButton->setIcon(platform::ui::systemSymbol(QStringLiteral("xmark")));
    closeButton->setIconSize(QSize(22, 22));
    closeButton->setFixedSize(44, 44);
    closeButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(closeButton, &QPushButton::clicked, this, &DemoStylesView::onClose);
}

// Detaches the data source before the base class destroys the child collection view, which would
// otherwise hold a pointer to a destroyed object. No delegate was set, so there is none to clear.
DemoStylesView::~DemoStylesView() { collectionView->setDataSource(nullptr); }

// The width loses one gap fewer than there are columns, plus the two side insets, before it is
// divided. A phone 390 points wide gives (390 - 48) / 2 = 171, so a card is 171 x 280; any other
// idiom at 1000 points gives (1000 - 80) / 4 = 230, so 230 x 310. The height does not depend on
// the width.
QSizeF DemoStylesView::itemSize(double width, platform::ui::DeviceIdiom idiom)
{
    const int columns = isPhone(idiom) ? 2 : 4;
    const double itemWidth = std::floor((width - ((columns - 1) * kSpacing + 2 * kSpacing)) / columns);
    return QSizeF(itemWidth, isPhone(idiom) ? 280 : 310);
}

double DemoStylesView::sectionInsetTop(platform::ui::DeviceIdiom idiom) { return isPhone(idiom) ? 55 : 100; }

void DemoStylesView::loadViewIfNeeded()
{
    if (viewLoaded_)
        return;
    viewLoaded_ = true;
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    collectionView->setDataSource(this);
    collectionView->registerCell(QString::fromLatin1(cellIdentifier), [] { return new StyleDemoCell; });
    auto* flow = static_cast<CollectionViewFlowLayout*>(collectionView->collectionViewLayout());
    // The insets and spacings use the same kSpacing that itemSize subtracts, which keeps the
    // computed columns fitting the row.
    flow->sectionInset = QMarginsF(kSpacing, sectionInsetTop(platform::ui::currentIdiom()), kSpacing, 20);
    flow->minimumLineSpacing = kSpacing;
    flow->minimumInteritemSpacing = kSpacing;
    collectionView->setGeometry(imagesView->rect());
    collectionView->show();

    // The list is a copy taken once, and it has to be filled before reloadData asks for the number
    // of cards.
    profiles = KestruneData::shared().styleTypes;
    updateItemSize();
    collectionView->reloadData();
    ViewHelpers::addBlurBackground(navBar, ViewHelpers::BlurStyle::dark);
    // Puts the button back on top of the blur added to the bar.
    closeButton->raise();
}

void DemoStylesView::showEvent(QShowEvent* event)
{
    loadViewIfNeeded();
    QWidget::showEvent(event);
}

void DemoStylesView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The grid fills the view from top to bottom; the bar lies over its top,
    // which the section inset keeps clear.
    imagesView->setGeometry(rect());
    collectionView->setGeometry(imagesView->rect());
    navBar->setGeometry(0, 0, width(), kNavBarHeight);
    navBar->raise();
    closeButton->move(width() - closeButton->width() - 16, (kNavBarHeight - closeButton->height()) / 2);
    // Resizes that arrive before loading only place the widgets; the load does the first size
    // computation.
    if (viewLoaded_)
        updateItemSize();
}

void DemoStylesView::updateItemSize()
{
    const platform::ui::DeviceIdiom idiom = platform::ui::currentIdiom();
    // Only the height is used from this call, so the width of 0, which gives a negative card
    // width, does no harm. Once stored, the height stays the same for the life of the view.
    if (!itemHeight_)
        itemHeight_ = itemSize(0, idiom).height();
    auto* flow = static_cast<CollectionViewFlowLayout*>(collectionView->collectionViewLayout());
    // Narrow views would give a zero or negative width, so it is held to at least 1. If the size
    // equals the current one, the layout is left alone.
    const QSizeF size(std::max(1.0, itemSize(width(), idiom).width()), *itemHeight_);
    if (flow->itemSize == size)
        return;
    flow->itemSize = size;
    collectionView->invalidateLayout();
}

int DemoStylesView::numberOfItemsInSection(CollectionView*, int) { return int(profiles.size()); }

CollectionViewCell* DemoStylesView::cellForItemAtIndexPath(CollectionView* view, IndexPath indexPath)
{
    CollectionViewCell* cell = view->dequeueReusableCell(QString::fromLatin1(cellIdentifier), indexPath);
    // A null cell or one of another type fails the cast and is returned as it came, as is a card
    // whose index lies outside the list.
    if (auto* card = dynamic_cast<StyleDemoCell*>(cell);
        card && indexPath.item >= 0 && indexPath.item < profiles.size()) {
        card->configure(profiles[indexPath.item]);
        card->setContentBackground(QColor::fromRgbF(0.05f, 0.05f, 0.05f, 1.0f));
    }
    return cell;
}

void DemoStylesView::onClose() { platform::ui::Presenter::dismiss(this, true); }
