// The classic home screen: one scrolling page under a blurred header, with
// the latest news (a click opens its link), six large buttons that open the
// generative screens (create, portrait, expand, replace, remix, analyze), a
// strip of the ten newest projects, a templates entry that opens the
// stock-photo picker, shortcuts for photos, files, projects and video, and
// buttons for what's new, getting started, info, settings, the window size,
// the promotion pages and closing. A picked photo, a downloaded stock photo
// or a clicked project goes straight to the editor, and the screen closes.
//
// Nothing in the program presents this screen. Whoever does sets its four
// delegates: `delegate` (gets picked and downloaded photos), `photoDelegate`
// (files import, show projects), `quennelViewDelegate` (images and projects
// the generative screens hand back) and `kestruneDelegate` (the window size).
// While it is up it is the owner of the screens it presents: the generative
// screens (KestruneDelegate), the project viewer (ProjectDelegate), its
// project cells, the stock-photo picker and the photo picker.
//
// "The home dismisses" below means: it closes the screen it presents, or
// itself when it presents none. Main thread only.
#pragma once

#include "ai/image/KestruneDelegate.h"
#include "ai/image/ProjectDelegate.h"
#include "browse/explore/stockphotos/UnsplashPhoto.h"
#include "browse/explore/stockphotos/UnsplashPhotoPicker.h"
#include "browse/home/ProjectCellDelegate.h"
#include "platform/net/RemoteTask.h"
#include "platform/ui/Presenter.h"
#include "widgets/controls/CollectionView.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CellImageView;
class PDLDepthDataDelegate;
class PDLEntry;
class PDLPhotoDelegate;
class QLabel;
class QPushButton;
class QScrollArea;
class QuennelViewDelegate;

namespace platform::ui {
class ImagePickerViewController;
}

class HomeProjectsViewController : public QWidget,
                                   public KestruneDelegate,
                                   public ProjectDelegate,
                                   public ProjectCellDelegate,
                                   public UnsplashPhotoPickerDelegate,
                                   public CollectionViewDataSource,
                                   public CollectionViewDelegate {
    Q_OBJECT
public:
    // User-defaults key of the what's-new sheet that opens once per installation.
    static constexpr const char* newsShownKey = "news_tag7";
    // The settings holding the store pages of the four promotion buttons.
    static constexpr const char* promoApp1Setting = "promo_app1_url";
    static constexpr const char* promoApp2Setting = "promo_app2_url";
    static constexpr const char* promoApp3Setting = "promo_app3_url";
    static constexpr const char* promoApp4Setting = "promo_app4_url";
    // The sheets of the news, welcome, info and settings screens.
    static constexpr QSize smallPopupSize{700, 890};
    static constexpr QSize imagePickerSize{1300, 890};
    // Side of a recent project's square in the strip (points).
    static constexpr int recentProjectSide = 120;
    // The query items of a stock photo's download address.
    static QList<std::pair<QString, QString>> stockPhotoQueryItems();
    // The download address of a stock photo: its raw rendition with those
    // items; none when the photo has no raw rendition.
    static std::optional<QUrl> stockPhotoDownloadURL(const UnsplashPhoto& photo);

    explicit HomeProjectsViewController(QWidget* parent = nullptr);
    ~HomeProjectsViewController() override;

    // Not owned; each may be absent (the step that needs it is skipped).
    PDLDepthDataDelegate* delegate = nullptr;
    PDLPhotoDelegate* photoDelegate = nullptr;
    QuennelViewDelegate* quennelViewDelegate = nullptr;
    KestruneDelegate* kestruneDelegate = nullptr;

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

    // The view loads the first time the screen is shown.
    bool isViewLoaded() const { return viewLoaded_; }
    void loadViewIfNeeded();

    // Outlets ------------------------------------------------------------------
    QLabel* newsTextView = nullptr;
    QPushButton* expandWindowButton = nullptr;
    QPushButton* whatsNewButton = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* importFileButton = nullptr;
    QWidget* projectsView = nullptr;
    QWidget* homeContentView = nullptr;
    QWidget* headerView = nullptr;
    QLabel* projectsLabel = nullptr;
    QLabel* templatesLabel = nullptr;
    QScrollArea* homeScrollView = nullptr;
    QPushButton* newProjectButton = nullptr;
    QPushButton* portraitButton = nullptr;
    QPushButton* expandButton = nullptr;
    QPushButton* replaceButton = nullptr;
    QPushButton* remixButton = nullptr;
    QPushButton* analyzeButton = nullptr;
    QPushButton* photosButton2 = nullptr;
    QPushButton* filesButton2 = nullptr;
    QPushButton* projectsButton2 = nullptr;
    QPushButton* videoButton2 = nullptr;
    QPushButton* templatesButton = nullptr;
    QPushButton* homeButton = nullptr;
    QPushButton* gettingStartedButton = nullptr;
    QPushButton* infoButton = nullptr;
    QPushButton* settingsButton = nullptr;
    QPushButton* app1Button = nullptr;
    QPushButton* app2Button = nullptr;
    QPushButton* app3Button = nullptr;
    QPushButton* app4Button = nullptr;
    CollectionView* projectsCollectionView = nullptr;

    // The recent projects shown in the strip, read once per screen.
    QList<std::shared_ptr<PDLEntry>> objects;
    // The photos last chosen in the stock-photo picker.
    QList<UnsplashPhoto> photos;
    // The running download of a chosen stock photo.
    platform::RemoteTask imageDataTask;

    // Actions ------------------------------------------------------------------
    void onNewProject();
    // A gesture's end opens the generator like `onNewProject`; other states do nothing.
    void tapNewProject(Qt::GestureState state);
    void onPortrait();
    void onExpand();
    // The image-to-video screen.
    void onReplace();
    // The replace screen.
    void onReplaceX();
    void onRemix();
    void onAnalyze();
    void onShowProjects();
    void onImportFile();
    void onFiles();
    void onImportPhotos();
    void onTemplates();
    void onHome();
    void onWhatsNew();
    void onGettingStarted();
    void onShowInfo();
    void onSettings();
    void onExpandWindow();
    void onClose();
    void onApp1();
    void onApp2();
    void onApp3();
    void onApp4();
    // A click on the news text: opens the news link (http and https only).
    void tapNews();
    // "NEWS_UPDATED": the news text is shown again on the next main-queue turn.
    void newsUpdate();
    // Opens the recent project at `index` in the editor; a project whose
    // package has no photo is not opened.
    void openRecentProject(int index);
    // Downloads the stock photo (see stockPhotoDownloadURL); a download
    // still running is cancelled first.
    void downloadStockPhoto(const UnsplashPhoto& photo);

    // KestruneDelegate, for the generative screens the home presents.
    void createImage(const QString& prompt) override;
    void useImage(const QImage& image, const QString& prompt) override;
    void openProject(const std::shared_ptr<PDLEntry>& entry) override;
    // Also ProjectDelegate's: the image-to-video screen, handed the image once shown.
    void createVideo(const QImage& image) override;
    // Always the popup size; nothing changes.
    QSize toggleWindowSize() override;

    // ProjectDelegate.
    void closeBrowser() override;
    void recreateImage(const QString& prompt) override;
    void editProject(const std::shared_ptr<PDLEntry>&) override {}

    // ProjectCellDelegate: the strip offers no options.
    void onProjectOptions(const std::shared_ptr<PDLEntry>&) override {}

    // UnsplashPhotoPickerDelegate.
    void didSelectPhotos(UnsplashPhotoPicker* picker, const QList<UnsplashPhoto>& photos) override;
    void didCancel(UnsplashPhotoPicker*) override {}

    // The recent-projects strip.
    int numberOfItemsInSection(CollectionView* collectionView, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath) override;
    void didSelectItemAtIndexPath(CollectionView* collectionView, IndexPath indexPath) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void viewDidLoad();
    void viewWillAppear();
    void buildViews();
    QPushButton* makeFeatureButton(const QString& title, void (HomeProjectsViewController::*action)());
    // The recent list, filled from the library once while empty.
    void fillObjectsIfNeeded();
    // Presents `screen` from the home, at once or on the next main-queue turn.
    void presentScreen(QWidget* screen, platform::ui::PresentationStyle style, QSize size, bool animated,
                       bool nextTurn, std::function<void()> completion = {});
    // The platform's dismiss sent to the home (see above).
    void dismissHome(bool animated, std::function<void()> completion = {});
    void openPromotion(const char* setting);
    void updatePromotionButtons();
    void imagePicked(const QPointer<platform::ui::ImagePickerViewController>& picker, const QImage& image);
    void imagePickerCancelled(const QPointer<platform::ui::ImagePickerViewController>& picker);
    void showDownloadError();

    bool viewLoaded_ = false;
};
