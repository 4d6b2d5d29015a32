// The AI video job model: the one shared, observable model of the current
// video job. At most one job is tracked at a time: the published fields say
// whether it runs, finished or failed and where its video lies; the provider
// jobs (pixverse, pika, veo3) are members that drive them. Every member runs
// on the main thread.
//
// Each job carries a token. A poll, a reply or a download of a job that a
// newer job (or a reset) has replaced finds its token stale: it never
// touches the current job, and a video it brings is still filed (Documents,
// photo library, project) so nothing the provider made is lost. A stored job
// is resumed only while no job runs, so there is one poll chain per job.
//
// A cancelled job is over for good: its stored keys are cleared at once, so
// the next launch does not resume it, and a reply, failure or download that
// arrives for it afterwards is dropped (nothing is stored, filed or shown).
// A job that ends in failure clears its stored keys too.
#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QJsonObject;

namespace platform {
class PredictionClient;
struct CallableResult;
} // namespace platform

class ModelManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QImage imageResult READ imageResult WRITE setImageResult NOTIFY imageResultChanged)
    Q_PROPERTY(QUrl videoURL READ videoURL WRITE setVideoURL NOTIFY videoURLChanged)
    Q_PROPERTY(bool isLoading READ isLoading WRITE setIsLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isComplete READ isComplete WRITE setIsComplete NOTIFY isCompleteChanged)
    Q_PROPERTY(QImage thumbnail READ thumbnailImage NOTIFY thumbnailChanged)
    Q_PROPERTY(bool videoViewed READ videoViewed WRITE setVideoViewed NOTIFY videoViewedChanged)
    Q_PROPERTY(bool isError READ isError WRITE setIsError NOTIFY isErrorChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(int styleID READ styleID WRITE setStyleID NOTIFY styleIDChanged)
    Q_PROPERTY(int presetID READ presetID WRITE setPresetID NOTIFY presetIDChanged)
    Q_PROPERTY(bool showVideoPresets READ showVideoPresets WRITE setShowVideoPresets NOTIFY showVideoPresetsChanged)
    Q_PROPERTY(QImage tempImage READ tempImageImage NOTIFY tempImageChanged)

public:
    // Stored job keys (user defaults, texts; cleared means the empty text).
    static constexpr const char* statusKey = "kestrune_video_generation_status";
    static constexpr const char* generationIdKey = "kestrune_video_generation_id";
    static constexpr const char* imageIdKey = "kestrune_video_image_id";
    static constexpr const char* promptKey = "kestrune_video_prompt";
    // Posted after every job this model completes.
    static constexpr const char* videoUpdatedNotification = "RENDER_VIDEO_UPDATED";
    static constexpr double pollIntervalSeconds = 2.0;
    // A job that is still not done this long after its first poll ends as failed.
    static constexpr double maxPollingSeconds = 10 * 60.0;

    ModelManager();
    ~ModelManager() override;

    static ModelManager& shared();
    static void resetShared();

    // Published fields.
    const QImage& imageResult() const { return imageResult_; }
    // The finished video's file in Documents; empty when there is none.
    const QUrl& videoURL() const { return videoURL_; }
    // A job is running (the busy state of the screens).
    bool isLoading() const { return isLoading_; }
    // The last job ended with a video.
    bool isComplete() const { return isComplete_; }
    // The job's source picture fitted into 200 × 200, shown while it runs.
    const std::optional<QImage>& thumbnail() const { return thumbnail_; }
    QImage thumbnailImage() const { return thumbnail_.value_or(QImage()); }
    bool videoViewed() const { return videoViewed_; }
    bool isError() const { return isError_; }
    const QString& errorMessage() const { return errorMessage_; }
    int styleID() const { return styleID_; }
    int presetID() const { return presetID_; }
    bool showVideoPresets() const { return showVideoPresets_; }
    // The picture slot of the video-effects screen.
    const std::optional<QImage>& tempImage() const { return tempImage_; }
    QImage tempImageImage() const { return tempImage_.value_or(QImage()); }

    void setImageResult(const QImage& value);
    void setVideoURL(const QUrl& value);
    void setIsLoading(bool value);
    void setIsComplete(bool value);
    void setThumbnail(std::optional<QImage> value);
    void setVideoViewed(bool value);
    void setIsError(bool value);
    void setErrorMessage(const QString& value);
    void setStyleID(int value);
    void setPresetID(int value);
    void setShowVideoPresets(bool value);
    void setTempImage(std::optional<QImage> value);

    // Fields that are not published.
    QString generationId;        // the provider's job id
    qint64 videoID = 0;          // numeric id of a resumed pixverse job
    bool createCancelled = false;  // the next poll that runs stops and clears it
    qint64 uploadedImageID = 0;
    QString imageData;
    QUrl importVideoURL;
    QString prompt;              // the current job's prompt
    qint64 duration = 5;         // seconds of a pika job
    QString model;               // the current job's provider name

    // Job lifecycle.
    // Resumes polling of the stored job; does nothing while a job runs.
    void resumeVideoJob();
    int resumeRequests() const { return resumeRequests_; }
    void beginVideoJob();
    void resetVideoJob();
    void failVideoJob(const QString& message);
    void cancelVideoJob();
    // Publishes and files a finished video of the current job.
    void completeVideoJob(const QUrl& fileURL);

    // The save pair: video data into Documents (the file's URL, or none), and
    // a video file into the photo library (the completion on the main queue).
    std::optional<QUrl> saveVideoToDocuments(const QByteArray& data, const QString& fileName);
    void saveVideoToPhotos(const QUrl& fileURL,
                           std::function<void(const std::optional<QString>& error)> completion = {});

    // Provider jobs.
    void createVideoPixverse(const QImage& image, const std::optional<QImage>& lastFrame, const QString& prompt,
                             int duration, const QString& effect);
    void pollVideoPixverse();
    void createVideoPika(const QImage& image, const QString& prompt, const QString& effect);
    void pollVideoPika();
    void pollVideoVeo3();

    // "data:image/jpg;base64," and the Base64 of the picture's JPEG at full
    // quality ("error" in its place when it cannot be encoded).
    static QString jpegDataURL(const QImage& image);

signals:
    // Any published field changed (after its own signal).
    void changed();
    void imageResultChanged();
    void videoURLChanged();
    void isLoadingChanged();
    void isCompleteChanged();
    void thumbnailChanged();
    void videoViewedChanged();
    void isErrorChanged();
    void errorMessageChanged();
    void styleIDChanged();
    void presetIDChanged();
    void showVideoPresetsChanged();
    void tempImageChanged();

private:
    // What a finished video is saved with: the provider's texts, and the
    // prompt and provider of the job it belongs to (for a superseded job's video).
    struct SaveSteps {
        QString failureText;
        QString saveLine;
        QString provider;
        QString prompt;
        QString model;
    };

    using Poll = void (ModelManager::*)(quint64 token);

    // Starts a new job: a new token, the model reset, thumbnail, busy state,
    // provider and prompt.
    quint64 startJob(const QImage& image, const QString& prompt, const QString& provider);
    quint64 newToken();
    bool isCurrent(quint64 token) const { return token == jobToken_; }
    bool wasCancelled(quint64 token) const { return cancelledTokens_.contains(token); }
    // Forgets the stored job so that no later launch resumes it.
    void clearStoredJob();

    // Sends a request of job `token`; the reply is dropped once that job is cancelled.
    void sendCallable(quint64 token, const QString& name, const QJsonObject& request,
                      std::function<void(const platform::CallableResult& result)> handler);
    // Standard failure ending: the cancel flag, flags down, then the failure.
    void endWithFailure(const QString& text);
    // The standard failure ending on the main queue, unless the job was replaced by then.
    void endWithFailureOnMain(quint64 token, const QString& text);
    // The next poll of the job, `pollIntervalSeconds` later.
    void schedulePoll(quint64 token, Poll poll, const QString& line);
    // Downloads and saves a finished video; `after` runs once the save step is over.
    void downloadAndSave(quint64 token, const QUrl& url, SaveSteps steps, std::function<void()> after = {});
    void saveDownloaded(quint64 token, const QByteArray& data, const SaveSteps& steps);
    void fileSupersededVideo(const QUrl& fileURL, const SaveSteps& steps);
    void createProjectFor(const QUrl& fileURL, const QString& prompt, const QString& model);
    SaveSteps saveStepsFor(const QString& failureText, const QString& saveLine, const QString& provider) const;

    // A job polled by status until its video is ready (pika, veo3): what
    // each provider calls, reads and says along the way.
    struct StatusPoll {
        struct Ending {
            QString status;
            QString line;
            QString text;
        };
        QString name;            // the provider's poll, first word of its log lines
        QString callable;
        QString idField;         // the request member carrying generationId
        QString doneStatus;
        QString urlField;        // the member of "response" holding the video's address
        QString statusLine;
        QString unreadableLine;
        QString serverError;
        QString noUrlLine;
        QString noUrlText;
        QList<Ending> failures;  // statuses that end the job, each with its texts
        QString saveFailureText;
        QString saveLine;
        QString provider;
        Poll next;
    };
    void pollByStatus(quint64 token, const StatusPoll& poll);

    void pollPixverse(quint64 token);
    void pollPika(quint64 token);
    void pollVeo3(quint64 token);

    QImage imageResult_;
    QUrl videoURL_;
    bool isLoading_ = false;
    bool isComplete_ = false;
    std::optional<QImage> thumbnail_;
    bool videoViewed_ = false;
    bool isError_ = false;
    QString errorMessage_;
    int styleID_ = 0;
    int presetID_ = 0;
    bool showVideoPresets_ = false;
    std::optional<QImage> tempImage_;

    quint64 jobToken_ = 0;
    // The job whose polls are being timed, and when its polling must end.
    quint64 polledToken_ = 0;
    double pollDeadline_ = 0;
    // Jobs the user cancelled; whatever still arrives for them is dropped.
    QSet<quint64> cancelledTokens_;
    int resumeRequests_ = 0;
};

// The module-wide client of the hosted prediction service behind the AI
// proxy, made on first use from the "ai_proxy_url" and
// "ai_proxy_partial_key" settings. The video jobs do not use it.
platform::PredictionClient& aiProxyPredictionClient();
