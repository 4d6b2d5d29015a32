// The getting-started page: a vertically scrolling page with a picture and
// two short demonstration videos (the shadow of a cut-out and masking), each
// looping on its own end. Close and Escape dismiss it.
#pragma once

#include <QWidget>

class OnboardImageView;
class QMediaPlayer;
class QPushButton;
class QScrollArea;

namespace platform::ui {
class LoopingPlayerView;
}

class VideoViewController : public QWidget {
    Q_OBJECT
public:
    explicit VideoViewController(QWidget* parent = nullptr);

    static constexpr const char* shadowDemoResource = "Vantons_shadowDemo";
    static constexpr const char* maskDemoResource = "Vantons_maskDemo";
    static constexpr int pageHeight = 1300;

    // Absent when the video resource is missing.
    QMediaPlayer* player1 = nullptr;
    platform::ui::LoopingPlayerView* playerLayer1 = nullptr;
    QMediaPlayer* player2 = nullptr;
    platform::ui::LoopingPlayerView* playerLayer2 = nullptr;

    QScrollArea* scrollView = nullptr;
    OnboardImageView* imageView1 = nullptr;
    QWidget* videoView1 = nullptr;
    QWidget* videoView2 = nullptr;
    QPushButton* closeButton = nullptr;

    void onClose();
    void onEscape();
    // Where the page's views go across a page of `width` points: each keeps
    // its height and vertical position and is centred horizontally.
    void layoutPage(int width);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    platform::ui::LoopingPlayerView* startVideo(const QString& path, QWidget* videoView);

    QWidget* page_ = nullptr;
    QList<QWidget*> centred_;
};
