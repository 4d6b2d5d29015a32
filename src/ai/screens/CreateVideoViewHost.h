// The VIDEO tab of the root tab bar: it holds the video effects screen
// (`CreateVideoView`) over its whole area. The screen is made once, when the
// host is, and lives as long as the host, so its frames, preset and prompt
// survive tab switches.
#pragma once

#include <QWidget>

class CreateVideoView;

class CreateVideoViewHost : public QWidget {
    Q_OBJECT
public:
    explicit CreateVideoViewHost(QWidget* parent = nullptr);

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

    CreateVideoView* createVideoView() const { return view_; }

private:
    void viewDidLoad();

    CreateVideoView* view_ = nullptr;
};
