/*
 * Lays out style cards in a scrolling grid that fills the whole view and passes beneath a
 * translucent bar. The constructor builds the widgets, while the data source, cell registration
 * and insets wait for the first show. Card size follows the view's width, so it is computed on
 * loading and again on each later resize.
 */
#include "browse/explore/DemoStylesView.h"

#include "ai/image/StyleDemoCell.h"
#include "catalogue/KestruneData.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "widgets/controls/CollectionViewFlowLayout.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QPushButton>

#include <cmath>

namespace {

constexpr int kNavBarHeight = 56;
constexpr double kSpacing = 16;
// Room under the picture for the style's name and description.
constexpr int kTextHeight = 110;

} // namespace

DemoStylesView::DemoStylesView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DemoStylesView"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    collectionView = new CollectionView(std::make_unique<CollectionViewFlowLayout>(), this);
    collectionView->setObjectName(QStringLiteral("collectionView"));
    collectionView->setFrameShape(QFrame::NoFrame);
    collectionView->viewport()->setAutoFillBackground(false);
    navBar = new QWidget(this);
    closeButton = new QPushButton(navBar);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setFlat(true);
    closeButton->setIcon(platform::ui::systemSymbol(QStringLiteral("xmark")));
    closeButton->setIconSize(QSize(22, 22));
    closeButton->setFixedSize(44, 44);
    closeButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(closeButton, &QPushButton::clicked, this, &DemoStylesView::onClose);
}

// The grid is a child widget, deleted by the QWidget base after this object's data source part is
// gone, so it must let go of that pointer first.
DemoStylesView::~DemoStylesView() { collectionView->setDataSource(nullptr); }

double DemoStylesView::itemWidth(double width)
{
    const int n = platform::ui::currentIdiom() == platform::ui::DeviceIdiom::phone ? 2 : 4;
    // Takes off the gaps between cards and both side insets. Four columns at width 1000 give (1000
    // - 80) / 4 = 230; two at 390 give (390 - 48) / 2 = 171. Rounding down keeps the row from
    // growing wider than the grid.
    return std::floor((width - ((n - 1) * kSpacing + 2 * kSpacing)) / n);
}

void DemoStylesView::loadViewIfNeeded()
{
    if (viewLoaded_)
        return;
    viewLoaded_ = true;
    // Filled before the data source is set, since the item count comes from this list. Changing
    // `styles` after loading needs a `reloadData` of its own.
    if (styles.isEmpty())
        styles = KestruneData::shared().styleTypes;
    collectionView->registerCell(QString::fromLatin1(cellIdentifier), [] { return new StyleDemoCell; });
    auto* flow = static_cast<CollectionViewFlowLayout*>(collectionView->collectionViewLayout());
    // The top inset is 56 + 16 = 72, so the first row starts clear of the bar lying over the grid.
    flow->sectionInset = QMarginsF(kSpacing, kNavBarHeight + kSpacing, kSpacing, 20);
    flow->minimumLineSpacing = kSpacing;
    flow->minimumInteritemSpacing = kSpacing;
    collectionView->setDataSource(this);
    updateItemSize();
    collectionView->reloadData();
    ViewHelpers::addBlurBackground(navBar, ViewHelpers::BlurStyle::dark);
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
    collectionView->setGeometry(rect());
    navBar->setGeometry(0, 0, width(), kNavBarHeight);
    navBar->raise();
    closeButton->move(width() - closeButton->width() - 16, (kNavBarHeight - closeButton->height()) / 2);
    if (viewLoaded_)
        updateItemSize();
}

void DemoStylesView::updateItemSize()
{
    auto* flow = static_cast<CollectionViewFlowLayout*>(collectionView->collectionViewLayout());
    // A view not yet laid out can give a negative width: at 0 with four columns it is -20, which
    // becomes 1.
    const QSizeF size(std::max(1.0, itemWidth(width())), StyleDemoCell::imageHeight() + kTextHeight);
    if (flow->itemSize == size)
        return;
    flow->itemSize = size;
    collectionView->invalidateLayout();
}

int DemoStylesView::numberOfItemsInSection(CollectionView*, int) { return int(styles.size()); }

CollectionViewCell* DemoStylesView::cellForItemAtIndexPath(CollectionView* view, IndexPath indexPath)
{
    CollectionViewCell* cell = view->dequeueReusableCell(QString::fromLatin1(cellIdentifier), indexPath);
    // An index outside `styles` leaves the cell unconfigured instead of reading past the list.
    if (auto* card = dynamic_cast<StyleDemoCell*>(cell); card && indexPath.item >= 0 && indexPath.item < styles.size())
        card->configure(styles[indexPath.item]);
    return cell;
}

void DemoStylesView::onClose() { platform::ui::Presenter::dismiss(this, true); }
