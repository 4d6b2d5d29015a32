// The video job model against the local fake backend, as the try-out script
// runs it: each provider's job reaches a real video that the model files.
#include "FakeBackend.h"
#include "VideoJobFixture.h"
#include "platform/media/VideoFrameImages.h"

using namespace video_test;

namespace {

// Runs ModelManager jobs against FakeBackend and inspects the files that result. SetUp applies the
// backend's settings after those of VideoJobTest, so the backend's value wins where both set the
// same key. Each table row then starts or resumes a job, lets runJob carry it to its end and
// checks the video and the recorded project. The rows share one Documents folder, so its files add
// up across them.
class VideoJobFakeBackendTest : public VideoJobTest {
protected:
    void SetUp() override
    {
        VideoJobTest::SetUp();
        ASSERT_TRUE(backend.start());
        for (const auto& [key, value] : backend.settings())
            services().settings().set(key, value);
    }

    QImage picture()
    {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(QColor(200, 40, 40));
        return image;
    }

    fake_backend::FakeBackend backend;
};

TEST_F(VideoJobFakeBackendTest, EachProviderEndsWithAVideoMadeFromItsPicture)
{
    struct Row {
        const char* name;
        std::function<void()> start;
        QString model;
    };
    const Row rows[] = {
        {"pixverse", [&] { manager().createVideoPixverse(picture(), std::nullopt, "red", 5, "None"); }, "pixverse"},
        {"pixverse with a last frame", [&] { manager().createVideoPixverse(picture(), picture(), "red", 5, "None"); },
         "pixverse"},
        {"pika", [&] { manager().createVideoPika(picture(), "red", "Squish"); }, "pika"},
        {"resumed veo3",
         [&] {
             // No picture is sent on a resume: the stored status word decides the provider,
             // processing leading to veo3 and Generating to pixverse.
             defaults().setString(ModelManager::statusKey, "processing");
             defaults().setString(ModelManager::generationIdKey, "veo-7");
             manager().resumeVideoJob();
         },
         "veo3"},
        {"resumed pixverse",
         [&] {
             defaults().setString(ModelManager::statusKey, "Generating");
             defaults().setString(ModelManager::generationIdKey, "31");
             manager().resumeVideoJob();
         },
         "pixverse"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ModelManager::resetShared();
        projects->projects.clear();
        row.start();
        runJob();
        ASSERT_TRUE(manager().isComplete()) << manager().errorMessage().toStdString();
        EXPECT_EQ(manager().model, row.model);
        const std::optional<QImage> first = platform::media::videoFirstFrameImage(manager().videoURL());
        ASSERT_TRUE(first.has_value());
        // Resumed rows send no picture, so their colour is not checked. The std::string makes this
        // compare text, not pointers.
        if (row.model != "veo3" && row.name != std::string("resumed pixverse")) {
            // The clip starts from the picture sent.
            const QColor centre = first->pixelColor(first->width() / 2, first->height() / 2);
            // Encoding is lossy, so red may lie between 176 and 224 and green between 16 and 64.
            EXPECT_NEAR(centre.red(), 200, 24);
            EXPECT_NEAR(centre.green(), 40, 24);
        }
        ASSERT_EQ(projects->projects.size(), 1);
        EXPECT_EQ(projects->projects.first().model, row.model);
    }
    // Five rows leave one file each, as nothing empties the folder between them.
    EXPECT_EQ(documentsVideos().size(), 5);
}

TEST_F(VideoJobFakeBackendTest, APictureThatCouldNotBeEncodedIsRefused)
{
    // A null QImage holds no pixels to encode, and the job ends with the message of a failed
    // start.
    manager().createVideoPixverse(QImage(), std::nullopt, "red", 5, "None");
    runJob();
    EXPECT_TRUE(manager().isError());
    EXPECT_EQ(manager().errorMessage(), "Unable to start video process.");
    EXPECT_TRUE(documentsVideos().isEmpty());
}

} // namespace
