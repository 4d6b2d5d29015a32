// The main menu system: screens that change the coordinator's menu state ask
// it to rebuild the menu bar; the application delegate installs the builder.
// A rebuild runs on the next turn of the main queue, so a menu command may
// change the state without the menu bar being torn down under its own action.
#pragma once

#include <QString>

#include <functional>

class QAction;
class QMenu;

class MainMenuSystem {
public:
    static MainMenuSystem& main();

    // Adds the View menu's sidebar item (Ctrl+Alt+S) to `menu`: "Hide
    // Sidebar" while the split view shows its sidebar, "Show Sidebar" while
    // it does not; the title follows whenever the menu opens. Hiding goes
    // through the coordinator, showing through the editor's elements
    // button. Without a split view it does nothing.
    static QAction* addSidebarItem(QMenu* menu);
    // The item's title for the split view as it is now.
    static QString sidebarItemTitle();
    // What the item does: hides a shown sidebar, shows a hidden one.
    static void toggleSidebar();

    // Help and import ---------------------------------------------------------
    // Adds the Help menu's screens to `menu`: "Tutorial" (the tutorial video),
    // "Introduction" (the onboarding pages) and "About Vistaloom" (the info
    // screen, which leads on to the demo videos, help, settings and the
    // cross-promotion). Each presents its screen over the editor as a form
    // sheet of 700 × 890 points, fitted to the window.
    static void addHelpScreenItems(QMenu* menu);
    // Adds File › "Import from Photos…" to `menu`: the photo grid, full
    // screen over the editor, handing the chosen photo to the editor.
    // Available in the edit menu state only.
    static QAction* addImportFromPhotosItem(QMenu* menu);
    // What the items do; each does nothing without an editor to present over.
    static void showTutorial();
    static void showIntroduction();
    static void showAbout();
    static void importFromPhotos();

    void setNeedsRebuild();
    void setBuilder(std::function<void()> builder) { builder_ = std::move(builder); }
    // Rebuilds asked for so far, and rebuilds carried out.
    int requestCount() const { return requests_; }
    int rebuildCount() const { return rebuilds_; }

private:
    std::function<void()> builder_;
    int requests_ = 0;
    int rebuilds_ = 0;
};
