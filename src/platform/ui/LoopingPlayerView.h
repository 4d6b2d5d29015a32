// A video player view that plays one file over and over: a QMediaPlayer
// shown in a QVideoWidget that fills the view, keeping the video's aspect
// ratio. When the player reports the end of its media, the view tells which
// source ended (`reachedEnd`) and, when that source is still the current one,
// starts it again from the beginning; the end of a source the view has since
// left is ignored. Main thread only.
#pragma once

#include <QUrl>
#include <QWidget>

class QMediaPlayer;
class QVideoWidget;

namespace platform::ui {

class LoopingPlayerView : public QWidget {
    Q_OBJECT
public:
    explicit LoopingPlayerView(QWidget* parent = nullptr);

    // Replaces what the view plays (stopped until `play`).
    void setSource(const QUrl& source);
    QUrl source() const;

    void play();
    void pause();
    void stop();

    QMediaPlayer* player() const { return player_; }
    QVideoWidget* videoWidget() const { return video_; }

    // The end of `source` was reached: starts it again when it is the current source.
    void itemDidReachEnd(const QUrl& source);

signals:
    void reachedEnd(const QUrl& source);
    // Playback went back to the start of the current source.
    void restarted();

private:
    QMediaPlayer* player_ = nullptr;
    QVideoWidget* video_ = nullptr;
};

} // namespace platform::ui
