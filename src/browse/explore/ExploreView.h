// The explore screen: the generative tools offered from one place. Under a
// header (settings and close buttons) it scrolls through the title picture,
// the looping video banner, eight feature buttons, a strip of video-effect
// presets, a strip of remix styles and the "INSPIRATION" gallery in
// independent waterfall columns.
//
// It does little itself: it covers itself with the settings screen or the
// full-screen gallery pager, copies a picture's prompt, and records the
// chosen preset or remix style in the shared AI state. Everything else goes
// to its owner through the callbacks. Each showing reloads the gallery 0.2 s
// later; the first showing also asks the cloud manager for the newest
// published pictures and registers the store (once) for
// "IMAGE_GALLERY_UPDATED". Main thread only; every delay runs on the
// dispatch clock.
#pragma once

#include "browse/explore/ExploreDocumentStore.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class ExploreBanner;
class ExploreButton;
class ExploreGalleryCell;
class NewSettingsView;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class RemixButton;
class RemixStyleType;
class VideoPresetType;

enum class ExploreViewMode { grid2, grid3, list };

// The number of gallery columns: grid2 and list 4 on the tablet and 2
// elsewhere, grid3 6 and 3.
int exploreGalleryColumnCount(ExploreViewMode mode, bool tablet);

class ExploreView : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    struct Callbacks {
        Action onRecreate;
        Action onCreateImage;
        Action onCreateVideo;
        Action onRemix;
        Action onAudio;
        Action onAnalyze;
        Action onUpscale;
        Action onExpand;
        Action onEdit;
        Action onClose;
    };

    // What the owner supplies when it makes the screen.
    struct State {
        std::unique_ptr<ExploreDocumentStore> store = std::make_unique<ExploreDocumentStore>();
        bool isShowingProject = false;
        ExploreViewMode projectsViewMode = ExploreViewMode::grid2;
        bool showSettings = false;
        bool showVideoQueueView = false;
    };

    static constexpr double appearDelay = 0.2;
    static constexpr double galleryTapDelay = 0.1;
    static constexpr double presetDelay = 0.5;
    // Presets and styles the strips leave out at their start.
    static constexpr int skippedPresets = 2;
    static constexpr int skippedStyles = 1;

    ExploreView(Callbacks callbacks, State state, QWidget* parent = nullptr);
    ~ExploreView() override;

    Callbacks callbacks;

    ExploreDocumentStore& store() { return *store_; }
    bool isTablet() const { return tablet_; }
    ExploreViewMode projectsViewMode() const { return projectsViewMode_; }
    int galleryColumnCount() const { return exploreGalleryColumnCount(projectsViewMode_, tablet_); }

    bool isShowingProject() const { return isShowingProject_; }
    // True covers the screen with the gallery pager opened at the selected
    // row; closing the pager sets it back to false.
    void setIsShowingProject(bool show);
    bool showSettings() const { return showSettings_; }
    // True covers the screen with the settings screen; closing it sets it back.
    void setShowSettings(bool show);
    bool showVideoQueueView() const { return showVideoQueueView_; }
    // True covers the screen with the video queue screen; closing it sets it
    // back. Nothing in the screen sets it.
    void setShowVideoQueueView(bool show);

    // Actions.
    void tapBanner();
    void tapPreset(const VideoPresetType& preset);
    void tapStyle(const RemixStyleType& style);
    void tapGalleryCell(const ExploreGalleryRow& row);
    // The close button: closes the presentation that holds the screen, then `onClose`.
    void onCloseButton();

    // What is on screen.
    QToolButton* settingsButton() const { return settingsButton_; }
    QToolButton* closeButton() const { return closeButton_; }
    QLabel* titleImage() const { return title_; }
    ExploreBanner* banner() const { return banner_; }
    const QList<ExploreButton*>& featureButtons() const { return featureButtons_; }
    const QList<QWidget*>& presetButtons() const { return presetButtons_; }
    const QList<RemixButton*>& styleButtons() const { return styleButtons_; }
    QStringList sectionTitles() const;
    // The cells of gallery column `k`, top to bottom.
    QList<ExploreGalleryCell*> galleryColumn(int k) const;
    QScrollArea* scrollArea() const { return scroll_; }
    NewSettingsView* settingsCover() const;
    QWidget* pagerCover() const { return pagerCover_; }
    QWidget* videoQueueCover() const { return videoQueueCover_; }

signals:
    void isShowingProjectChanged(bool show);
    void showSettingsChanged(bool show);
    void showVideoQueueViewChanged(bool show);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildContent();
    QLabel* sectionTitle(const QString& text);
    QScrollArea* strip(QWidget* row, int height);
    void buildPresetStrip(QHBoxLayout* row);
    void buildStyleStrip(QHBoxLayout* row);
    void appeared();
    void scheduleGalleryUpdate();
    void rebuildGallery();
    void layoutContent();
    void presentPager();
    // Presents `cover` over the whole screen; `closed` runs once when it goes.
    void presentCover(QWidget* cover, std::function<void()> closed);

    std::unique_ptr<ExploreDocumentStore> store_;
    bool tablet_;
    bool isShowingProject_ = false;
    ExploreViewMode projectsViewMode_ = ExploreViewMode::grid2;
    bool showSettings_ = false;
    bool showVideoQueueView_ = false;

    bool firstShowingDone_ = false;
    bool registeredForGallery_ = false;
    bool galleryUpdatePending_ = false;

    QWidget* header_ = nullptr;
    QToolButton* settingsButton_ = nullptr;
    QToolButton* closeButton_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QLabel* title_ = nullptr;
    QImage titlePicture_;
    ExploreBanner* banner_ = nullptr;
    QList<ExploreButton*> featureButtons_;
    QList<QWidget*> presetButtons_;
    QList<RemixButton*> styleButtons_;
    QList<QLabel*> sectionTitles_;
    QWidget* gallery_ = nullptr;
    QHBoxLayout* galleryLayout_ = nullptr;
    QList<QWidget*> galleryColumns_;
    QList<QList<ExploreGalleryCell*>> galleryCells_;
    QPointer<NewSettingsView> settingsCover_;
    QPointer<QWidget> pagerCover_;
    QPointer<QWidget> videoQueueCover_;
};
