// One runway image-to-video job of the image-to-video screen: the create
// request ("create_video_runway"), a poll every 5 s ("get_video_runway")
// until the task succeeds or fails, the checked download, and the finished
// video's storing: Documents, the photo library, analytics, the screen's
// player and, with project autosave on, a project from its first frame.
//
// The job reports to its screen through `RunwayVideoJobDelegate`, held with a
// QPointer on the screen's QObject: a screen closed while the job runs simply
// hears nothing more, and the job still stores its video and makes its
// project. Each outstanding request keeps the job alive (it is shared), so
// the screen may drop it at any time.
//
// Endings: the create or a poll failing, or a poll reply that cannot be read,
// cancel the screen's busy state with an alert; "FAILED", or "SUCCEEDED"
// without an address, cancel it silently; a download that brings nothing or
// is not a video, or a video that cannot be written, ends the busy state
// silently. `createCancelled` stops the next poll, and a reply or download
// that arrives after it is set is dropped: a cancelled job neither stores
// keys nor files a video, and never reaches the screen again, which may by
// then run a newer job. An ending with no screen left clears the stored job
// itself. Main thread.
#pragma once

#include <QImage>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class RunwayVideoJobDelegate {
public:
    virtual ~RunwayVideoJobDelegate() = default;
    virtual void cancelRenderingOnMain() = 0;
    // Ends the busy state after a stored video or a download without one.
    virtual void endRendering() = 0;
    // Shows the job's `videoURL` in the looping player.
    virtual void playVideo() = 0;
    // An alert with one "OK" button.
    virtual void presentAlert(const QString& title, const QString& message) = 0;
};

class RunwayVideoJob : public std::enable_shared_from_this<RunwayVideoJob> {
public:
    static std::shared_ptr<RunwayVideoJob> make();

    // `screen` is the delegate's QObject; the job talks to the delegate only
    // while that object lives.
    void setDelegate(QObject* screen, RunwayVideoJobDelegate* delegate);

    QString prompt;
    int duration = 10;
    QString generationId;
    bool createCancelled = false;
    std::optional<QUrl> videoURL;

    void createVideoRunway(const QImage& image);
    void getRenderedVideoRunway();
    void saveGeneratedVideo(const QByteArray& data);

    static QJsonObject createRequest(const QImage& image, const QString& prompt, int duration);

    static constexpr double pollIntervalSeconds = 5.0;
    static constexpr const char* generationIdKey = "SESSION_VIDEO_GENERATION_ID";
    static constexpr const char* generationStatusKey = "SESSION_VIDEO_GENERATION_STATUS";
    static constexpr const char* imageIdKey = "SESSION_VIDEO_IMAGE_ID";

private:
    RunwayVideoJob() = default;
    RunwayVideoJobDelegate* delegate() const;
    void cancelRendering(const QString& alertMessage = QString());
    void endRendering();
    static void clearStoredJob();

    QPointer<QObject> screen_;
    RunwayVideoJobDelegate* delegate_ = nullptr;
};
