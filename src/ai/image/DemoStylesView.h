// The demo pictures of the generation styles: a grid of `StyleDemoCell`
// cards, one per style of the catalogue with its picture, name and
// description, under a translucent dark bar with a close button. Shown as a
// sheet by the prompt-to-image screen; it shows and chooses nothing, so a
// click on a card does nothing.
#pragma once

#include "ai/image/DemoImagesView.h" // DemoImagesCategory
#include "catalogue/StyleType.h"
#include "platform/ui/DeviceIdiom.h"
#include "widgets/controls/CollectionView.h"

#include <QList>
#include <QSizeF>
#include <QWidget>

#include <optional>

class DemoImagesViewDelegate;
class QPushButton;

class DemoStylesView : public QWidget, public CollectionViewDataSource {
    Q_OBJECT
public:
    static constexpr const char* cellIdentifier = "StyleDemoCell";

    explicit DemoStylesView(QWidget* parent = nullptr);
    ~DemoStylesView() override;

    // The styles shown: the catalogue's, read when the view loads.
    QList<StyleType> profiles;

    QWidget* navBar = nullptr;
    QWidget* imagesView = nullptr;
    QPushButton* closeButton = nullptr;
    CollectionView* collectionView = nullptr;

    // Fields the gallery shares with the demo picture grid; set by the
    // opener, read by nothing here.
    DemoImagesCategory demoImageCategory = DemoImagesCategory::image;
    DemoImagesViewDelegate* delegate = nullptr;
    bool hideButtons = false;

    void loadViewIfNeeded();
    bool isViewLoaded() const { return viewLoaded_; }
    void onClose();

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

    // A card's size in a gallery `width` points wide: four columns on the
    // tablet idiom (two otherwise), 310 points tall (280 otherwise).
    static QSizeF itemSize(double width, platform::ui::DeviceIdiom idiom);
    // The space above the first row: 100 points on the tablet idiom, 55 otherwise.
    static double sectionInsetTop(platform::ui::DeviceIdiom idiom);

    int numberOfItemsInSection(CollectionView* collectionView, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateItemSize();

    bool viewLoaded_ = false;
    // The card height, read from the idiom on first use and kept.
    std::optional<double> itemHeight_;
};
