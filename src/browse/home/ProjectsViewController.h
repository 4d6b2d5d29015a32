// The classic projects browser: a black screen titled "PROJECTS" with a
// blurred header over a grid of every project of the library, newest first,
// each thumbnail with its modification date. A click opens the project in the
// project viewer (and from there in the editor); a right click offers a menu
// with the project's preview at its top (Copy Prompt, Open, Duplicate,
// Delete); the header's options sheet turns on an edit mode in which clicks
// mark projects for deleting together, imports a project package from a
// file, or refreshes. Pulling the grid down past its top (or F5) reloads the
// library; the header's window button switches the owner's window size.
//
// Whoever presents the browser sets `delegate` (the owner of the browser)
// and `kestruneDelegate` (the owner of the window size). The marks of the
// edit mode are the library rows' own `isSelected` flags, so they survive
// reloads until cleared. The screen listens to the library and to the
// application becoming active only while it is on screen. Main thread only.
#pragma once

#include "ai/image/ProjectDelegate.h"
#include "browse/home/ProjectCellDelegate.h"
#include "widgets/controls/CollectionView.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class CollectionViewFlowLayout;
class KestruneDelegate;
class PDLData;
class PDLEntry;
class PDLProgressHUD;
class ProjectCell;
class QLabel;
class QMenu;
class QPushButton;
class RefreshControl;
class SelectionFeedbackGenerator;

class ProjectsViewController : public QWidget,
                               public CollectionViewDataSource,
                               public CollectionViewDelegate,
                               public ProjectCellDelegate,
                               public ProjectDelegate {
    Q_OBJECT
public:
    // Delays on the main queue (seconds).
    static constexpr double refillAfterChange = 0.3;
    static constexpr double refillAfterImport = 0.7;
    static constexpr double refreshAfterMarkedDelete = 0.5;
    static constexpr double promptCopiedDuration = 1.5;
    static constexpr double relayoutAfterWindowToggle = 0.3;

    explicit ProjectsViewController(QWidget* parent = nullptr);
    ~ProjectsViewController() override;

    bool editMode = false;
    QPushButton* closeButton = nullptr;
    QPushButton* expandWindowButton = nullptr;
    CollectionView* collectionView = nullptr;
    // Halves the estimated item width; the sizes the grid answers override it.
    bool twoColumns = true;
    RefreshControl* refreshControl = nullptr;
    // Not owned.
    ProjectDelegate* delegate = nullptr;
    KestruneDelegate* kestruneDelegate = nullptr;
    SelectionFeedbackGenerator* feedbackGenerator = nullptr;
    QPushButton* contextMenuIcon = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* subTitleLabel = nullptr;
    // The rows shown, newest first.
    QList<std::shared_ptr<PDLEntry>> objects;
    QWidget* projectsView = nullptr;
    // What the last click, context menu or options alert is about.
    std::shared_ptr<PDLEntry> selectedEntry;
    QWidget* editPanel = nullptr;
    QPushButton* editDeleteButton = nullptr;
    QPushButton* editCancelButton = nullptr;
    QWidget* headerView = nullptr;
    // The footer strip and its buttons carry nothing of this screen and stay hidden.
    QWidget* footerView = nullptr;
    QPushButton* footerHomeButton = nullptr;
    QPushButton* footerNewButton = nullptr;
    QPushButton* footerProjectsButton = nullptr;
    // The last "Prompt Copied!" HUD.
    QPointer<PDLProgressHUD> hud2;

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

    // Actions of the screen's controls.
    void onClose();
    void onContextMenuIcon();
    void onExpandWindow();
    void onEditDelete();
    void onEditCancel();
    // The refresh control's target: the library lists its packages again.
    void startRefresh();
    // Takes the library's rows (when it has any) and reloads the grid on the
    // next turn of the main queue; the refresh control stops at once.
    void refreshDocuments();

    void setupCollectionView();
    void reloadCollection();
    void relayoutCollection();
    // The rows from the library when it has any, then a reload.
    void refillFromLibrary();

    // Reads the row's package and shows its picture and prompt in the
    // project viewer (a popup-sized form sheet). A package without a
    // picture shows nothing.
    void openProjectViewer(const std::shared_ptr<PDLEntry>& row);
    // The row's prompt to the pasteboard when longer than 2 characters,
    // then "Prompt Copied!" for 1.5 s.
    void copyPrompt(const std::shared_ptr<PDLEntry>& row);
    void showPromptCopied();
    void duplicateSelectedProject();
    void confirmDeleteProject();
    void deleteSelectedProject();
    // The header's "Project Options" sheet.
    void showProjectsMenu();
    void updateEditMode();
    // Unmarks every row and clears the border of every visible cell.
    void clearSelection();
    void confirmDeleteMarked();
    void deleteMarkedProjects();
    void importProjectFile();
    void handlePickedProjectFile(const QString& url);

    // The context menu of an item, with the project's preview at its top;
    // none in edit mode or outside the items. The menu deletes itself once closed.
    QMenu* contextMenuForItem(IndexPath indexPath);

    // The type identifiers the import picker offers, in order.
    static QStringList importTypes();

    // CollectionViewDataSource and CollectionViewDelegate.
    int numberOfItemsInSection(CollectionView* view, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView* view, IndexPath indexPath) override;
    void didSelectItemAtIndexPath(CollectionView* view, IndexPath indexPath) override;
    void didDeselectItemAtIndexPath(CollectionView* view, IndexPath indexPath) override;

    // ProjectCellDelegate: the project options alert.
    void onProjectOptions(const std::shared_ptr<PDLEntry>& entry) override;

    // ProjectDelegate, as the owner of the project viewer.
    void closeBrowser() override {}
    void recreateImage(const QString& prompt) override;
    void editProject(const std::shared_ptr<PDLEntry>& entry) override;
    void createVideo(const QImage& image) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The delete dialog for `count` projects (the thumbnail shown for one);
    // Delete runs `onDelete`, Cancel nothing.
    void presentDeleteDialog(int count, const QImage& thumbnail, void (ProjectsViewController::*onDelete)());
    void buildViews();
    void layoutViews();
    // The item size, spacings and insets for the current width and idiom.
    void applyGridGeometry();
    void fillIfEmpty();
    void startObserving();
    void stopObserving();
    // Reads the row's package off the main thread; `done` gets its data
    // (none when it cannot be opened or holds none) on the main queue while
    // the screen exists.
    void readProject(const std::shared_ptr<PDLEntry>& row, std::function<void(std::shared_ptr<PDLData>)> done);
    // Closes what the screen presents (itself when it presents nothing).
    void dismissPresented(std::function<void()> completion);
    void setTitles(const QString& title, const QString& subtitle);

    CollectionViewFlowLayout* layout_ = nullptr;
    QList<int> observerTokens_;
    QMetaObject::Connection activeConnection_;
    bool observing_ = false;
};
