// A video player view that plays one file over and over: a QMediaPlayer
// drawn by a VideoSurface that fills the view, keeping the video's aspect
// ratio. The surface is an ordinary widget, not a native child window: a
// native window would turn its ancestors and their siblings native too, and
// the screens opened before it could then lie over it and take its clicks.
// When the player reports the end of its media, the view tells which source
// ended (`reachedEnd`) and, when that source is still the current one, starts
// it again from the beginning; the end of a source the view has since left is
// ignored. Main thread only.
//
// A clip that ends without having shown a single frame (no video or audio
// device, a file the backend cannot decode) would otherwise restart many
// times a second for as long as the view exists. After such an end the view
// restarts once at once, then backs off: 0.5 s, 1 s, 2 s, ... up to 30 s
// between restarts, until a frame shows again. A view that was on screen and
// has left it pauses and makes no restarts until it is shown again, and after
// `stop` or `pause` a late end report restarts nothing.
#pragma once

#include <QUrl>
#include <QWidget>

class QMediaPlayer;

namespace platform::ui {

class VideoSurface;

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
    VideoSurface* videoWidget() const { return video_; }

    // The end of `source` was reached: starts it again when it is the current source.
    void itemDidReachEnd(const QUrl& source);

    // Ends in a row that came without a frame shown since the last start.
    int endsWithoutFrames() const { return endsWithoutFrames_; }
    // The wait before the restart that follows the given count of ends without frames.
    static double restartDelay(int endsWithoutFrames);
    static constexpr double longestRestartDelay = 30.0;

signals:
    void reachedEnd(const QUrl& source);
    // Playback went back to the start of the current source.
    void restarted();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void restart();

    QMediaPlayer* player_ = nullptr;
    VideoSurface* video_ = nullptr;
    int framesSinceStart_ = 0;
    int endsWithoutFrames_ = 0;
    int restartGeneration_ = 0;
    // Told to stop or pause: end reports restart nothing until `play`.
    bool halted_ = false;
    // Was on screen and left it: no restarts until shown again.
    bool parked_ = false;
    // Playing, or waiting to restart, when it left the screen.
    bool resumeOnShow_ = false;
    bool restartOnShow_ = false;
    bool restartPending_ = false;
};

} // namespace platform::ui
