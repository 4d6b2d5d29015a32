// A stored video job carried through the program as it runs: the tab bar's
// load resumes it, the job polls the callable server, downloads and files
// the video, and the coordinator the application installs writes the project.
#include "app/coordinator/CoordinatorFixture.h"

#include "VideoJobFixture.h"
#include "app/QuennelViewController.h"
#include "app/VideoProjects.h"
#include "model/OEImageProperties.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notify/NotificationCenter.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"
#include "storage/PDLMetadata.h"

#include <QDir>

using namespace video_test;

namespace {

// Starts the application over a loopback server and follows one stored job from the tab bar to a
// project package on disk. The test and the program meet in the user defaults, the shared
// ModelManager and the virtual clock. SetUp has to configure the server address and the project
// creator before the tab bar is presented, because presenting it resumes the job. From then on
// settle lets replies arrive, and clock advances bring the next poll due.
class VideoJobAppTest : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(clipBytes().isEmpty());
        CoordinatorFixture::SetUp();
        // CallableScript registers its replies under /fn/ plus the callable's name, so the base
        // URL has to carry that same prefix.
        services().settings().set("callable_base_url", server.url("/fn/"));
        LoopbackServer::Response video;
        video.body = clipBytes();
        video.contentType = "video/mp4";
        server.on("/files/video.mp4", video);
        installVideoProjectCreator();
        app->mvc = editor.get();
    }

    void TearDown() override
    {
        // The creator is set through a static call and outlasts this fixture; left installed, it
        // would stay in place for the tests that follow.
        VideoProjectCreator::install(nullptr);
        CoordinatorFixture::TearDown();
    }

    bool settle(const std::function<bool()>& done)
    {
        return testing_support::waitUntil([&] {
            clock().runPending();
            return done();
        });
    }

    LoopbackServer server;
    // Keeps a reference to server, so it must be declared after it.
    CallableScript script{server};
};

TEST_F(VideoJobAppTest, AStoredPikaJobResumesAndBecomesAProject)
{
    platform::UserDefaults& defaults = services().defaults();
    defaults.setString(ModelManager::statusKey, "started");
    defaults.setString(ModelManager::generationIdKey, "pk-9");
    defaults.setString(ModelManager::promptKey, "a fox in snow");
    auto status = [](const QString& text, const QJsonObject& extra = {}) {
        QJsonObject response = extra;
        response.insert("status", text);
        return result(QJsonObject{{"response", response}});
    };
    // Just two replies are scripted: a third poll would be answered with a failure.
    script.add("get_video_pika", {status("queued"), status("finished", {{"url", server.url("/files/video.mp4")}})});
    int notifications = 0;
    platform::NotificationCenter::shared().observe("RENDER_VIDEO_UPDATED", nullptr,
                                                   [&](const QString&, const QVariantMap&) { ++notifications; });

    QPointer<QuennelViewController> tabBar = QuennelViewController::presentOver(editor.get());
    ASSERT_TRUE(tabBar);
    ModelManager& model = ModelManager::shared();
    EXPECT_TRUE(model.isLoading());
    // The stored word changes from started to queued when the first reply has been handled; moving
    // the clock earlier could pass before the next poll is scheduled.
    ASSERT_TRUE(settle([&] { return defaults.stringValue(ModelManager::statusKey) == "queued"; }));
    clock().advance(2.0);
    ASSERT_TRUE(settle([&] { return model.isComplete(); }));
    // A poll that the finished reply left on the clock comes due here; the request count of 3 at
    // the end shows that it sends nothing.
    clock().advance(2.0);
    clock().runPending();
    // The result is dropped because the expectation below reports the count that was seen.
    settle([&] { return notifications == 1; });

    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(notifications, 1);
    const QString documents = services().folders().documents();
    const QStringList videos = QDir(documents).entryList({"*.mp4"}, QDir::Files);
    ASSERT_EQ(videos.size(), 1);
    EXPECT_EQ(model.videoURL().fileName(), videos.first());

    // The project the coordinator wrote carries the stored prompt, the
    // provider and the video's file name.
    const QStringList packages = QDir(documents).entryList({"*.vlm"}, QDir::Dirs);
    ASSERT_EQ(packages.size(), 1);
    PDLDocument document(QDir(documents).filePath(packages.first()));
    ASSERT_TRUE(document.open());
    EXPECT_EQ(document.metadata()->prompt, "a fox in snow");
    EXPECT_EQ(document.metadata()->videoFilename, videos.first());
    ASSERT_TRUE(document.data()->ipData.has_value());
    const auto properties = OEImageProperties::fromBinaryPlist(*document.data()->ipData);
    ASSERT_TRUE(properties.has_value());
    EXPECT_EQ(properties->model, "pika");
    EXPECT_EQ(properties->prompt, "a fox in snow");
    EXPECT_EQ(defaults.stringValue(ModelManager::statusKey), QString());
    EXPECT_EQ(server.requestCount(), 3);  // two polls and the download
}

} // namespace
