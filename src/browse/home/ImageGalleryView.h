// The gallery home of the generative tools: under a blurred top bar (settings,
// title, window size and close buttons) a remix banner and a strip of feature
// buttons (create, video, analyze, remix, expand, portrait, edit, audio,
// upscale) sit over a waterfall of the published pictures with their
// prompts, and a large floating create button shrinks to a square at the
// right once the gallery has scrolled more than 200 points and grows back
// when it returns, each over half a second.
//
// A click on a picture opens the full-screen pager over the whole list.
// Pulling the gallery down past its top (or F5) asks the cloud manager for
// the news and the newest published pictures; the spinner runs until the
// pictures' fetch reports back ("IMAGE_GALLERY_UPDATED"), whether it worked
// or not, and the gallery then shows the new page.
//
// Create and video go to the owner (`delegate`); the other features open
// their screens over the gallery as 1500 × 1200 form sheets without
// animation, with the gallery as their owner (the portrait screen has none),
// and the gallery hands what those screens give back (a prompt, an image for
// the editor, a video to make) on to its own owner. Nothing in the program
// presents the gallery: whoever does sets `delegate` and presents it.
//
// The first appearance takes the cloud manager's gallery page and shows it
// 0.1 s later; later appearances only reload the same list. Main thread only
// (picked pictures may arrive on any thread and move to the main queue).
#pragma once

#include "ai/image/DemoImageDelegate.h"
#include "ai/image/KestruneDelegate.h"
#include "editor/ImagePickerControllerDelegate.h"
#include "media/KestrunePicker.h"
#include "settings/GalleryImage.h"
#include "widgets/controls/CollectionView.h"
#include "widgets/controls/PinterestLayout.h"

#include <QList>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class RefreshControl;

namespace feedback_anim {
class DispatchTween;
}

class ImageGalleryView : public QWidget,
                         public KestruneDelegate,
                         public KestrunePickerDelegate,
                         public ImagePickerControllerDelegate,
                         public DemoImageDelegate,
                         public PinterestLayoutDelegate,
                         public CollectionViewDataSource,
                         public CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr QSize smallPopupSize{700, 890};
    // The first appearance shows the gallery this long after taking it.
    static constexpr double firstFillDelay = 0.1;
    // The waterfall is laid out again this long after a window size switch.
    static constexpr double relayoutDelay = 0.3;
    // Past this scroll offset the floating create button is shrunk.
    static constexpr double createButtonThreshold = 200;
    static constexpr double createButtonAnimation = 0.5;
    static constexpr int createButtonWidth = 206;
    static constexpr int createButtonHeight = 70;
    static constexpr double createButtonRadius = 35;
    // A picture's photo height when it has none (or is past the end).
    static constexpr double emptyPhotoHeight = 100;
    static inline const QString createButtonTitle = QStringLiteral("  CREATE");
    static inline const QString cellIdentifier = QStringLiteral("ProfileCell");

    explicit ImageGalleryView(QWidget* parent = nullptr);
    ~ImageGalleryView() override;

    // Builds the screen's content; runs once, on the first showing.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return viewLoaded_; }

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

    // State.
    bool dataLoaded = false;
    QList<GalleryImage> images;
    // The owner; not owned.
    KestruneDelegate* delegate = nullptr;
    bool bigCreateButtonMinimized = false;
    bool windowMaximized = false;

    // Views.
    QLabel* titleLabel = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* settingsButton = nullptr;
    QPushButton* createButton = nullptr;
    QPushButton* videoButton = nullptr;
    QPushButton* analyzeButton = nullptr;
    QPushButton* remixButton = nullptr;
    QPushButton* expandButton = nullptr;
    QPushButton* portraitButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* audioButton = nullptr;
    QPushButton* upscaleButton = nullptr;
    QPushButton* remixHeaderButton = nullptr;
    QPushButton* expandWindowButton = nullptr;
    QPushButton* bigCreateButton = nullptr;
    QWidget* featuresView = nullptr;
    QScrollArea* featuresScrollView = nullptr;
    QWidget* navBar = nullptr;
    QWidget* imagesView = nullptr;
    CollectionView* collectionView = nullptr;
    RefreshControl* refreshControl = nullptr;

    // The feature buttons of the strip, in their order.
    QList<QPushButton*> featureButtons() const;
    bool isCreateButtonAnimating() const;

    // Reloads the collection view and lays the waterfall out anew at once.
    void reloadGallery();
    // The photo height of item `indexPath` for the layout's real column width.
    double heightForPhoto(CollectionView* collectionView, IndexPath indexPath) override;

    // Actions.
    void onCreate();
    void onBigCreateButton();
    void onVideo();
    void onRemix();
    void onAudio();
    void onExpand();
    void onAnalyze();
    void onPortrait();
    void onUpscale();
    void onEdit();
    void onSettings();
    void onExpandWindow();
    void onPullToRefresh();
    void refreshDocuments();
    void onClose();

    // KestruneDelegate, for the screens the gallery opens.
    void createImage(const QString& prompt) override;
    void useImage(const QImage& image, const QString& prompt) override;
    void openProject(const std::shared_ptr<PDLEntry>& entry) override;
    void createVideo(const QImage& image) override;
    // Always the popup size; nothing changes.
    QSize toggleWindowSize() override;

    // KestrunePickerDelegate: a picked picture, from any thread.
    void importPhoto(const QImage& image) override;
    // What a picked picture does, on the main thread: on the next turn it
    // goes to the owner with no prompt; now the menu goes back to the editor
    // and what the gallery presents closes.
    void didPickImage(const QImage& image);

    // ImagePickerControllerDelegate.
    void imagePickerController(ImagePickerController& picker, const QVariantMap& info) override;
    void imagePickerControllerDidCancel(ImagePickerController& picker) override;

    // DemoImageDelegate, for the pager: only its prompt is used.
    void demoImageUsePrompt(const QString& prompt) override;
    void demoImageEdit(const QImage& image, const QString& prompt) override;
    void demoImageOpenEntry(const std::shared_ptr<PDLEntry>& entry) override;

    // The gallery's data source and delegate.
    int numberOfItemsInSection(CollectionView* collectionView, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath) override;
    void didSelectItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildViews();
    void appeared();
    void disappeared();
    void layoutInterface();
    void viewDidLayoutSubviews();
    void sizeFeatureStrip();
    void scrollViewDidScroll();
    void setCreateButtonMinimized(bool minimized);
    QRect createButtonFrame(bool minimized) const;
    // Presents `screen` from the gallery, without animation; `nextTurn` puts
    // it on the main queue.
    void presentScreen(QWidget* screen, QSize size, bool nextTurn, bool animated = false);
    // Closes what the gallery presents, or the gallery itself when it presents nothing.
    void dismissRequest(bool animated);
    PinterestLayout* pinterestLayout() const;

    bool viewLoaded_ = false;
    bool appeared_ = false;
    int laidOutWidth_ = -1;
    feedback_anim::DispatchTween* createTween_ = nullptr;
};
