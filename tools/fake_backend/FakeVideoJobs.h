// The video callables of the fake backend: pixverse, pika, veo3 and runway
// jobs whose videos are short MP4 clips drawn from the pictures sent (a
// missing or mistyped key, or a data URL that is no picture, is refused with
// INVALID_ARGUMENT). A fresh pixverse job answers with its video at once; the
// other jobs report their waiting states until they have been polled
// `pollCount` times; jobs only polled (veo3, resumed pixverse) show a
// picture drawn from their id. The sound callable "create_audio" takes a
// video data URL (an MP4 or QuickTime file, else INVALID_ARGUMENT) and hands
// that video back under a new address; it makes no sound. Thread-safe.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

namespace fake_backend {

class FakeVideoJobs {
public:
    // A callable's answer: an HTTP status and its JSON body.
    struct Answer {
        int status = 200;
        QJsonObject body;
    };

    // `base` gives the backend's address ("http://127.0.0.1:<port>") when a
    // video's URL is made.
    explicit FakeVideoJobs(std::function<QString()> base);

    void setPollCount(int polls);
    static bool isVideoCallable(const QString& name);
    // The answer of a video callable to its request's "data".
    Answer serve(const QString& name, const QJsonObject& data);
    // The MP4 bytes of a video served under "/videos/<id>.mp4".
    std::optional<QByteArray> video(const QString& id) const;

private:
    struct Job {
        QString kind;  // "pika", "veo3", "runway", "pixverse"
        QImage first;
        QString prompt;
        int polls = 0;
        QString url;   // once done
    };

    QString hostVideo(const QImage& first, const QImage& last, const QString& prompt);
    // Counts a poll; the video's URL once the job is done, an empty text while it runs.
    std::optional<QString> poll(const QString& id, const QString& kind);

    std::function<QString()> base_;
    mutable QMutex mutex_;
    int pollCount_ = 2;
    quint64 counter_ = 0;
    QHash<QString, Job> jobs_;
    QHash<QString, QByteArray> videos_;
};

} // namespace fake_backend
