// What the sound screen's tests share: a short real MP4 clip, the callable
// server's answers, and recording stand-ins for analytics and the callables.
#pragma once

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

class RecordingAnalytics final : public platform::AnalyticsClient {
public:
    using AnalyticsClient::AnalyticsClient;
    void track(const QString& event, const QVariantMap& properties) override
    {
        events.append(event + QLatin1Char(' ') + properties.value("model").toString());
    }
    QStringList events;
};

// The real callable client, counting the replies it hands on.
class CountingCallables final : public platform::CallableClient {
public:
    using CallableClient::CallableClient;
    platform::HttpClient::Handle call(const QString& name, const QJsonObject& data, Completion completion) override
    {
        return CallableClient::call(name, data, [this, completion](const platform::CallableResult& result) {
            ++replies;
            completion(result);
        });
    }
    int replies = 0;
};

} // namespace audio_test
