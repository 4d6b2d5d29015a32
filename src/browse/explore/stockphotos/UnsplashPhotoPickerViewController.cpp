// See UnsplashPhotoPickerViewController.h.
#include "browse/explore/stockphotos/UnsplashPhotoPickerViewController.h"

#include "browse/explore/stockphotos/CustomSearchBar.h"
#include "browse/explore/stockphotos/NavigationBarAppearance.h"
#include "browse/explore/stockphotos/PagingView.h"
#include "browse/explore/stockphotos/PhotoCell.h"
#include "browse/explore/stockphotos/PhotoView.h"
#include "browse/explore/stockphotos/UnsplashPhotoPickerConfiguration.h"
#include "browse/explore/stockphotos/UnsplashPhotoPickerPreviewViewController.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/resources/Resources.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/Presenter.h"
#include "widgets/feedback/helpers/ActivityIndicatorView.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Runs the stock-photo picker screen: a search field, a grid of photos and the spinner and message
// laid over it. The grid reads from the current paged source, which is either the lasting
// collection source or one made for a search. Switching sources detaches the old one, refresh()
// starts the first page, and cells coming into view ask for the next. The source reports back
// through its delegate calls, which update the grid and the overlays. Selections and cancels leave
// through `delegate`, and an event filter on the grid turns a long press into a preview.
const QColor backgroundColor(0, 0, 0);

QPixmap halfTransparent(const QImage& image)
{
    // A new QImage has undefined contents, so it is cleared before the half-opaque drawing is
    // blended onto it.
    QImage faded(image.size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.5);
    painter.drawImage(0, 0, image);
    // Painting must be finished before the image is converted.
    painter.end();
    return QPixmap::fromImage(faded);
}
} // namespace

UnsplashPhotoPickerViewController::UnsplashPhotoPickerViewController(QWidget* parent) : QWidget(parent)
{
    const UnsplashPhotoPickerConfiguration& configuration = unsplashConfiguration();
    // This source is kept for the life of the screen, so photos already loaded are still there
    // when a search ends.
    collectionDataSource_ =
        std::make_shared<PagedDataSource>(PhotosDataSourceFactory::collection(configuration.collectionID));
    dataSource_ = collectionDataSource_;
    dataSource_->setDelegate(this);

    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, backgroundColor);
    setPalette(palette);

    // Navigation bar: the title label, Done (multiple selection only) and the cancel icon.
    navigationBar_ = new QWidget(this);
    navigationBar_->setFixedHeight(navigationBarHeight);
    auto* bar = new QHBoxLayout(navigationBar_);
    bar->setContentsMargins(16, 0, 16, 0);
    doneButton_ = new QPushButton(platform::ui::localizedString(QStringLiteral("Done")), navigationBar_);
    doneButton_->setFlat(true);
    QPalette donePalette = doneButton_->palette();
    donePalette.setColor(QPalette::ButtonText, navigationBarTintColor());
    doneButton_->setPalette(donePalette);
    // With single selection a tap on a photo already completes the choice, so there is nothing for
    // this button to confirm.
    doneButton_->setVisible(configuration.allowsMultipleSelection);
    connect(doneButton_, &QPushButton::clicked, this, [this] { doneBarButtonTapped(); });
    titleLabel_ = new QLabel(navigationBar_);
    cancelButton_ = new QToolButton(navigationBar_);
    cancelButton_->setAutoRaise(true);
    const QImage cancel = platform::Services::current().resources().image(QStringLiteral("icon-cancel.png"));
    cancelButton_->setIcon(halfTransparent(cancel));
    cancelButton_->setIconSize(QSize(22, 22));
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    // The button shows only an icon, so assistive tools and the tooltip need a name in words.
    cancelButton_->setAccessibleName(QStringLiteral("Cancel"));
    cancelButton_->setToolTip(cancelButton_->accessibleName());
    connect(cancelButton_, &QToolButton::clicked, this, [this] { cancelBarButtonTapped(); });
    bar->addWidget(doneButton_);
    bar->addStretch(1);
    bar->addWidget(titleLabel_);
    bar->addStretch(1);
    bar->addWidget(cancelButton_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(navigationBar_);

    // The search field, unless a configured query stands in for it.
    if (!configuration.trimmedQuery()) {
        // With a configured query the pointer is not set here, which is why the other methods test
        // `searchBar_` before using it.
        searchBar_ = new CustomSearchBar(this);
        searchBar_->setPlaceholderText(platform::ui::localizedString(QStringLiteral("search.placeholder")));
        searchBar_->setInputMethodHints(Qt::ImhNoAutoUppercase);
        connect(searchBar_, &CustomSearchBar::searchButtonClicked, this, [this] { searchBarSearchButtonClicked(); });
        connect(searchBar_, &QLineEdit::textChanged, this,
                [this](const QString& text) { searchBarTextDidChange(text); });
        auto* searchRow = new QHBoxLayout;
        searchRow->setContentsMargins(16, 0, 16, 8);
        searchRow->addWidget(searchBar_);
        column->addLayout(searchRow);
    }

    auto layout = std::make_unique<WaterfallLayout>(this);
    // The collection view takes ownership of the layout; the plain pointer stays for asking it for
    // cell frames and for detaching it in the destructor.
    layout_ = layout.get();
    collectionView_ = new CollectionView(std::move(layout), this);
    collectionView_->setFrameShape(QFrame::NoFrame);
    // A scroll bar that came and went would change the width and lay the grid out anew.
    collectionView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette gridPalette = collectionView_->viewport()->palette();
    gridPalette.setColor(QPalette::Window, backgroundColor);
    gridPalette.setColor(QPalette::Base, backgroundColor);
    collectionView_->viewport()->setPalette(gridPalette);
    collectionView_->setAllowsMultipleSelection(configuration.allowsMultipleSelection);
    // The factories are registered before the data source is set, so they are in place for the
    // first cell or footer the grid asks for.
    collectionView_->registerCell(QString::fromLatin1(PhotoCell::reuseIdentifier), [] { return new PhotoCell; });
    collectionView_->registerSupplementaryView(ElementKind::footer, QString::fromLatin1(PagingView::reuseIdentifier),
                                               [] { return new PagingView; });
    collectionView_->setDataSource(this);
    collectionView_->setDelegate(this);
    // Mouse events over the grid arrive at its viewport, so the filter is installed there and not
    // on the collection view.
    collectionView_->viewport()->installEventFilter(this);
    column->addWidget(collectionView_, 1);

    // Scrolling the grid takes the focus from the search field.
    connect(collectionView_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (searchBar_ && searchBar_->hasFocus())
            searchBar_->clearFocus();
    });

    // The spinner and the empty view are in no layout, since they lie over the grid;
    // layoutOverlays places them.
    spinner_ = new feedback_detail::ActivityIndicatorView(feedback_detail::ActivityIndicatorView::Style::medium, this);
    spinner_->setColor(Qt::white);
    spinner_->hide();
    emptyView_ = new EmptyView(this);
    emptyView_->hide();

    // Only a virtual keyboard moves QInputMethod's rectangle.
    if (QInputMethod* input = QGuiApplication::inputMethod()) {
        connect(input, &QInputMethod::keyboardRectangleChanged, this, [this, input] {
            const QRectF frame = input->keyboardRectangle();
            // An empty rectangle means the keyboard is gone. The handlers only check that a
            // duration is present and apply the inset at once.
            if (frame.isEmpty())
                keyboardWillHideNotification({{QStringLiteral("duration"), 0.25}});
            else
                keyboardWillShowNotification({{QStringLiteral("frame"), frame}, {QStringLiteral("duration"), 0.25}});
        });
    }

    setupTitleView();
    updateDoneButtonState();
    // This picks the source for the configured query, or the collection when there is none.
    // Nothing is loaded yet; the first page is requested when the screen is shown.
    setSearchText(configuration.trimmedQuery());
}

UnsplashPhotoPickerViewController::~UnsplashPhotoPickerViewController()
{
    // The child widgets are destroyed after this body, when the screen can no longer answer them,
    // so the callbacks into it are cut first.
    layout_->delegate = nullptr;
    collectionView_->setDataSource(nullptr);
    collectionView_->setDelegate(nullptr);
    // Both pointers may name the same source, which is then simply detached twice. The delegate is
    // cleared before cancelling, so that a cancelled request has nobody to report to.
    for (const auto& source : {dataSource_, collectionDataSource_}) {
        source->setDelegate(nullptr);
        source->cancelAll();
    }
}

// Asks whether the view would be visible if the screen were, so the answer is also right while the
// screen itself is hidden.
bool UnsplashPhotoPickerViewController::isEmptyViewShown() const { return emptyView_->isVisibleTo(this); }

void UnsplashPhotoPickerViewController::setDataSource(std::shared_ptr<PagedDataSource> source)
{
    // The old source may be the collection source, which is used again later. Its fetching flag is
    // cleared so that refresh() does not take the cancelled load for a running one.
    if (dataSource_) {
        dataSource_->cancelAll();
        dataSource_->setFetching(false);
        dataSource_->setDelegate(nullptr);
    }
    dataSource_ = std::move(source);
    // This must follow the detaching above: when the same source is set again, it ends up with its
    // delegate restored.
    dataSource_->setDelegate(this);
}

void UnsplashPhotoPickerViewController::setSearchText(const std::optional<QString>& text)
{
    // An empty text counts as no search. Each search gets a new source and so starts without
    // photos, while the collection source is reused with what it has loaded. Only the source
    // changes here; the callers load and redraw.
    if (text && !text->isEmpty()) {
        setDataSource(std::make_shared<PagedDataSource>(PhotosDataSourceFactory::search(*text)));
        searchText_ = text;
    } else {
        setDataSource(collectionDataSource_);
        searchText_.reset();
    }
}

void UnsplashPhotoPickerViewController::refresh()
{
    // A source that has photos or is loading is left alone, so this can be called on every show.
    // After a failed first load it starts again from page one.
    if (!dataSource_->items().isEmpty() || dataSource_->isFetching())
        return;
    dataSource_->resetToFirstPage();
    // The grid is emptied to match the source before the request starts, so it shows no cells of
    // the previous source meanwhile.
    collectionView_->reloadData();
    dataSource_->loadNextPage();
}

void UnsplashPhotoPickerViewController::scrollToTop()
{
    collectionView_->verticalScrollBar()->setValue(0);
}

void UnsplashPhotoPickerViewController::showEmptyView(EmptyViewState state)
{
    // The state is set before the visibility check, so a view that is already up can change from
    // one message to another.
    emptyView_->state = state;
    emptyView_->update();
    if (isEmptyViewShown())
        return;
    spinner_->stopAnimating();
    spinner_->hide();
    // The grid may have been resized since the view was last shown, so its geometry is taken anew.
    emptyView_->setGeometry(collectionView_->geometry());
    emptyView_->show();
    emptyView_->raise();
}

void UnsplashPhotoPickerViewController::hideEmptyView() { emptyView_->hide(); }

void UnsplashPhotoPickerViewController::setupTitleView()
{
    QFont font = platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 16);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    titleLabel_->setFont(font);
    QPalette palette = titleLabel_->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, 128));
    titleLabel_->setPalette(palette);
    titleLabel_->setText(platform::ui::localizedString(QStringLiteral("TEMPLATES")));
    // The title is drawn by the label in the bar, so the window title stays empty.
    setWindowTitle(QString());
}

void UnsplashPhotoPickerViewController::updateDoneButtonState()
{
    // Done has something to deliver only while at least one item is selected.
    doneButton_->setEnabled(!collectionView_->indexPathsForSelectedItems().isEmpty());
}

void UnsplashPhotoPickerViewController::cancelBarButtonTapped()
{
    if (searchBar_)
        searchBar_->clearFocus();
    if (delegate)
        delegate->didCancel();
}

void UnsplashPhotoPickerViewController::doneBarButtonTapped()
{
    if (searchBar_)
        searchBar_->clearFocus();
    QList<UnsplashPhoto> photos;
    const QList<UnsplashPhoto>& items = dataSource_->items();
    // The selection holds positions, not photos, so a position is checked against the current list
    // before it is used. The photos follow the order in which the grid returns the selected paths.
    for (const IndexPath& indexPath : collectionView_->indexPathsForSelectedItems())
        if (indexPath.item >= 0 && indexPath.item < items.size())
            photos.append(items.at(indexPath.item));
    if (delegate)
        delegate->didSelectPhotos(photos);
}

void UnsplashPhotoPickerViewController::searchBarSearchButtonClicked()
{
    if (!searchBar_)
        return;
    // Searching for the same text again also makes a new source, so refresh() finds it empty and
    // loads it from the first page.
    setSearchText(searchBar_->text());
    refresh();
    scrollToTop();
    hideEmptyView();
    setupTitleView();
    updateDoneButtonState();
    // When the field was empty, the collection source may still hold photos and refresh() returns
    // early; this reload is then what puts them on screen.
    collectionView_->reloadData();
}

void UnsplashPhotoPickerViewController::searchBarTextDidChange(const QString& text)
{
    // Only clearing the field after a search was started returns to the collection. Typing "cat"
    // and deleting it without searching changes nothing, because `searchText_` is still unset.
    if (!searchText_ || !text.isEmpty())
        return;
    setDataSource(collectionDataSource_);
    searchText_.reset();
    // If the collection was loaded earlier this does nothing, and the reload below shows its
    // photos without a request.
    refresh();
    collectionView_->reloadData();
    scrollToTop();
    hideEmptyView();
    setupTitleView();
    updateDoneButtonState();
}

void UnsplashPhotoPickerViewController::keyboardWillShowNotification(const QVariantMap& userInfo)
{
    const QVariant frame = userInfo.value(QStringLiteral("frame"));
    const QVariant duration = userInfo.value(QStringLiteral("duration"));
    if (!frame.canConvert<QRectF>() || !frame.isValid() || !duration.isValid())
        return;
    // The keyboard's height includes the safe area at the bottom, which is taken off: a height of
    // 300 with a safe area of 34 gives an inset of 266.
    const double bottom = frame.toRectF().height() - safeAreaInsets.bottom();
    collectionView_->setContentInset(QMarginsF(0, 0, 0, bottom));
}

void UnsplashPhotoPickerViewController::keyboardWillHideNotification(const QVariantMap& userInfo)
{
    // Follows the same rule as the show handler: a notification without a duration is ignored and
    // the inset stays.
    if (!userInfo.value(QStringLiteral("duration")).isValid())
        return;
    collectionView_->setContentInset(QMarginsF());
}

int UnsplashPhotoPickerViewController::numberOfItemsInSection(CollectionView*, int)
{
    return int(dataSource_->items().size());
}

CollectionViewCell* UnsplashPhotoPickerViewController::cellForItemAtIndexPath(CollectionView* collectionView,
                                                                              IndexPath indexPath)
{
    CollectionViewCell* cell =
        collectionView->dequeueReusableCell(QString::fromLatin1(PhotoCell::reuseIdentifier), indexPath);
    auto* photoCell = qobject_cast<PhotoCell*>(cell);
    const QList<UnsplashPhoto>& items = dataSource_->items();
    // A position outside the list gets the dequeued cell without a photo, because the grid still
    // needs a cell to be returned.
    if (!photoCell || indexPath.item < 0 || indexPath.item >= items.size())
        return cell;
    // The cell takes its size first, so the rendition asked for fits it.
    if (const auto attributes = layout_->layoutAttributesForItemAtIndexPath(indexPath))
        photoCell->setFrameSize(attributes->frame.size().toSize());
    // Cells are reused, so the photo is set on every request and replaces the one shown before.
    photoCell->photoView()->configure(items.at(indexPath.item), true);
    return cell;
}

CollectionReusableView* UnsplashPhotoPickerViewController::viewForSupplementaryElement(CollectionView* collectionView,
                                                                                       ElementKind kind,
                                                                                       IndexPath indexPath)
{
    CollectionReusableView* view = collectionView->dequeueReusableSupplementaryView(
        kind, QString::fromLatin1(PagingView::reuseIdentifier), indexPath);
    // The footer's state is read when the grid asks for it, so it reflects whether a page is
    // loading at that moment.
    if (auto* paging = qobject_cast<PagingView*>(view))
        paging->setLoading(dataSource_->isFetching());
    return view;
}

void UnsplashPhotoPickerViewController::willDisplayCell(CollectionView*, CollectionViewCell*, IndexPath indexPath)
{
    // Loads ahead of the end of the list. With 30 photos, showing item 11 gives 11 + 19 = 30 and
    // asks for the next page; with 60 photos it is item 41. The test is for equality, so for a
    // given count one position triggers the load, not every cell after it.
    if (dataSource_->items().size() == indexPath.item + 19)
        dataSource_->loadNextPage();
}

void UnsplashPhotoPickerViewController::didSelectItemAtIndexPath(CollectionView*, IndexPath indexPath)
{
    const QList<UnsplashPhoto>& items = dataSource_->items();
    if (indexPath.item < 0 || indexPath.item >= items.size())
        return;
    // With multiple selection a tap only changes the selection and the Done button, and the photos
    // are delivered when Done is pressed. With single selection the tapped photo is delivered at
    // once.
    if (unsplashConfiguration().allowsMultipleSelection) {
        setupTitleView();
        updateDoneButtonState();
        return;
    }
    if (delegate)
        delegate->didSelectPhotos({items.at(indexPath.item)});
}

void UnsplashPhotoPickerViewController::didDeselectItemAtIndexPath(CollectionView*, IndexPath)
{
    // With single selection the Done button is hidden, so its state need not follow the selection.
    if (!unsplashConfiguration().allowsMultipleSelection)
        return;
    setupTitleView();
    updateDoneButtonState();
}

QSizeF UnsplashPhotoPickerViewController::sizeForItemAtIndexPath(IndexPath indexPath) const
{
    const QList<UnsplashPhoto>& items = dataSource_->items();
    if (indexPath.item < 0 || indexPath.item >= items.size())
        return {0, 0};
    const UnsplashPhoto& photo = items.at(indexPath.item);
    // The service's sizes are 64-bit while QSize holds int, so they are limited to that range
    // instead of wrapping; a negative size becomes 0.
    const QSize pixels(int(std::clamp<qint64>(photo.width, 0, INT_MAX)), int(std::clamp<qint64>(photo.height, 0, INT_MAX)));
    return flowCellSize(pixels, collectionView_->width());
}

QSizeF UnsplashPhotoPickerViewController::flowCellSize(QSize photo, double width)
{
    // Guards the division below and gives a photo without a usable width no space.
    if (photo.width() <= 0)
        return {0, 0};
    // The height follows from the photo's proportions: 4000 x 3000 at a width of 400 gives 400 x
    // 300.
    return {width, double(photo.height()) * width / double(photo.width())};
}

QSize UnsplashPhotoPickerViewController::photoSize(int item)
{
    const QList<UnsplashPhoto>& items = dataSource_->items();
    if (item < 0 || item >= items.size())
        return {0, 0};
    const UnsplashPhoto& photo = items.at(item);
    // Gives the photo's own pixel size with the same limits as sizeForItemAtIndexPath, but not
    // scaled to the grid.
    return QSize(int(std::clamp<qint64>(photo.width, 0, INT_MAX)), int(std::clamp<qint64>(photo.height, 0, INT_MAX)));
}

void UnsplashPhotoPickerViewController::dataSourceWillLoadPage(PagedDataSource* source)
{
    // Calls from a source that has been replaced are ignored. The spinner is for the first page
    // only; with photos on screen, the footer shows the loading.
    if (source != dataSource_.get() || !source->items().isEmpty())
        return;
    spinner_->show();
    spinner_->raise();
    spinner_->startAnimating();
    layoutOverlays();
}

void UnsplashPhotoPickerViewController::dataSourceDidLoadItems(PagedDataSource* source, const QList<UnsplashPhoto>&)
{
    if (source != dataSource_.get())
        return;
    // The test is on all photos loaded so far, not on the page that just arrived, so an empty
    // later page does not replace the photos with the "no results" message.
    if (source->items().isEmpty()) {
        spinner_->stopAnimating();
        spinner_->hide();
        showEmptyView(EmptyViewState::noResults);
        return;
    }
    spinner_->stopAnimating();
    spinner_->hide();
    hideEmptyView();
    // New photos are added to the grid without a reload, keeping the selection.
    // Invalidating only marks the layout stale; the pass that follows reads
    // the new count, so the cells appear and the scroll range grows now.
    if (collectionView_->isVisible() &&
        collectionView_->numberOfItemsInSection(0) < source->items().size()) {
        collectionView_->invalidateLayout();
        collectionView_->layoutIfNeeded();
    } else {
        // A hidden grid, or one that already counts at least as many items as the source has, is
        // rebuilt from the source instead.
        collectionView_->reloadData();
    }
}

void UnsplashPhotoPickerViewController::dataSourceDidFailLoading(PagedDataSource* source, const StockPhotoError& error)
{
    // A page asked for while one loads changes nothing on screen.
    if (source != dataSource_.get() || error.kind == StockPhotoError::Kind::dataSourceIsFetching)
        return;
    // The message covers the grid even when earlier pages are loaded; a later successful page
    // hides it again.
    showEmptyView(isNoInternetConnectionError(error) ? EmptyViewState::noInternetConnection
                                                     : EmptyViewState::serverError);
}

void UnsplashPhotoPickerViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first page is requested here and not in the constructor, so a screen that is never shown
    // sends no request. Showing it again after a failed first load retries.
    if (dataSource_->items().isEmpty())
        refresh();
}

void UnsplashPhotoPickerViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Keeps the search field from holding the focus while the screen is out of view.
    if (searchBar_)
        searchBar_->clearFocus();
}

void UnsplashPhotoPickerViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutOverlays();
}

void UnsplashPhotoPickerViewController::layoutOverlays()
{
    const QSize size = spinner_->sizeHint();
    const QRect grid = collectionView_->geometry();
    // The spinner is centred on the grid, not on the whole screen: with the grid's centre at x =
    // 200 and a spinner 20 wide, its left edge is at 190.
    spinner_->setGeometry(grid.center().x() - size.width() / 2, grid.center().y() - size.height() / 2, size.width(),
                          size.height());
    emptyView_->setGeometry(collectionView_->geometry());
}

QWidget* UnsplashPhotoPickerViewController::previewingViewControllerForLocation(QPointF viewportPoint,
                                                                                QRect* sourceRect)
{
    const std::optional<IndexPath> indexPath = collectionView_->indexPathForItemAtPoint(viewportPoint);
    if (!indexPath)
        return nullptr;
    auto* cell = qobject_cast<PhotoCell*>(collectionView_->cellForItemAtIndexPath(*indexPath));
    // Until the cell's picture has arrived there is nothing to show, so the press gives no
    // preview.
    if (!cell || cell->photoView()->image().isNull())
        return nullptr;
    if (sourceRect)
        *sourceRect = cell->geometry();
    // The preview has no parent; the caller has to take charge of it.
    return new UnsplashPhotoPickerPreviewViewController(cell->photoView()->image());
}

void UnsplashPhotoPickerViewController::showPreview(QPointF viewportPoint)
{
    QRect source;
    QWidget* preview = previewingViewControllerForLocation(viewportPoint, &source);
    if (!preview)
        return;
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::popover;
    // The preview has already sized itself to the image's proportions, so the popover takes that
    // size.
    options.preferredContentSize = preview->size();
    // The source rectangle is the cell's geometry in the grid, so it is given together with the
    // viewport.
    options.sourceWidget = collectionView_->viewport();
    options.sourceRect = source;
    options.animated = true;
    preview_ = preview;
    // Tells the event filter to swallow the release that ends this press, so the photo under the
    // pointer is not chosen as well.
    previewShownDuringPress_ = true;
    platform::ui::Presenter::present(preview, this, options);
}

bool UnsplashPhotoPickerViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != collectionView_->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Other buttons start no press here, and their events go on to the grid as usual.
        if (mouse->button() != Qt::LeftButton)
            break;
        pressActive_ = true;
        previewShownDuringPress_ = false;
        pressPosition_ = mouse->position().toPoint();
        // Ties the delayed call to this press. If the first press has token 1, its release makes
        // it 2 and a quick second press 3; the first timer then finds 3 instead of 1 and does
        // nothing.
        const quint64 token = ++pressToken_;
        // The screen may be destroyed before the delay ends; the guarded pointer is then null and
        // the call does nothing.
        QPointer<UnsplashPhotoPickerViewController> self(this);
        const QPointF point = mouse->position();
        platform::Dispatch::mainAfter(previewHoldSeconds, [self, token, point] {
            if (self && self->pressActive_ && self->pressToken_ == token)
                self->showPreview(point);
        });
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Small tremors are tolerated, but a real move means a drag or scroll and cancels the
        // pending preview. The distance is the sum of both directions: 5 across and 4 down make 9
        // and cancel, while 4 and 4 make 8 and do not.
        if (pressActive_ && (mouse->position().toPoint() - pressPosition_).manhattanLength() > 8)
            pressActive_ = false;
        break;
    }
    case QEvent::MouseButtonRelease:
        pressActive_ = false;
        // Makes the token of a timer still running out of date, even if another press begins
        // before it fires.
        ++pressToken_;
        // The release that ends a preview chooses nothing.
        if (previewShownDuringPress_) {
            previewShownDuringPress_ = false;
            // Returning true stops the event here, so the grid does not see the release.
            return true;
        }
        break;
    default:
        break;
    }
    // Presses, moves and ordinary releases are only observed and still reach the grid, so
    // selecting works as without the filter.
    return QWidget::eventFilter(watched, event);
}
