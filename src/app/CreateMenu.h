// The Create menu and the owner of the screens it opens. Each item presents
// its screen's host over the editor as a form sheet of the popup size
// (fitted to the window), without animation, while the menu state is
// popupMode; the state goes back to editMode when the host goes away.
//
// The owner (`CreateMenuOwner`, one per presented host, living as long as
// the host) answers what the screens inside hand back, as the root tab bar
// does: a prompt opens the prompt-to-image screen with that prompt over the
// host, an image for a video opens the video-creation screen with that
// image, an image for the editor becomes its new base photo and a project
// opens in the editor (both close the host), and the window-size button
// switches the host between the popup size and the editor's size.
#pragma once

#include "ai/image/KestruneDelegate.h"
#include "ai/image/ProjectDelegate.h"
#include "app/MenuCommands.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class MainViewController;
class QMenu;
class QMenuBar;

class CreateMenuOwner : public QObject, public KestruneDelegate, public ProjectDelegate {
    Q_OBJECT
public:
    // Makes the screen of `which`, presents its host over `editor` with a new
    // owner, and answers the host; nullptr without an editor.
    static QWidget* present(CreateScreen which, MainViewController* editor);
    // The owner of a host presented by `present`, or nullptr.
    static CreateMenuOwner* ownerOf(const QWidget* host);

    QWidget* host() const { return host_; }

    // KestruneDelegate.
    void createImage(const QString& prompt) override;
    void useImage(const QImage& image, const QString& prompt) override;
    void openProject(const std::shared_ptr<PDLEntry>& entry) override;
    void createVideo(const QImage& image) override;
    QSize toggleWindowSize() override;
    // ProjectDelegate.
    void closeBrowser() override;
    void recreateImage(const QString& prompt) override;
    void editProject(const std::shared_ptr<PDLEntry>& entry) override;

private:
    explicit CreateMenuOwner(MainViewController* editor);
    // The screen on top of the host's stack, which new screens go over.
    QWidget* topmost() const;
    void closeHost();

    QPointer<QWidget> host_;
    QPointer<MainViewController> editor_;
};

// Adds the Create menu to `bar` (after whatever it holds now). Its items
// are enabled while the menu state is editMode; their keys stay live while
// the menu is closed and do nothing in any other state.
QMenu* addCreateMenu(QMenuBar* bar);
