// The host of the home screen, the tab bar's first tab. It embeds the home
// screen over its whole area when its view loads and carries out the
// screen's callbacks: a click on the drop zone presents the photo picker; a
// dropped or picked image goes to the delegate (the editor's new photo); a
// recent project opens in the editor. Each hand-over closes the tab bar.
#pragma once

#include "media/KestrunePicker.h"

#include <QImage>
#include <QWidget>

class HomeView;
class KestruneDelegate;

class HomeViewHostViewController : public QWidget, public KestrunePickerDelegate {
    Q_OBJECT
public:
    explicit HomeViewHostViewController(QWidget* parent = nullptr);
    ~HomeViewHostViewController() override;

    // The owner that puts an image into the editor; not owned.
    KestruneDelegate* delegate = nullptr;

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

    // The view loads the first time the host is shown: the menu bar is told
    // a popup is showing and the home screen is made.
    bool isViewLoaded() const { return homeView_ != nullptr; }
    void loadViewIfNeeded();
    HomeView* homeView() const { return homeView_; }

    // The screen's `onImport`: the picture picker (photos and files, no
    // camera) as a 1500 x 1200 form sheet over the host, without animation.
    void presentPhotoPicker();
    // KestrunePickerDelegate: a picked image; may be called on any thread.
    // On the main queue: the menu back to the editor, the image to the
    // delegate, then the tab bar (or what the host presents) goes away.
    void importPhoto(const QImage& image) override;
    // The screen's `onEdit`: the shared user's `tempImage` to the delegate.
    void editDroppedImage();
    // The screen's `onEditProject`: opens the package named by the shared
    // user's `tempFileURL` (on a global queue) and hands it to the editor. A
    // package without a photo counts as unreadable and changes nothing (the
    // editor's next save would otherwise write over a damaged package).
    void openProject();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Closes what the host presents or, when it presents nothing, the
    // presentation that holds the host (the tab bar's sheet).
    void dismissFromHost();

    HomeView* homeView_ = nullptr;
};
