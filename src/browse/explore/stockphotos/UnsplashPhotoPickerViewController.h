// The screen of the stock-photo picker: a waterfall grid of the configured
// collection's photos under the "TEMPLATES" title and a search field; a
// search (Return in the field) swaps the grid to the photos found, clearing
// the field brings the collection back with the photos it already had.
// Pages load while the grid scrolls; a notice over the grid tells why nothing
// can be shown (no results, no connection, server error); it covers the
// grid and leaves the bar and the search field usable. A tap chooses a
// photo (or, with multiple selection, selects it for Done); holding a photo
// for half a second previews it.
//
// Only the current source is listened to: a source that has been swapped out
// no longer reports to the screen, and a second page request while one runs
// does not cover the grid with the server-error notice.
#pragma once

#include "browse/explore/stockphotos/EmptyView.h"
#include "browse/explore/stockphotos/PagedDataSource.h"
#include "browse/explore/stockphotos/WaterfallLayout.h"
#include "widgets/controls/CollectionView.h"

#include <QMargins>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <memory>
#include <optional>

class CustomSearchBar;
class QLabel;
class QPushButton;
class QToolButton;
namespace feedback_detail {
class ActivityIndicatorView;
}

class UnsplashPhotoPickerViewControllerDelegate {
public:
    virtual ~UnsplashPhotoPickerViewControllerDelegate() = default;
    virtual void didSelectPhotos(const QList<UnsplashPhoto>& photos) = 0;
    virtual void didCancel() = 0;
};

class UnsplashPhotoPickerViewController : public QWidget,
                                          public CollectionViewDataSource,
                                          public CollectionViewDelegate,
                                          public WaterfallLayoutDelegate,
                                          public PagedDataSourceDelegate {
    Q_OBJECT
public:
    static constexpr double previewHoldSeconds = 0.5;
    static constexpr int navigationBarHeight = 44;

    // Reads the shared picker configuration.
    explicit UnsplashPhotoPickerViewController(QWidget* parent = nullptr);
    ~UnsplashPhotoPickerViewController() override;

    // Not owned; the owner clears it before it goes away.
    UnsplashPhotoPickerViewControllerDelegate* delegate = nullptr;

    CollectionView* collectionView() const { return collectionView_; }
    WaterfallLayout* layout() const { return layout_; }
    // None when a configured query hides the search field.
    CustomSearchBar* searchBar() const { return searchBar_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QToolButton* cancelButton() const { return cancelButton_; }
    QPushButton* doneButton() const { return doneButton_; }
    feedback_detail::ActivityIndicatorView* spinner() const { return spinner_; }
    EmptyView* emptyView() const { return emptyView_; }
    bool isEmptyViewShown() const;

    const std::shared_ptr<PagedDataSource>& dataSource() const { return dataSource_; }
    const std::shared_ptr<PagedDataSource>& collectionDataSource() const { return collectionDataSource_; }
    void setDataSource(std::shared_ptr<PagedDataSource> source);
    const std::optional<QString>& searchText() const { return searchText_; }

    // The bottom safe-area inset the keyboard covers (0 on a desktop).
    QMargins safeAreaInsets;

    void setSearchText(const std::optional<QString>& text);
    void refresh();
    void scrollToTop();
    void showEmptyView(EmptyViewState state);
    void hideEmptyView();
    void setupTitleView();
    void updateDoneButtonState();

    void cancelBarButtonTapped();
    void doneBarButtonTapped();
    void searchBarSearchButtonClicked();
    void searchBarTextDidChange(const QString& text);
    // "frame" (QRectF, the keyboard's final frame) and "duration" (seconds).
    void keyboardWillShowNotification(const QVariantMap& userInfo);
    void keyboardWillHideNotification(const QVariantMap& userInfo);

    // The preview for a point of the grid's viewport: none when there is no
    // photo cell there or its image has not arrived.
    QWidget* previewingViewControllerForLocation(QPointF viewportPoint, QRect* sourceRect = nullptr);
    // The preview shown now, if any.
    QWidget* presentedPreview() const { return preview_; }

    // CollectionViewDataSource
    int numberOfItemsInSection(CollectionView* collectionView, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath) override;
    CollectionReusableView* viewForSupplementaryElement(CollectionView* collectionView, ElementKind kind,
                                                        IndexPath indexPath) override;
    // CollectionViewDelegate
    void willDisplayCell(CollectionView* collectionView, CollectionViewCell* cell, IndexPath indexPath) override;
    void didSelectItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath) override;
    void didDeselectItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath) override;
    // Cell size for a flow layout: the full width, the photo's proportions;
    // 0 by 0 past the end of the photos or for a photo without a width.
    QSizeF sizeForItemAtIndexPath(IndexPath indexPath) const;
    static QSizeF flowCellSize(QSize photo, double width);
    // WaterfallLayoutDelegate
    QSize photoSize(int item) override;
    // PagedDataSourceDelegate
    void dataSourceWillLoadPage(PagedDataSource* dataSource) override;
    void dataSourceDidLoadItems(PagedDataSource* dataSource, const QList<UnsplashPhoto>& items) override;
    void dataSourceDidFailLoading(PagedDataSource* dataSource, const StockPhotoError& error) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutOverlays();
    void showPreview(QPointF viewportPoint);

    std::shared_ptr<PagedDataSource> collectionDataSource_;
    std::shared_ptr<PagedDataSource> dataSource_;
    std::optional<QString> searchText_;

    QWidget* navigationBar_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QToolButton* cancelButton_ = nullptr;
    QPushButton* doneButton_ = nullptr;
    CustomSearchBar* searchBar_ = nullptr;
    CollectionView* collectionView_ = nullptr;
    WaterfallLayout* layout_ = nullptr;
    feedback_detail::ActivityIndicatorView* spinner_ = nullptr;
    EmptyView* emptyView_ = nullptr;

    quint64 pressToken_ = 0;
    bool pressActive_ = false;
    bool previewShownDuringPress_ = false;
    QPoint pressPosition_;
    QPointer<QWidget> preview_;
};
