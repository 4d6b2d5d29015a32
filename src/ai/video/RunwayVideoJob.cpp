/*
 * Runs a video job as a chain of callbacks: the create reply yields an id, the id is polled, a
 * finished poll starts the download, and the downloaded bytes are stored. The steps share the
 * generation id, the prompt and the cancel flag, which the reply and download callbacks test
 * before they do anything else. Both kinds of ending set that flag, so a step still outstanding at
 * that moment finds it and does nothing. The prompt and duration have to be set before the create
 * request goes out.
 */
#include "ai/video/RunwayVideoJob.h"

#include "common/Coordinator.h"
#include "media/VideoDownload.h"
#include "media/VideoSaving.h"
#include "model/SessionManager.h"
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/media/VideoFrameImages.h"
#include "platform/net/CallableClient.h"
#include "settings/KestruneAnalytics.h"

#include <QBuffer>
#include <QJsonArray>
#include <QUuid>

// The private constructor rules out std::make_shared here. The job needs a shared_ptr owner from
// the start, because the request methods call shared_from_this, which throws without one.
std::shared_ptr<RunwayVideoJob> RunwayVideoJob::make()
{
    return std::shared_ptr<RunwayVideoJob>(new RunwayVideoJob());
}

void RunwayVideoJob::setDelegate(QObject* screen, RunwayVideoJobDelegate* delegate)
{
    screen_ = screen;
    delegate_ = delegate;
}

// The QPointer turns null when its object is destroyed, while the plain delegate pointer would go
// on pointing at the dead screen. Going through this method keeps the two in step.
RunwayVideoJobDelegate* RunwayVideoJob::delegate() const
{
    return screen_ ? delegate_ : nullptr;
}

// The ratio has two values, and a tie counts as landscape: 1080x1920 gives "768:1280", while
// 1000x1000 gives "1280:768". A null image has height and width 0, so it also gives "1280:768",
// and its picture text ends in "error" instead of Base64.
QJsonObject RunwayVideoJob::createRequest(const QImage& image, const QString& prompt, int duration)
{
    QByteArray jpeg;
    if (!image.isNull()) {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // A failed save may already have written some bytes, so they are dropped to let the
        // isEmpty test below choose "error".
        if (!image.save(&buffer, "JPEG", 100))
            jpeg.clear();
    }
    const QString base64 = jpeg.isEmpty() ? QStringLiteral("error") : QString::fromLatin1(jpeg.toBase64());
    return QJsonObject{
        {QStringLiteral("promptImage"), QStringLiteral("data:image/jpg;base64,") + base64},
        {QStringLiteral("pomptText"), prompt},
        {QStringLiteral("ratio"), image.height() > image.width() ? QStringLiteral("768:1280") : QStringLiteral("1280:768")},
        {QStringLiteral("duration"), duration},
    };
}

void RunwayVideoJob::clearStoredJob()
{
    platform::UserDefaults& defaults = platform::UserDefaults::shared();
    defaults.setString(QString::fromLatin1(generationStatusKey), QStringLiteral("NONE"));
    defaults.setString(QString::fromLatin1(generationIdKey), QString());
    defaults.setString(QString::fromLatin1(imageIdKey), QString());
}

void RunwayVideoJob::cancelRendering(const QString& alertMessage)
{
    // Set before the screen is called, so the job already counts as ended whatever the delegate
    // does in response.
    createCancelled = true;
    if (RunwayVideoJobDelegate* screen = delegate()) {
        screen->cancelRenderingOnMain();
        if (!alertMessage.isEmpty())
            screen->presentAlert(QStringLiteral("Error"), alertMessage);
        return;
    }
    // No screen is left to clear the stored job of the failed job.
    clearStoredJob();
}

void RunwayVideoJob::endRendering()
{
    createCancelled = true;
    if (RunwayVideoJobDelegate* screen = delegate()) {
        screen->endRendering();
        return;
    }
    // No screen is left to clear the stored job; do it here so that nothing
    // takes the finished job for a running one.
    clearStoredJob();
}

// The prompt is read here for the request and again when autosave makes the project, so changing
// it during a run would file the video under another text. The cancel flag is not reset here: once
// a job object has ended, replies to a further request are dropped.
void RunwayVideoJob::createVideoRunway(const QImage& image)
{
    std::shared_ptr<RunwayVideoJob> self = shared_from_this();
    platform::Services::current().callables().call(
        QStringLiteral("create_video_runway"), createRequest(image, prompt, duration),
        [self](const platform::CallableResult& result) {
            if (self->createCancelled)
                return;  // cancelled while the request was out
            if (!result.ok()) {
                platform::debugLog(QStringLiteral("error ") + result.error->localizedDescription());
                self->cancelRendering(QStringLiteral("Unable to start video process."));
                return;
            }
            // A missing key or a value of another kind becomes an empty object on the way down, so
            // the single isString test below covers faults at each level.
            const QJsonValue id =
                result.data.toObject().value(QStringLiteral("response")).toObject().value(QStringLiteral("id"));
            if (!id.isString()) {
                platform::debugLog(QStringLiteral("Could not get the generationId."));
                self->cancelRendering();
                return;
            }
            self->generationId = id.toString();
            platform::debugLog(QStringLiteral("generationId is: ") + self->generationId);
            // Stored before the first poll, which follows at once without the interval.
            platform::UserDefaults::shared().setString(QString::fromLatin1(generationIdKey), self->generationId);
            self->getRenderedVideoRunway();
        });
}

void RunwayVideoJob::getRenderedVideoRunway()
{
    if (createCancelled)
        return;
    std::shared_ptr<RunwayVideoJob> self = shared_from_this();
    platform::Services::current().callables().call(
        QStringLiteral("get_video_runway"), QJsonObject{{QStringLiteral("taskId"), generationId}},
        [self](const platform::CallableResult& result) {
            if (self->createCancelled)
                return;  // cancelled while the poll was out
            const QString serverError = QStringLiteral("Unable to getRenderedVideoRunway. Server error.");
            if (!result.ok()) {
                platform::debugLog(QStringLiteral("error ") + result.error->localizedDescription());
                self->cancelRendering(serverError);
                return;
            }
            const QJsonObject response = result.data.toObject().value(QStringLiteral("response")).toObject();
            const QJsonValue status = response.value(QStringLiteral("status"));
            if (!result.data.isObject() || !status.isString()) {
                // A reply that cannot be read would otherwise leave the
                // screen busy for good.
                self->cancelRendering(serverError);
                return;
            }
            platform::debugLog(QStringLiteral("get video status: ") + status.toString());
            // Written before the status is acted on, so an ending without a screen can still
            // overwrite it with "NONE" afterwards.
            platform::UserDefaults::shared().setString(QString::fromLatin1(generationStatusKey), status.toString());
            if (status.toString() == QLatin1String("SUCCEEDED")) {
                const QJsonValue output = response.value(QStringLiteral("output"));
                // The first entry of the array is the video. A plain string, an empty array or a
                // first entry that is not text all give an empty address, which the check below
                // turns into a silent cancel.
                const QString address = output.toArray().isEmpty() ? QString() : output.toArray().at(0).toString();
                // Strict mode makes a malformed address invalid instead of letting Qt repair it.
                const QUrl url(address, QUrl::StrictMode);
                if (!output.isArray() || address.isEmpty() || !platform::HttpClient::isAllowedUrl(url)) {
                    platform::debugLog(QStringLiteral("Could not get the Runway id."));
                    self->cancelRendering();
                    return;
                }
                platform::debugLog(QStringLiteral("video_url ") + address);
                media::downloadVideo(url, [self](const media::VideoDownloadResult& download) {
                    if (self->createCancelled)
                        return;  // cancelled while the video downloaded: nothing is filed
                    if (!download.accepted()) {
                        platform::debugLog(QStringLiteral("Runway download refused: ") + download.reason);
                        self->endRendering();
                        return;
                    }
                    self->saveGeneratedVideo(download.data);
                });
                return;
            }
            if (status.toString() == QLatin1String("FAILED")) {
                platform::debugLog(QStringLiteral("Could not get the Runway video."));
                self->cancelRendering();
                return;
            }
            // Another status, for example "RUNNING", leads here. The wait starts when the reply
            // arrives, so polls do not overlap: a reply that takes 2 s puts the next request 7 s
            // after the last one.
            platform::Dispatch::mainAfter(pollIntervalSeconds, [self] {
                platform::debugLog(QStringLiteral("getRenderedVideoRunway"));
                self->getRenderedVideoRunway();
            });
        });
}

void RunwayVideoJob::saveGeneratedVideo(const QByteArray& data)
{
    // 36 characters of UUID plus the extension make a 40-character name that will not clash with
    // an earlier video.
    const QString fileName = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".mp4");
    const std::optional<QUrl> file = media::saveVideoToDocuments(data, fileName);
    if (!file) {
        endRendering();
        return;
    }
    platform::debugLog(QStringLiteral("save Runway video file: ") + file->toString());
    // The callback captures nothing and just logs, so a failed photo library copy does not affect
    // the job or the file in Documents.
    media::saveVideoToPhotoLibrary(*file, [](const std::optional<QString>& error) {
        platform::debugLog(error.value_or(QStringLiteral("Create Runway VIDEO Complete!")));
    });
    KestruneAnalytics::shared().trackRunway();
    // Has to be set before playVideo, because the screen takes the video from this member.
    videoURL = file;
    if (RunwayVideoJobDelegate* screen = delegate())
        screen->playVideo();
    if (SessionManager::shared().defaultAutosaveProject) {
        // Without a readable first frame no project is made, and the video stays stored.
        if (const std::optional<QImage> frame = platform::media::videoFirstFrameImage(*videoURL))
            Coordinator::shared().createProjectVideo(*frame, prompt, QStringLiteral("runway"),
                                                         videoURL->fileName());
    }
    // Comes last: it sets the cancel flag and, when the screen is gone, clears the stored job.
    endRendering();
}
