// The grid of the app's demo pictures of one category (pictures or
// portraits), shown as a sheet by the AI screens. A click opens the picture
// in `DemoImageView`; what the user does there (take its prompt, edit the
// picture, open a project) comes back here after the viewer has closed, and
// this grid then closes itself and tells the screen that presented it.
//
// This form shows the pictures of the chosen category of the inspiration
// table in a square grid (four columns on the tablet and desktop idioms, two
// on the phone) under a bar with a close button.
#pragma once

#include "ai/image/DemoImageDelegate.h"
#include "catalogue/InspirationImage.h"
#include "platform/ui/DeviceIdiom.h"
#include "widgets/controls/CollectionView.h"

#include <QList>
#include <QSizeF>
#include <QWidget>

class DemoImagesViewDelegate;
class QPushButton;

enum class DemoImagesCategory { image = 0, portrait = 1 };

class DemoImagesView : public QWidget,
                       public DemoImageDelegate,
                       public CollectionViewDataSource,
                       public CollectionViewDelegate {
    Q_OBJECT
public:
    explicit DemoImagesView(QWidget* parent = nullptr);
    ~DemoImagesView() override;

    // Set by the presenter before the grid shows.
    DemoImagesCategory demoImageCategory = DemoImagesCategory::image;
    DemoImagesViewDelegate* delegate = nullptr;
    bool hideButtons = false;

    // The records shown, computed once when the view loads.
    QList<InspirationImage> profiles;

    QWidget* navBar = nullptr;
    QWidget* imagesView = nullptr;
    QPushButton* closeButton = nullptr;
    CollectionView* collectionView = nullptr;

    void loadViewIfNeeded();
    bool isViewLoaded() const { return viewLoaded_; }
    void loadProfiles();
    // Presents the viewer of profiles[item].
    void openViewer(int item);
    void onClose();

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

    // The side of a square item for a grid `width` points wide.
    static double itemSide(double width, platform::ui::DeviceIdiom idiom);

    // The viewer's answers: close this grid, then tell the delegate.
    void demoImageUsePrompt(const QString& prompt) override;
    void demoImageEdit(const QImage& image, const QString& prompt) override;
    void demoImageOpenEntry(const std::shared_ptr<PDLEntry>& entry) override;

    int numberOfItemsInSection(CollectionView* collectionView, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath) override;
    void didSelectItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateItemSize();

    bool viewLoaded_ = false;
};
