// The video job model against a scripted callable server on 127.0.0.1 and
// the virtual clock: each callable answers from its own list of replies, the
// finished video is a real MP4 served by the same server, and what the model
// files (projects, notifications, analytics events) is recorded.
#pragma once

#include "ai/video/ModelManager.h"
#include "ai/video/VideoProjectCreator.h"
#include "common/VersionTracker.h"
#include "model/SessionManager.h"
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/Folders.h"
#include "platform/net/AnalyticsClient.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/settings/Settings.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include "ClipEncoder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTemporaryDir>

#include <memory>

namespace video_test {

using testing_support::LoopbackServer;

// A short real MP4 clip, made once per test program.
inline const QByteArray& clipBytes()
{
    static const QByteArray bytes = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath("clip.mp4");
        clips::ClipEncoder encoder;
        if (!encoder.open(path, 64, 48, 10, 10))
            return QByteArray();
        for (int i = 0; i < 10; ++i) {
            QImage frame(64, 48, QImage::Format_RGB32);
            frame.fill(QColor(20 * i, 120, 200));
            encoder.addFrame(frame);
        }
        if (!encoder.finish())
            return QByteArray();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return bytes;
}

// {"result": data}
inline LoopbackServer::Response result(const QJsonObject& data)
{
    return LoopbackServer::Response::json(QJsonObject{{"result", data}});
}

// A callable's failure answer.
inline LoopbackServer::Response failure(const QString& message = "boom")
{
    return LoopbackServer::Response::json(
        QJsonObject{{"error", QJsonObject{{"status", "INTERNAL"}, {"message", message}}}}, 500);
}

struct RecordedProject {
    QImage image;
    QString prompt;
    QString model;
    QString videoFileName;
};

class RecordingProjects final : public VideoProjectCreator {
public:
    void createProjectVideo(const QImage& image, const QString& prompt, const QString& model,
                            const QString& videoFileName) override
    {
        projects.append(RecordedProject{image, prompt, model, videoFileName});
    }
    QList<RecordedProject> projects;
};

class RecordingAnalytics final : public platform::AnalyticsClient {
public:
    using AnalyticsClient::AnalyticsClient;
    void track(const QString& event, const QVariantMap& properties) override
    {
        events.append(event + QLatin1Char(' ') + properties.value("model").toString());
    }
    QStringList events;
};

// Replies of the callables, each name answering from its own list in order;
// a name whose list ran out answers a failure, so a surplus request shows.
class CallableScript {
public:
    explicit CallableScript(LoopbackServer& server) : server_(server) {}

    void add(const QString& name, const QList<LoopbackServer::Response>& replies)
    {
        QMutexLocker lock(&state_->mutex);
        const bool first = !state_->replies.contains(name);
        state_->replies[name] += replies;
        if (!first)
            return;
        std::shared_ptr<State> state = state_;
        server_.on("/fn/" + name, [state, name](const LoopbackServer::Request&) {
            QMutexLocker lock(&state->mutex);
            QList<LoopbackServer::Response>& list = state->replies[name];
            if (list.isEmpty())
                return failure("no reply scripted");
            return list.takeFirst();
        });
    }

private:
    struct State {
        QMutex mutex;
        QHash<QString, QList<LoopbackServer::Response>> replies;
    };
    LoopbackServer& server_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

class VideoJobTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(clipBytes().isEmpty());
        services().settings().set("callable_base_url", server.url("/fn/"));
        analytics = std::make_shared<RecordingAnalytics>(services().http(), services().settings());
        services().setAnalytics(analytics);
        ModelManager::resetShared();
        SessionManager::resetShared();
        VersionTracker::resetShared();
        platform::PhotoLibrary::resetShared();
        platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
        VideoProjectCreator::install(projects);
        observer = platform::NotificationCenter::shared().observe(
            ModelManager::videoUpdatedNotification, nullptr, [this](const QString&, const QVariantMap&) {
                ++notifications;
            });
        LoopbackServer::Response video;
        video.body = clipBytes();
        video.contentType = "video/mp4";
        // Slow enough that a job is seen busy while its video downloads.
        video.delayMs = 100;
        server.on("/files/video.mp4", video);
        server.on("/files/page.mp4", LoopbackServer::Response::text("<html>not here</html>"));
    }

    void TearDown() override
    {
        ModelManager::resetShared();
        SessionManager::resetShared();
        platform::PhotoLibrary::resetShared();
        VideoProjectCreator::install(nullptr);
        platform::NotificationCenter::shared().remove(observer);
    }

    ModelManager& manager() { return ModelManager::shared(); }
    platform::UserDefaults& defaults() { return services().defaults(); }
    QString stored(const char* key) { return defaults().stringValue(QString::fromLatin1(key)); }
    QString videoUrl() const { return server.url("/files/video.mp4"); }

    // Requests the server saw for one callable, their "data" objects in order.
    QList<QJsonObject> sent(const QString& name) const
    {
        QList<QJsonObject> out;
        for (const LoopbackServer::Request& request : server.requests()) {
            if (request.path == "/fn/" + name)
                out.append(request.json().toObject().value("data").toObject());
        }
        return out;
    }
    int callableCount() const
    {
        int count = 0;
        for (const LoopbackServer::Request& request : server.requests())
            count += request.path.startsWith("/fn/") ? 1 : 0;
        return count;
    }

    // A new run of the program, with no job stored and no request seen yet.
    void launchWithNoStoredJob()
    {
        ModelManager::resetShared();
        clock().runAll();
        server.clearRequests();
        for (const char* key : {ModelManager::statusKey, ModelManager::generationIdKey, ModelManager::promptKey})
            defaults().remove(key);
    }

    // The next run of the program finds nothing to resume: it sends no poll.
    void expectNothingIsResumed()
    {
        ModelManager::resetShared();
        server.clearRequests();
        manager().resumeVideoJob();
        EXPECT_FALSE(manager().isLoading());
        clock().advance(10.0);
        settle([] { return true; });
        EXPECT_EQ(server.requestCount(), 0);
    }

    // True while a poll waits its turn on the clock.
    bool pollScheduled()
    {
        const double due = clock().nextDueTime();
        return due >= 0 && due <= clock().now() + ModelManager::pollIntervalSeconds + 1e-9;
    }

    // Lets replies arrive and the main queue run until `done` holds.
    bool settle(const std::function<bool()>& done)
    {
        return testing_support::waitUntil([&] {
            clock().runPending();
            return done();
        });
    }

    // Waits for each reply; while the job is busy and a poll is scheduled,
    // checks that it is due exactly 2.0 s later and moves the clock there.
    // Returns the number of polls run by the clock.
    int runJob(const std::function<void()>& beforeEachPoll = {}, int maxPolls = 20)
    {
        int polls = 0;
        while (polls < maxPolls) {
            const bool moved = settle([&] { return !manager().isLoading() || pollScheduled(); });
            EXPECT_TRUE(moved) << "the job neither ended nor scheduled a poll";
            if (!moved || !pollScheduled())
                break;
            EXPECT_DOUBLE_EQ(clock().nextDueTime() - clock().now(), 2.0);
            if (beforeEachPoll)
                beforeEachPoll();
            clock().advance(1.999);
            const int before = callableCount();
            settle([] { return true; });
            EXPECT_EQ(callableCount(), before) << "a poll ran before its 2.0 s";
            clock().advance(0.001);
            ++polls;
        }
        // Whatever the last poll started (a download, a library save) ends too.
        settle([&] { return !manager().isLoading() && !pollScheduled(); });
        clock().runPending();
        return polls;
    }

    QStringList documentsVideos() { return QDir(services().folders().documents()).entryList({"*.mp4"}, QDir::Files); }

    LoopbackServer server;
    CallableScript script{server};
    std::shared_ptr<RecordingProjects> projects = std::make_shared<RecordingProjects>();
    std::shared_ptr<RecordingAnalytics> analytics;
    int notifications = 0;
    int observer = 0;
};

} // namespace video_test
