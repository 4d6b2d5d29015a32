#include "ai/video/ModelManager.h"

#include "ai/video/VideoProjectCreator.h"
#include "media/VideoSaving.h"
#include "model/SessionManager.h"
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"
#include "platform/media/VideoFrameImages.h"
#include "platform/net/PredictionClient.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/resources/Resources.h"

#include <QRegularExpression>

#include <memory>

namespace {

std::unique_ptr<ModelManager>& instance()
{
    static std::unique_ptr<ModelManager> manager;
    return manager;
}

// Stores `value` in `field` and announces it, when it differs.
template <typename T, typename Signal>
void assign(ModelManager* self, T& field, const T& value, Signal signal)
{
    if (field == value)
        return;
    field = value;
    emit(self->*signal)();
    emit self->changed();
}

std::optional<QImage> blankMask()
{
    QImage image = platform::Services::current().resources().image(QStringLiteral("blankMask.png"));
    if (image.isNull())
        return std::nullopt;
    return image;
}

// A stored job id read as a decimal number: an optional sign and digits
// that fit in 64 bits; anything else is 0.
qint64 decimalId(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return 0;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

ModelManager::ModelManager() : thumbnail_(blankMask()), tempImage_(thumbnail_) {}

ModelManager::~ModelManager() = default;

ModelManager& ModelManager::shared()
{
    if (!instance())
        instance() = std::make_unique<ModelManager>();
    return *instance();
}

void ModelManager::resetShared() { instance().reset(); }

void ModelManager::setImageResult(const QImage& value)
{
    imageResult_ = value;
    emit imageResultChanged();
    emit changed();
}

void ModelManager::setVideoURL(const QUrl& value) { assign(this, videoURL_, value, &ModelManager::videoURLChanged); }
void ModelManager::setIsLoading(bool value) { assign(this, isLoading_, value, &ModelManager::isLoadingChanged); }
void ModelManager::setIsComplete(bool value) { assign(this, isComplete_, value, &ModelManager::isCompleteChanged); }

void ModelManager::setThumbnail(std::optional<QImage> value)
{
    thumbnail_ = std::move(value);
    emit thumbnailChanged();
    emit changed();
}

void ModelManager::setVideoViewed(bool value) { assign(this, videoViewed_, value, &ModelManager::videoViewedChanged); }
void ModelManager::setIsError(bool value) { assign(this, isError_, value, &ModelManager::isErrorChanged); }

void ModelManager::setErrorMessage(const QString& value)
{
    assign(this, errorMessage_, value, &ModelManager::errorMessageChanged);
}

void ModelManager::setStyleID(int value) { assign(this, styleID_, value, &ModelManager::styleIDChanged); }
void ModelManager::setPresetID(int value) { assign(this, presetID_, value, &ModelManager::presetIDChanged); }

void ModelManager::setShowVideoPresets(bool value)
{
    assign(this, showVideoPresets_, value, &ModelManager::showVideoPresetsChanged);
}

void ModelManager::setTempImage(std::optional<QImage> value)
{
    tempImage_ = std::move(value);
    emit tempImageChanged();
    emit changed();
}

quint64 ModelManager::newToken() { return ++jobToken_; }

void ModelManager::beginVideoJob()
{
    setIsLoading(true);
    setIsComplete(false);
    setIsError(false);
}

void ModelManager::resetVideoJob()
{
    // Whatever was running is over: its replies no longer reach the model.
    newToken();
    generationId.clear();
    videoID = 0;
    uploadedImageID = 0;
    createCancelled = false;
    setErrorMessage(QString());
    setIsError(false);
    setIsComplete(false);
    setIsLoading(false);
    setVideoViewed(false);
}

void ModelManager::clearStoredJob()
{
    platform::UserDefaults& defaults = platform::Services::current().defaults();
    defaults.remove(QString::fromLatin1(statusKey));
    defaults.remove(QString::fromLatin1(generationIdKey));
    defaults.remove(QString::fromLatin1(imageIdKey));
}

void ModelManager::failVideoJob(const QString& message)
{
    // The job is over; left stored, it would be resumed at the next launch.
    clearStoredJob();
    setErrorMessage(message);
    setIsLoading(false);
    setIsError(true);
}

void ModelManager::cancelVideoJob()
{
    cancelledTokens_.insert(jobToken_);
    clearStoredJob();
    createCancelled = true;
    setIsComplete(false);
    setIsError(false);
    setIsLoading(false);
    setVideoViewed(false);
}

void ModelManager::endWithFailure(const QString& text)
{
    createCancelled = true;
    setIsComplete(false);
    setIsError(false);
    setIsLoading(false);
    failVideoJob(text);
}

void ModelManager::resumeVideoJob()
{
    ++resumeRequests_;
    if (isLoading_) {
        // The running job already has its poll chain.
        platform::debugLog(QStringLiteral("resumeVideoJob: a job is running"));
        return;
    }
    platform::UserDefaults& defaults = platform::Services::current().defaults();
    const QString status = defaults.stringValue(QString::fromLatin1(statusKey));
    const QString storedId = defaults.stringValue(QString::fromLatin1(generationIdKey));
    const QString storedPrompt = defaults.stringValue(QString::fromLatin1(promptKey));

    Poll poll = nullptr;
    if (status == QLatin1String("PENDING") || status == QLatin1String("RUNNING")) {
        // Waiting states of a job no poll of this model follows.
    } else if (status == QLatin1String("Generating")) {
        platform::debugLog(QStringLiteral("pixverse status Generating..."));
        videoID = decimalId(storedId);
        model = QStringLiteral("pixverse");
        poll = &ModelManager::pollPixverse;
    } else if (status == QLatin1String("processing") || status == QLatin1String("starting")) {
        platform::debugLog(QStringLiteral("veo3 status processing ..."));
        prompt = storedPrompt;
        model = QStringLiteral("veo3");
        poll = &ModelManager::pollVeo3;
    } else if (status == QLatin1String("queued") || status == QLatin1String("started")) {
        platform::debugLog(QStringLiteral("pikaffects status processing ..."));
        prompt = storedPrompt;
        model = QStringLiteral("pika");
        poll = &ModelManager::pollPika;
    } else {
        return;
    }
    // A new job: anything still in flight belongs to an older one, and a
    // cancel of that older one does not stop this chain.
    const quint64 token = newToken();
    createCancelled = false;
    generationId = storedId;
    beginVideoJob();
    if (poll)
        (this->*poll)(token);
}

void ModelManager::completeVideoJob(const QUrl& fileURL)
{
    setVideoURL(fileURL);
    setIsLoading(false);
    setIsComplete(true);
    setVideoViewed(false);

    platform::UserDefaults& defaults = platform::Services::current().defaults();
    defaults.setString(QString::fromLatin1(statusKey), QString());
    defaults.setString(QString::fromLatin1(generationIdKey), QString());
    defaults.setString(QString::fromLatin1(imageIdKey), QString());

    saveVideoToPhotos(videoURL_, [](const std::optional<QString>& error) {
        platform::debugLog(error ? *error : QStringLiteral("Create pixverse VIDEO Completed!"));
    });
    createProjectFor(videoURL_, prompt, model);
    platform::NotificationCenter::shared().post(QString::fromLatin1(videoUpdatedNotification));
}

void ModelManager::createProjectFor(const QUrl& fileURL, const QString& jobPrompt, const QString& jobModel)
{
    if (!SessionManager::shared().defaultAutosaveProject)
        return;
    const std::optional<QImage> frame = platform::media::videoFirstFrameImage(fileURL);
    if (!frame)
        return;
    if (VideoProjectCreator* creator = VideoProjectCreator::installed())
        creator->createProjectVideo(*frame, jobPrompt, jobModel, fileURL.isEmpty() ? QString() : fileURL.fileName());
}

platform::PredictionClient& aiProxyPredictionClient() { return platform::Services::current().predictions(); }

std::optional<QUrl> ModelManager::saveVideoToDocuments(const QByteArray& data, const QString& fileName)
{
    return media::saveVideoToDocuments(data, fileName);
}

void ModelManager::saveVideoToPhotos(const QUrl& fileURL, std::function<void(const std::optional<QString>& error)> completion)
{
    media::saveVideoToPhotoLibrary(fileURL, std::move(completion));
}
