// Video drawn as an ordinary widget: a QVideoSink whose latest frame is
// painted into the widget, fitted with its aspect ratio kept, on black.
// Unlike a QVideoWidget (a native child window) it stacks like any other
// widget, so alerts, popovers and sheets opened over it stay on top and take
// the clicks. Main thread only.
//
// `attachAudioWhenPresent` gives a player sound only while the machine has an
// audio output: the output follows the default device as devices come and
// go, and with no device the player plays muted with no output attached
// (an output without a device brings the media backend's audio thread down).
#pragma once

#include <QImage>
#include <QWidget>

class QMediaPlayer;
class QVideoFrame;
class QVideoSink;

namespace platform::ui {

class VideoSurface : public QWidget {
    Q_OBJECT
public:
    explicit VideoSurface(QWidget* parent = nullptr);

    QVideoSink* videoSink() const { return sink_; }
    // The frame painted now (null before the first frame or after `clear`).
    const QImage& currentFrame() const { return frame_; }
    // Frames received since the surface was made.
    int framesReceived() const { return framesReceived_; }
    void clear();

signals:
    void frameShown();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void takeFrame(const QVideoFrame& frame);

    QVideoSink* sink_ = nullptr;
    QImage frame_;
    int framesReceived_ = 0;
};

// Attaches an audio output on the default device when there is one and
// keeps following device changes for the player's lifetime.
void attachAudioWhenPresent(QMediaPlayer* player);

} // namespace platform::ui
