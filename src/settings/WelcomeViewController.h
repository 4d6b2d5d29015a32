// The first-launch welcome: a looping introduction video (when the resource
// is there) and two buttons, close and continue, that both lead on.
#pragma once

#include <QWidget>

#include <functional>

class QMediaPlayer;
class QPushButton;
class QVideoWidget;

namespace platform::ui {
class LoopingPlayerView;
}

class WelcomeViewController : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeViewController(QWidget* parent = nullptr);
    ~WelcomeViewController() override;

    // Called once after either button has closed the screen.
    std::function<void()> onDone;

    QPushButton* closeButton = nullptr;
    QPushButton* continueButton = nullptr;
    QWidget* videoView = nullptr;
    QMediaPlayer* player1 = nullptr;
    // The looping view that holds `player1` (absent without the resource).
    platform::ui::LoopingPlayerView* playerView1 = nullptr;

    void onClose();
    void onContinue();
    bool prefersStatusBarHidden() const { return true; }

    static constexpr const char* videoResource = "vistaloom_splash2_1";

protected:
    void showEvent(QShowEvent* event) override;

private:
    void initVideos();
    void finish();
};
