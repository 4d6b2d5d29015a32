// What the video queue screen's tests share: services on the virtual clock,
// a fresh app-wide queue over the test's own Documents folder, an authorized
// photo library, a window to present over, and a real MP4 clip for the
// loopback server to hand out as a finished video.
#pragma once

#include "ai/screens/VideoQueueView.h"
#include "ai/video/QueuePersistence.h"
#include "ai/video/VideoQueue.h"
#include "platform/files/Folders.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/Presenter.h"
#include "support/TestEnvironment.h"

#include "ClipEncoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace video_queue_test {

inline QImage solid(QColor colour, int w = 64, int h = 48)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

inline QByteArray clipBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mp4");
    clips::ClipEncoder encoder;
    if (!encoder.open(path, 32, 32, 25, 25))
        return {};
    QImage frame(32, 32, QImage::Format_RGB32);
    frame.fill(Qt::darkCyan);
    encoder.addFrame(frame);
    if (!encoder.finish())
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class QueueScreenTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        platform::PhotoLibrary::resetShared();
        platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
        QueuePersistence::resetShared();
        VideoQueue::resetShared();
        window = std::make_unique<QWidget>();
        window->resize(1300, 900);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        VideoQueue::resetShared();
        clock().runAll();
        QueuePersistence::resetShared();
        platform::PhotoLibrary::resetShared();
    }

    // The screen as the explore screen shows it: a full-screen cover.
    VideoQueueView* openScreen()
    {
        auto* screen = new VideoQueueView;
        platform::ui::PresentationOptions options;
        options.style = platform::ui::PresentationStyle::fullScreen;
        platform::ui::Presenter::present(screen, window.get(), options);
        clock().runPending();
        layOut();
        return screen;
    }

    // Delivers the posted layout requests, so widgets have their geometry.
    static void layOut() { QCoreApplication::sendPostedEvents(); }

    // The queue as the file holds it once every save has landed.
    QList<VideoQueueItem> stored()
    {
        clock().runPending();
        return QueuePersistence::shared().load();
    }

    void addPhoto(const QImage& image)
    {
        bool added = false;
        platform::PhotoLibrary::shared().performChangesCreatingAsset(
            image, [&added](std::optional<platform::PhotoAsset> asset, QString) { added = asset.has_value(); });
        clock().runPending();
        ASSERT_TRUE(added);
    }

    QStringList videosInDocuments()
    {
        return QDir(services().folders().documents()).entryList({"*.mp4"}, QDir::Files);
    }

    // Lets the network and the tasks due now run until `done` holds.
    bool settle(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return testing_support::waitUntil(
            [&] {
                clock().runPending();
                return done();
            },
            timeoutMs);
    }

    std::unique_ptr<QWidget> window;
};

} // namespace video_queue_test
