// What the sound screen's tests share: a short real MP4 clip, the callable
// server's answers, and recording stand-ins for analytics and the callables.
#pragma once

#include "ai/edit/EditScreenDoubles.h"
#include "platform/net/AnalyticsClient.h"
#include "platform/net/CallableClient.h"
#include "support/LoopbackServer.h"

#include "ClipEncoder.h"

#include <QColor>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

namespace audio_test {

using testing_support::LoopbackServer;

// A short MP4 clip whose frames have the given hue, made once per hue.
inline QByteArray clipBytes(int hue = 200)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mp4");
    clips::ClipEncoder encoder;
    if (!encoder.open(path, 64, 48, 10, 10))
        return QByteArray();
    for (int i = 0; i < 6; ++i) {
        QImage frame(64, 48, QImage::Format_RGB32);
        frame.fill(QColor::fromHsv(hue, 200, 120 + 10 * i));
        encoder.addFrame(frame);
    }
    if (!encoder.finish())
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// {"result": {"response": {"output": output}}}
inline LoopbackServer::Response output(const QJsonValue& output)
{
    return LoopbackServer::Response::json(
        QJsonObject{{"result", QJsonObject{{"response", QJsonObject{{"output", output}}}}}});
}

inline LoopbackServer::Response failure()
{
    return LoopbackServer::Response::json(
        QJsonObject{{"error", QJsonObject{{"status", "INTERNAL"}, {"message", "upstream failed"}}}}, 500);
}

inline LoopbackServer::Response video(const QByteArray& bytes)
{
    LoopbackServer::Response r;
    r.contentType = "video/mp4";
    r.body = bytes;
    return r;
}

using edit_test::CountingCallables;
using edit_test::RecordingAnalytics;

} // namespace audio_test
