// The root tab bar the editor opens over itself: a HOME tab (the home screen)
// and a PROJECTS tab (the projects browser) above a dark tab strip. It owns
// the screens inside it, passes the images and projects they hand it on to
// the editor, toggles its popup size (remembered under "WINDOW_SIZE_KEY"),
// and gives the menu bar back to the editor when it is dismissed.
#pragma once

#include "ai/image/KestruneDelegate.h"
#include "ai/image/ProjectDelegate.h"
#include "platform/ui/PopupContentSize.h"
#include "render/support/PDLPhoto.h"
#include "widgets/controls/RootTabs.h"
#include "widgets/feedback/helpers/PDLSlider.h"

#include <QHash>
#include <QIcon>
#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <memory>

class CreateVideoViewHost;
class HomeViewHostViewController;
class KestruneController;
class MainViewController;
class ProjectsViewHost;
class QStackedWidget;
class QTabBar;
class QuennelViewDelegate;

enum class KestruneItems { home = 0, projects = 1 };

// The tab item a screen of the tab bar is given: its title and its symbol
// image, drawn at the symbol's scale inside the image insets. No item has a
// selected image of its own.
struct TabItem {
    enum class SymbolScale { standard, small };

    QString title;
    QString symbol;
    SymbolScale scale = SymbolScale::standard;
    QMargins imageInsets;

    // The image of `side` pixels square, white on transparent.
    QImage image(int side) const;
    QIcon icon(int side) const;
};

// The size the editor presents the tab bar at.
inline constexpr QSize kTabBarPresentedSize(1300, 900);

class QuennelViewController : public QWidget,
                              public KestruneDelegate,
                              public ProjectDelegate,
                              public PDLPhotoDelegate,
                              public RootTabs {
    Q_OBJECT
public:
    explicit QuennelViewController(QWidget* parent = nullptr);
    ~QuennelViewController() override;

    ImpactFeedbackGenerator feedbackGenerator;
    KestruneItems initialItem = KestruneItems::home;
    QPointer<KestruneController> createTab;
    QPointer<ProjectsViewHost> projectsTab2;
    QPointer<CreateVideoViewHost> videoTab2;
    QPointer<HomeViewHostViewController> homeView;
    QuennelViewDelegate* quennelViewDelegate = nullptr;
    // Where a request to import a file goes; not owned. The editor sets
    // itself here when it presents the tab bar.
    PDLPhotoDelegate* photoDelegate = nullptr;

    // Presents a new tab bar over the editor as the Open command does: a
    // form sheet of 1300 × 900 points (full screen on the phone), no
    // animation; the editor is its delegate and its photo delegate.
    static QuennelViewController* presentOver(MainViewController* editor);

    bool isViewLoaded() const { return viewLoaded_; }
    void loadViewIfNeeded();

    // The tab list, in order.
    QList<QWidget*> viewControllers() const;
    // The tab item given to `screen` (also to the image and video screens,
    // which are not in the tab list); empty for any other widget.
    TabItem tabItem(const QWidget* screen) const { return tabItems_.value(screen); }
    int selectedIndex() const;
    void setSelectedIndex(int index);
    QTabBar* tabBar() const override { return tabBar_; }

    QSize preferredContentSize() const { return preferredContentSize_; }
    void setPreferredContentSize(const QSize& size);

    void restoreMaximizedSize();
    QSize fitPreferredContentSize();
    void updateSizeClasses();
    void videoCompleted() {}

    // KestruneDelegate: a prompt opens the IMAGE tab with that prompt, an
    // image becomes the editor's new base photo (the prompt is not used), a
    // project opens in the editor, the window size toggles.
    void createImage(const QString& prompt) override;
    void useImage(const QImage& image, const QString& prompt) override;
    void openProject(const std::shared_ptr<PDLEntry>& entry) override;
    QSize toggleWindowSize() override { return fitPreferredContentSize(); }
    // KestruneDelegate and ProjectDelegate alike: opens the image-to-video
    // screen over the tab bar (full screen, popup size, on the main queue)
    // and hands it the image, when there is one, once it is shown.
    void createVideo(const QImage& image) override;
    // ProjectDelegate: closing dismisses the tab bar (or what it presents)
    // without animation; the other requests are not taken up here.
    void closeBrowser() override;
    // ProjectDelegate: generating again opens the IMAGE tab with the prompt.
    void recreateImage(const QString& prompt) override;
    void editProject(const std::shared_ptr<PDLEntry>&) override {}
    // PDLPhotoDelegate: a file import goes on to `photoDelegate`, then the
    // tab bar goes away (without animation). PDLPhotoDelegate and RootTabs:
    // the projects tab is selected.
    void importFile() override;
    void showProjects() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void viewDidLoad();
    void viewWillAppear();
    void viewDidDisappear();
    void addTab(QWidget* screen);
    // The prompt becomes the last prompt, handed to the image screen, whose
    // tab joins the tab list and is selected on the next main-queue turn.
    void showImageTab(const QString& prompt);

    bool viewLoaded_ = false;
    QSize preferredContentSize_;
    QStackedWidget* stack_ = nullptr;
    QTabBar* tabBar_ = nullptr;
    QList<QWidget*> tabs_;
    QHash<const QWidget*, TabItem> tabItems_;
    // Screens made but not in the tab list (image and video).
    std::unique_ptr<KestruneController> createTabOwned_;
    std::unique_ptr<CreateVideoViewHost> videoTabOwned_;
};
