// The tutorial: a looping video with close and continue, both of which
// dismiss the screen. The video starts (again) on every appearance.
#pragma once

#include <QWidget>

class QMediaPlayer;
class QPushButton;

namespace platform::ui {
class LoopingPlayerView;
}

class TutorialViewController : public QWidget {
    Q_OBJECT
public:
    explicit TutorialViewController(QWidget* parent = nullptr);
    ~TutorialViewController() override;

    static constexpr const char* videoResource = "iphone_tutorial5_final";

    QMediaPlayer* player1 = nullptr;
    platform::ui::LoopingPlayerView* playerLayer1 = nullptr;
    QWidget* videoView = nullptr;
    QPushButton* continueButton = nullptr;
    QPushButton* closeButton = nullptr;

    void onClose();
    void onContinue();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void initVideos();
};
