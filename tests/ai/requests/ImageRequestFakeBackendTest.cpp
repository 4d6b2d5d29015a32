// Every image model against the local fake backend, as the try-out script
// runs the program: the generator wired to the real clients reaches a picture
// for each model, and a stored job resumes to one.
#include "FakeBackend.h"
#include "ImageRequestFixture.h"

#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>

using namespace image_test;

namespace {

// Counts the requests in flight, so the test moves the clock only while the
// program waits for it rather than for an answer.
class CountingHttp final : public platform::HttpClient {
public:
    Handle send(platform::HttpRequest request, Completion completion) override
    {
        ++*inFlight;
        std::shared_ptr<int> counter = inFlight;
        return HttpClient::send(std::move(request), [counter, completion](const platform::HttpResponse& response) {
            --*counter;
            completion(response);
        });
    }
    std::shared_ptr<int> inFlight = std::make_shared<int>(0);
};

class FakeBackendImageTest : public ImageRequestTest {
protected:
    void SetUp() override
    {
        services().setHttp(http);
        ImageRequestTest::SetUp();
        ASSERT_TRUE(backend.start());
        for (const auto& [key, value] : backend.settings())
            services().settings().set(key, value);
    }

    // Runs the clock from one wait to the next until the screen has its picture.
    void runUntilResult()
    {
        auto done = [&] { return !screen.events.isEmpty() && screen.events.last() == "finish"; };
        for (int step = 0; step < 200; ++step) {
            ASSERT_TRUE(settle([&] { return done() || (*http->inFlight == 0 && clock().nextDueTime() >= 0); }))
                << screen.events.join(" | ").toStdString();
            if (done())
                return;
            clock().advance(clock().nextDueTime() - clock().now());
        }
        FAIL() << "no result after 200 steps";
    }

    std::shared_ptr<CountingHttp> http = std::make_shared<CountingHttp>();
    fake_backend::FakeBackend backend;
};

} // namespace

TEST_F(FakeBackendImageTest, EveryModelShowsAPicture)
{
    for (int raw = 0; raw <= 6; ++raw) {
        const IMAGE_MODELS model = *imageModelFromRawValue(raw);
        SCOPED_TRACE(raw);
        screen = RecordingScreen();
        analytics->events.clear();
        generator.reset();
        ImageRequestInput in = input(model, "a lighthouse // at dusk", raw == 5 ? "watercolour" : "", raw % 5);
        in.urlString = backend.baseUrl() + "/v1/images/generations";
        gen().start(in);
        runUntilResult();
        ASSERT_GE(screen.events.size(), 2);
        const QString shown = screen.events.at(screen.events.size() - 2);
        EXPECT_TRUE(shown.startsWith("result ")) << screen.events.join(" | ").toStdString();
        EXPECT_EQ(analytics->events.size(), 1);
    }
    // Each Leonardo job that completed was deleted on the service.
    EXPECT_TRUE(settle([&] { return backend.requestCount("delete_image_leonardo") == 3; }));
}

TEST_F(FakeBackendImageTest, AStoredJobResumesToAPicture)
{
    gen().start(input(IMAGE_MODELS::luma, "harbour at night"));
    ASSERT_TRUE(settle([&] { return pollScheduled(); }));
    generator.reset();
    ASSERT_EQ(stored(ImageGenerator::statusKey), "dreaming");

    ASSERT_TRUE(gen().resume().has_value());
    runUntilResult();
    EXPECT_TRUE(screen.events.first().startsWith("result "));
    EXPECT_EQ(stored(ImageGenerator::statusKey), "NONE");
}
