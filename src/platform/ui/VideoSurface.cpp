/*
 * Converts each valid frame of a Qt video sink to an image, keeps only the latest and paints it
 * scaled and centred on black. The sink's signal drives takeFrame, which stores the image and asks
 * for a repaint; paintEvent reads only that stored image. Separately, a player's audio output is
 * matched to the present devices once at attachment and again whenever the device list changes.
 */
#include "platform/ui/VideoSurface.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPainter>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>

namespace platform::ui {

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VideoSurface"));
    // Qt then skips clearing the background, which obliges paintEvent to cover the whole widget;
    // its black fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    sink_ = new QVideoSink(this);
    connect(sink_, &QVideoSink::videoFrameChanged, this, &VideoSurface::takeFrame);
}

void VideoSurface::clear()
{
    frame_ = QImage();
    update();
}

void VideoSurface::takeFrame(const QVideoFrame& frame)
{
    // An invalid frame leaves the last picture and the count as they were.
    if (!frame.isValid())
        return;
    frame_ = frame.toImage();
    ++framesReceived_;
    update();
    emit frameShown();
}

void VideoSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (frame_.isNull())
        return;
    // A 1920×1080 frame in an 800×800 widget becomes 800×450, with 175 pixels of black above and
    // below.
    QRectF target(QPointF(), QSizeF(frame_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio));
    target.moveCenter(QRectF(rect()).center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame_);
}

namespace {

void followAudioDevice(QMediaPlayer* player)
{
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    if (outputs.isEmpty()) {
        QAudioOutput* old = player->audioOutput();
        // The output is detached before it is deleted, and only one owned by the player is
        // deleted; another owner keeps its own.
        player->setAudioOutput(nullptr);
        if (old && old->parent() == player)
            old->deleteLater();
        return;
    }
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        device = outputs.first();
    QAudioOutput* output = player->audioOutput();
    if (!output) {
        output = new QAudioOutput(device, player);
        player->setAudioOutput(output);
    } else if (output->device() != device) {
        output->setDevice(device);
    }
}

} // namespace

void attachAudioWhenPresent(QMediaPlayer* player)
{
    if (!player)
        return;
    followAudioDevice(player);
    // As a child of the player, the watcher goes when the player does.
    auto* devices = new QMediaDevices(player);
    QPointer<QMediaPlayer> guard(player);
    QObject::connect(devices, &QMediaDevices::audioOutputsChanged, player, [guard] {
        if (guard)
            followAudioDevice(guard);
    });
}

} // namespace platform::ui
