// The VIDEO tab of the root tab bar: it holds the video effects screen
// (`CreateVideoView`) over its whole area. The screen is made once, when the
// host is, and lives as long as the host, so its frames, preset and prompt
// survive tab switches.
//
// Presented on its own (the Create menu's Video Effects…), the host shows a
// close button at its top-right corner that dismisses it; in the tab bar the
// button stays hidden.
#pragma once

#include <QWidget>

class CreateVideoView;
class QToolButton;

class CreateVideoViewHost : public QWidget {
    Q_OBJECT
public:
    explicit CreateVideoViewHost(QWidget* parent = nullptr);

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

    CreateVideoView* createVideoView() const { return view_; }

    // Shows or hides the close button (hidden at first).
    void setClosable(bool closable);
    QToolButton* closeButton() const { return closeButton_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void viewDidLoad();
    void placeCloseButton();

    CreateVideoView* view_ = nullptr;
    QToolButton* closeButton_ = nullptr;
};
