/*
 * Shows the inspiration records of one category as a grid of square pictures under a dark bar and
 * opens the clicked one in a viewer. The constructor builds the widgets; the first show fills
 * them, so the category must be set before then. Selecting a cell leads to openViewer, which makes
 * this grid the viewer's delegate. Each answer from the viewer dismisses the grid and is passed on
 * to the grid's own delegate from the dismissal's callback. The list of records backs the cell
 * count, the cell contents and the selection, so all three index the same rows.
 */
#include "ai/image/DemoImagesView.h"

#include "ai/image/DemoImageView.h"
#include "ai/image/DemoImagesViewDelegate.h"
#include "ai/image/KestruneUser.h"
#include "ai/image/ProfileCell.h"
#include "catalogue/KestruneData.h"
#include "platform/resources/Resources.h"
#include "platform/ui/PopupContentSize.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "widgets/controls/CollectionViewFlowLayout.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QPushButton>

#include <cmath>

using platform::ui::Presenter;

namespace {

constexpr int navBarHeight = 56;

const QString cellIdentifier = QStringLiteral("ProfileCell");

} // namespace

DemoImagesView::DemoImagesView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    imagesView = new QWidget(this);
    navBar = new QWidget(this);
    closeButton = new QPushButton(navBar);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setAccessibleName(QStringLiteral("Close"));
    closeButton->setToolTip(closeButton->accessibleName());
    closeButton->setFlat(true);
    closeButton->setIcon(platform::ui::systemSymbol(QStringLiteral("xmark")));
    closeButton->setIconSize(QSize(22, 22));
    closeButton->setFixedSize(44, 44);
    closeButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(closeButton, &QPushButton::clicked, this, &DemoImagesView::onClose);

    auto layout = std::make_unique<CollectionViewFlowLayout>();
    collectionView = new CollectionView(std::move(layout), imagesView);
    collectionView->setFrameShape(QFrame::NoFrame);
    // The viewport paints no background of its own, so the black set on this widget at load shows
    // between the cells.
    collectionView->viewport()->setAutoFillBackground(false);
    // The grid's columns are laid out over the whole width of the sheet, as
    // with overlay scroll indicators; a scroll bar beside them would push
    // the last column to the next row. The wheel and the trackpad scroll.
    collectionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    collectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// The collection view is a child widget and is destroyed by the QWidget base destructor, after
// this class's part is gone. Clearing both pointers first keeps it from calling back into a
// half-destroyed grid.
DemoImagesView::~DemoImagesView()
{
    collectionView->setDataSource(nullptr);
    collectionView->setDelegate(nullptr);
}

// Takes the two 16-point side insets (32) and the n - 1 gaps of 16 off the width and shares the
// rest among the columns. With four columns, 771 points give (771 - 80) / 4 = 172.75, floored to
// 172. Rounding up could make the row wider than the grid and drop its last cell to the next row.
double DemoImagesView::itemSide(double width, platform::ui::DeviceIdiom idiom)
{
    const int n = idiom == platform::ui::DeviceIdiom::phone ? 2 : 4;
    return std::floor((width - ((n - 1) * 16 + 32)) / n);
}

// The flag makes this a one-time step, however often the widget is shown. A category changed
// afterwards has no effect until loadProfiles and a reload are run again.
void DemoImagesView::loadViewIfNeeded()
{
    if (viewLoaded_)
        return;
    viewLoaded_ = true;
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    collectionView->setDataSource(this);
    collectionView->setDelegate(this);
    collectionView->registerCell(cellIdentifier, [] { return new ProfileCell; });
    auto* flow = static_cast<CollectionViewFlowLayout*>(collectionView->collectionViewLayout());
    const bool phone = platform::ui::currentIdiom() == platform::ui::DeviceIdiom::phone;
    // The side insets and the two spacings of 16 are the same numbers itemSide subtracts. Change
    // them together, or the columns no longer fill the width.
    flow->sectionInset = QMarginsF(16, phone ? 55 : 100, 16, 20);
    flow->minimumLineSpacing = 16;
    flow->minimumInteritemSpacing = 16;
    updateItemSize();
    collectionView->show();

    // The records must be in place before reloadData, since the data source answers from them.
    loadProfiles();
    collectionView->reloadData();
    ViewHelpers::addBlurBackground(navBar, ViewHelpers::BlurStyle::dark);
    // Keeps the button above the blur just added to the same bar.
    closeButton->raise();
}

// Clearing first lets this run again without doubling the records. The catalogue's order is kept,
// and no match leaves an empty grid.
void DemoImagesView::loadProfiles()
{
    profiles.clear();
    for (const InspirationImage& record : KestruneData::shared().InspirationImages)
        if (record.categoryID == qint64(demoImageCategory))
            profiles.append(record);
}

void DemoImagesView::showEvent(QShowEvent* event)
{
    loadViewIfNeeded();
    QWidget::showEvent(event);
}

void DemoImagesView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The grid fills the view from top to bottom; the bar lies over its top,
    // which the section inset keeps clear.
    imagesView->setGeometry(rect());
    collectionView->setGeometry(imagesView->rect());
    navBar->setGeometry(0, 0, width(), navBarHeight);
    navBar->raise();
    closeButton->move(width() - closeButton->width() - 16, (navBarHeight - closeButton->height()) / 2);
    // Before the first load the layout has no insets or spacings yet; loadViewIfNeeded computes
    // the item size itself.
    if (viewLoaded_)
        updateItemSize();
}

// The side is held to at least 1, because a very narrow view gives a negative result: 40 points on
// the phone make (40 - 48) / 2 = -4. A resize that leaves the side unchanged, such as one of
// height only, skips the new layout.
void DemoImagesView::updateItemSize()
{
    auto* flow = static_cast<CollectionViewFlowLayout*>(collectionView->collectionViewLayout());
    const double side = std::max(1.0, itemSide(width(), platform::ui::currentIdiom()));
    if (flow->itemSize == QSizeF(side, side))
        return;
    flow->itemSize = QSizeF(side, side);
    collectionView->invalidateLayout();
}

int DemoImagesView::numberOfItemsInSection(CollectionView*, int)
{
    return int(profiles.size());
}

CollectionViewCell* DemoImagesView::cellForItemAtIndexPath(CollectionView* view, IndexPath indexPath)
{
    // The static cast relies on this identifier being registered with a factory that makes
    // ProfileCell. An index outside the list returns the cell without filling it in.
    auto* cell = static_cast<ProfileCell*>(view->dequeueReusableCell(cellIdentifier, indexPath));
    if (cell && indexPath.item >= 0 && indexPath.item < profiles.size()) {
        const InspirationImage& record = profiles[indexPath.item];
        cell->profileImageView->setImage(platform::Resources::shared().image(record.iconPath));
        cell->prompt = record.prompt;
        cell->setContentBackground(QColor::fromRgbF(0.11f, 0.11f, 0.11f));
    }
    return cell;
}

void DemoImagesView::didSelectItemAtIndexPath(CollectionView*, IndexPath indexPath)
{
    openViewer(indexPath.item);
}

void DemoImagesView::openViewer(int item)
{
    if (item < 0 || item >= profiles.size())
        return;
    const InspirationImage& record = profiles[item];
    auto* viewer = new DemoImageView;
    viewer->image = platform::Resources::shared().image(record.imagePath);
    viewer->prompt = record.prompt;
    // A stored model number that matches no known model falls back to leonardo, so the viewer has
    // a model in any case.
    viewer->model = imageModelFromRawValue(int(record.modelID)).value_or(IMAGE_MODELS::leonardo);
    viewer->delegate = this;
    viewer->hideButtons = hideButtons;
    Presenter::present(viewer, this, popupSheet());
}

void DemoImagesView::onClose()
{
    Presenter::dismiss(this, true);
}

// The delegate and the prompt are copied into the callback, which therefore needs neither this
// grid nor the caller's reference once the dismissal is done. The delegate is held as a plain
// pointer and must still exist at that point. The other two answers work the same way.
void DemoImagesView::demoImageUsePrompt(const QString& prompt)
{
    DemoImagesViewDelegate* owner = delegate;
    Presenter::dismiss(this, false, [owner, prompt] {
        if (owner)
            owner->demoImagesUsePrompt(prompt);
    });
}

void DemoImagesView::demoImageEdit(const QImage& image, const QString& prompt)
{
    DemoImagesViewDelegate* owner = delegate;
    Presenter::dismiss(this, false, [owner, image, prompt] {
        if (owner)
            owner->demoImagesEdit(image, prompt);
    });
}

void DemoImagesView::demoImageOpenEntry(const std::shared_ptr<PDLEntry>& entry)
{
    DemoImagesViewDelegate* owner = delegate;
    Presenter::dismiss(this, false, [owner, entry] {
        if (owner)
            owner->demoImagesOpenEntry(entry);
    });
}
