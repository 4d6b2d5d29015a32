// The home screen of the HOME tab: a hero picture, a drop zone that takes a
// dropped image or opens the photo picker when clicked, a horizontally
// scrolling row of recent projects, and settings, more-options and close
// buttons at the top (more options opens the home's action sheet through
// the home navigation bar). It edits nothing itself: a dropped image goes to the shared user's
// `tempImage` and `onEdit` runs; a chosen project's package goes to
// `tempFileURL` and `onEditProject` runs; a click on the zone runs `onImport`.
//
// The screen owns its project list store and refreshes it 0.6 s after each
// time it comes on screen. Main thread only; every delay runs on the
// dispatch clock.
#pragma once

#include "storage/DocumentStore.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class HomeDropZone;
class HomeHeroView;
class HomeNavigationBar;
class HomeRecentProjectsRow;
class NewSettingsView;
class QLabel;
class QMimeData;
class QScrollArea;
class QToolButton;

// One item of a drop, in the order the drop lists them: each URL, then the
// image data the drop carries, if any.
struct HomeDropItem {
    // A local file (empty for data and for URLs that are not local files).
    QString localFile;
    // Encoded image bytes, for image data.
    QByteArray data;
    // A picture handed over within the program.
    QImage image;
    // A local file of an image type, or image data.
    bool conformsToImage = false;
};

class HomeView : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    HomeView(Action onImport, Action onEdit, Action onEditProject, QWidget* parent = nullptr);
    ~HomeView() override;

    static constexpr double refreshDelay = 0.6;
    static constexpr double openDelay = 0.1;
    // A dropped file larger than this is not read.
    static constexpr qint64 maximumDroppedFileBytes = 256LL * 1024 * 1024;

    Action onImport, onEdit, onEditProject;

    // The picture of the last accepted drop.
    QImage droppedImage;
    DocumentStore store;
    // The side of a recent project's square (points).
    const double ListImageSize;

    bool showSettings() const { return showSettings_; }
    // True presents the settings cover over the whole screen; closing the
    // cover sets it back to false.
    void setShowSettings(bool show);

    // The items of a drop's data.
    static QList<HomeDropItem> dropItems(const QMimeData& mime);
    // Takes a drop when one of its items is an image; the picture is then
    // read on the main queue: the first of the image items that decodes
    // (files only when regular and at most 256 MB, decoded upright within
    // the photo limits) is stored and handed on. Answers whether it took
    // the drop; a drop that yields no picture ends silently.
    bool handleDrop(const QList<HomeDropItem>& items);
    // 0.1 s later, when this screen is still there: the row's package to the
    // shared user's `tempFileURL`, then `onEditProject`.
    void openRecentProject(const DocumentRow& row);
    // Closes the presentation that holds the screen (the tab bar's sheet).
    void dismiss();

    HomeHeroView* heroView() const { return hero_; }
    HomeDropZone* dropZone() const { return dropZone_; }
    HomeRecentProjectsRow* recentRow() const { return recentRow_; }
    QScrollArea* recentScroll() const { return recentScroll_; }
    QLabel* recentHeader() const { return header_; }
    QToolButton* settingsButton() const { return settingsButton_; }
    QToolButton* closeButton() const { return closeButton_; }
    QToolButton* moreButton() const { return moreButton_; }
    NewSettingsView* settingsCover() const;
    bool isTablet() const { return tablet_; }

signals:
    void showSettingsChanged(bool show);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadDroppedItems(const QList<HomeDropItem>& items);
    void useDroppedImage();
    void layoutTopBar();

    bool tablet_;
    bool showSettings_ = false;
    HomeHeroView* hero_ = nullptr;
    HomeDropZone* dropZone_ = nullptr;
    QLabel* header_ = nullptr;
    QScrollArea* recentScroll_ = nullptr;
    HomeRecentProjectsRow* recentRow_ = nullptr;
    QWidget* topBar_ = nullptr;
    QToolButton* settingsButton_ = nullptr;
    QToolButton* closeButton_ = nullptr;
    QToolButton* moreButton_ = nullptr;
    HomeNavigationBar* navigationBar_ = nullptr;
    QPointer<NewSettingsView> settingsCover_;
};
