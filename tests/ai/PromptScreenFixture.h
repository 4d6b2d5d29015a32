// The set-up the generative tool screen tests share: a scripted callable
// server on 127.0.0.1 that the program's callable client is pointed at
// (counting the replies it hands on), analytics that keep their events,
// recorded presentations and alerts, and a shown 1500 × 1200 window over which
// a tool is opened the way its openers open it (through the launcher). A
// test group adds its own set-up after this one's and its clean-up before.
#pragma once

#include "ai/edit/EditScreenDoubles.h"
#include "ai/image/KestruneDelegate.h"
#include "ai/image/KestrunePromptScreen.h"
#include "ai/launcher/ToolLauncher.h"
#include "platform/Services.h"
#include "platform/settings/Settings.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Presenter.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>

namespace prompt_screen_test {

// An owner that writes down each call it gets, in the form
// "useImage 30x20 prompt", "openProject", "createVideo 8x6", "createImage prompt".
class RecordingOwner final : public KestruneDelegate {
public:
    void createImage(const QString& prompt) override { calls << "createImage " + prompt; }
    void useImage(const QImage& image, const QString& prompt) override
    {
        calls << QStringLiteral("useImage %1x%2 %3").arg(image.width()).arg(image.height()).arg(prompt);
    }
    void openProject(const std::shared_ptr<PDLEntry>&) override { calls << QStringLiteral("openProject"); }
    void createVideo(const QImage& image) override
    {
        calls << QStringLiteral("createVideo %1x%2").arg(image.width()).arg(image.height());
    }
    QSize toggleWindowSize() override { return {}; }
    QStringList calls;
};

inline QImage filledPicture(int width, int height, QColor colour = QColor(200, 60, 40))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A callable's answer: `response` under "result"/"response".
inline testing_support::LoopbackServer::Response callableAnswer(const QJsonValue& response)
{
    return testing_support::LoopbackServer::Response::json(
        QJsonObject{{"result", QJsonObject{{"response", response}}}});
}

// A callable's failure, as the service reports an upstream error.
inline testing_support::LoopbackServer::Response callableFailure()
{
    return testing_support::LoopbackServer::Response::json(
        QJsonObject{{"error", QJsonObject{{"status", "INTERNAL"}, {"message", "upstream failed"}}}}, 500);
}

class PromptScreenTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        services().settings().set("callable_base_url", server.url("/fn/"));
        callables = std::make_shared<edit_test::CountingCallables>(services().http(), services().settings());
        services().setCallables(callables);
        analytics = std::make_shared<edit_test::RecordingAnalytics>(services().http(), services().settings());
        services().setAnalytics(analytics);
        window = std::make_unique<QWidget>();
        window->resize(1500, 1200);
        window->show();
    }

    void TearDown() override
    {
        window.reset();
        clock().runAll();
    }

    // The screen of `tool` as an opener presents it over the window, with
    // `picture` handed over (none: empty), answering `owner`.
    template <typename Screen = KestrunePromptScreen>
    Screen* openTool(GenerativeTool tool, const QImage& picture = {}, KestruneDelegate* owner = nullptr)
    {
        KestrunePromptScreen* screen = ToolLauncher::present(tool, picture, window.get(), owner);
        clock().runPending();
        return qobject_cast<Screen*>(screen);
    }

    static void tapCreate(KestrunePromptScreen* screen) { QTest::mouseClick(screen->createButton, Qt::LeftButton); }

    // Taps create and lets the 0.3 s pass, so the request is on its way.
    void create(KestrunePromptScreen* screen)
    {
        tapCreate(screen);
        clock().advance(0.3);
    }

    // Lets replies arrive and the main queue run until `done` holds.
    bool settle(const std::function<bool()>& done)
    {
        return testing_support::waitUntil([&] {
            clock().runPending();
            return done();
        });
    }

    // The data of each call of the callable `name`, in order.
    QList<QJsonObject> sentTo(const QString& name) const
    {
        QList<QJsonObject> out;
        for (const testing_support::LoopbackServer::Request& r : server.requests())
            if (r.path == "/fn/" + name)
                out.append(r.json().toObject().value("data").toObject());
        return out;
    }

    // The `index`th presented screen of type T, or nullptr.
    template <typename T>
    T* presented(int index = 0) const
    {
        int seen = 0;
        for (const platform::ui::PresentationRecord& r : recorder.presentations)
            if (auto* screen = qobject_cast<T*>(r.screen.data()); screen && seen++ == index)
                return screen;
        return nullptr;
    }

    testing_support::LoopbackServer server;
    std::shared_ptr<edit_test::CountingCallables> callables;
    std::shared_ptr<edit_test::RecordingAnalytics> analytics;
    platform::ui::PresentationRecorder recorder{true};
    platform::ui::ActionSheetRecorder sheets;
    std::unique_ptr<QWidget> window;
};

} // namespace prompt_screen_test
