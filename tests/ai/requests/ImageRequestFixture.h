// The image requests against a scripted server on 127.0.0.1 and the virtual
// clock: the callables answer from a list per name, the prediction proxy and
// the image model from their own scripts, the result pictures are real PNG
// files of the same server, and what reaches the screen is recorded in order.
#pragma once

#include "ai/image/KestruneUser.h"
#include "ai/image/requests/ImageGenerator.h"
#include "ai/image/requests/ImageRequestDelegate.h"
#include "catalogue/KestruneData.h"
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/net/AnalyticsClient.h"
#include "platform/settings/Settings.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QStringList>

#include <memory>

namespace image_test {

using testing_support::LoopbackServer;

inline QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// {"result": {"response": response}}
inline LoopbackServer::Response reply(const QJsonValue& response)
{
    return LoopbackServer::Response::json(QJsonObject{{"result", QJsonObject{{"response", response}}}});
}

// A callable's failure answer with that message.
inline LoopbackServer::Response failure(const QString& message = "boom")
{
    return LoopbackServer::Response::json(
        QJsonObject{{"error", QJsonObject{{"status", "INTERNAL"}, {"message", message}}}}, 500);
}

// What the screen receives, in order: "result WxH", "finish", "error <text>",
// "prompt <text>".
class RecordingScreen final : public ImageRequestDelegate {
public:
    void showResult(const QImage& image) override
    {
        events.append(QStringLiteral("result %1x%2").arg(image.width()).arg(image.height()));
    }
    void finishGeneration() override
    {
        events.append("finish");
        // The stored job is cleared before the screen hears of the end.
        storedStatusAtFinish.append(ImageGenerator::storedStatus());
    }
    void presentError(const QString& message) override { events.append("error " + message); }
    void promptComposed(const QString& composed) override
    {
        prompt = composed;
        events.append("prompt " + composed);
    }

    QStringList events;
    QStringList storedStatusAtFinish;
    QString prompt;  // the screen's prompt field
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

// Replies per path, each path answering from its own list in order; a path
// whose list ran out answers a failure, so a surplus request shows.
class Script {
public:
    explicit Script(LoopbackServer& server) : server_(server) {}

    void add(const QString& path, const QList<LoopbackServer::Response>& replies)
    {
        QMutexLocker lock(&state_->mutex);
        const bool first = !state_->replies.contains(path);
        state_->replies[path] += replies;
        if (!first)
            return;
        std::shared_ptr<State> state = state_;
        server_.on(path, [state, path](const LoopbackServer::Request&) {
            QMutexLocker lock(&state->mutex);
            QList<LoopbackServer::Response>& list = state->replies[path];
            if (list.isEmpty())
                return failure("no reply scripted");
            return list.takeFirst();
        });
    }
    void callable(const QString& name, const QList<LoopbackServer::Response>& replies)
    {
        add("/fn/" + name, replies);
    }

private:
    struct State {
        QMutex mutex;
        QHash<QString, QList<LoopbackServer::Response>> replies;
    };
    LoopbackServer& server_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

class ImageRequestTest : public testing_support::ServicesTest {
protected:
    static constexpr const char* proxyKey = "v2|0a1B2c3D|Abc_def-GHIjkl09";

    void SetUp() override
    {
        platform::Settings& settings = services().settings();
        settings.set("callable_base_url", server.url("/fn/"));
        settings.set("ai_proxy_url", server.baseUrl() + "/");
        settings.set("ai_proxy_partial_key", proxyKey);
        settings.set("image_model_url", server.baseUrl());
        analytics = std::make_shared<RecordingAnalytics>(services().http(), services().settings());
        services().setAnalytics(analytics);
        KestruneUser::resetShared();
        KestruneData::resetShared();
        LoopbackServer::Response picture;
        picture.body = png(8, 6);
        picture.contentType = "image/png";
        server.on("/files/result.png", picture);
        server.on("/files/junk.png", LoopbackServer::Response::text("<html>no picture</html>"));
        server.on("/files/gone.png", LoopbackServer::Response::text("gone", 404));
    }

    void TearDown() override
    {
        generator.reset();
        KestruneUser::resetShared();
        KestruneData::resetShared();
    }

    ImageGenerator& gen()
    {
        if (!generator)
            generator = std::make_unique<ImageGenerator>(screen);
        return *generator;
    }
    KestruneUser& user() { return KestruneUser::shared(); }
    QString stored(const char* key) { return platform::UserDefaults::shared().stringValue(QString::fromLatin1(key)); }
    QString pictureUrl(const QString& name = "result.png") const { return server.url("/files/" + name); }

    static ImageRequestInput input(IMAGE_MODELS model, const QString& prompt = "a red fox",
                                   const QString& styleKeys = {}, int aspect = 0)
    {
        ImageRequestInput in;
        in.model = model;
        in.prompt = prompt;
        in.styleKeys = styleKeys;
        in.renderAspect = aspect;
        in.urlString = "https://images.example/v1/images/generations";
        return in;
    }

    // The "data" objects the server saw for one callable, in order.
    QList<QJsonObject> sent(const QString& name) const
    {
        QList<QJsonObject> out;
        for (const LoopbackServer::Request& request : server.requests()) {
            if (request.path == "/fn/" + name)
                out.append(request.json().toObject().value("data").toObject());
        }
        return out;
    }
    int requestsTo(const QString& prefix) const
    {
        int count = 0;
        for (const LoopbackServer::Request& request : server.requests())
            count += request.path.startsWith(prefix) ? 1 : 0;
        return count;
    }
    // The JSON bodies of the requests to `path`, in order.
    QList<QJsonObject> bodies(const QString& path) const
    {
        QList<QJsonObject> out;
        for (const LoopbackServer::Request& request : server.requests()) {
            if (request.path == path)
                out.append(request.json().toObject());
        }
        return out;
    }

    // Lets answers arrive and the main queue run until `done` holds, without moving time.
    bool settle(const std::function<bool()>& done)
    {
        return testing_support::waitUntil([&] {
            clock().runPending();
            return done();
        });
    }
    bool finished() { return screen.events.contains("finish"); }
    // True while a poll waits its turn on the clock.
    bool pollScheduled()
    {
        const double due = clock().nextDueTime();
        return due >= 0 && due <= clock().now() + ImageGenerator::pollIntervalSeconds + 1e-9;
    }
    // Waits for the answer in flight; then, while a poll is scheduled, checks
    // that it is due exactly 2.0 s later and moves the clock there; at last
    // waits for `done` (by default: the request ended). Returns the number of
    // polls the clock ran.
    int runPolls(std::function<bool()> done = {}, int maxPolls = 20)
    {
        if (!done)
            done = [this] { return finished() && !gen().isRunning(); };
        int polls = 0;
        while (polls < maxPolls) {
            const bool moved = settle([&] { return pollScheduled() || done(); });
            EXPECT_TRUE(moved) << "the request neither ended nor scheduled a poll";
            if (!moved || !pollScheduled())
                break;
            EXPECT_DOUBLE_EQ(clock().nextDueTime() - clock().now(), 2.0);
            clock().advance(1.999);
            const int before = requestsTo("/fn/");
            settle([] { return true; });
            EXPECT_EQ(requestsTo("/fn/"), before) << "a poll ran before its 2.0 s";
            clock().advance(0.001);
            ++polls;
        }
        EXPECT_TRUE(settle(done));
        return polls;
    }

    LoopbackServer server;
    Script script{server};
    RecordingScreen screen;
    std::shared_ptr<RecordingAnalytics> analytics;
    std::unique_ptr<ImageGenerator> generator;
};

} // namespace image_test
