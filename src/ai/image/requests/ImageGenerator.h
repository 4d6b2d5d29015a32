// The owner of the prompt-to-image screen's image requests: one request at a
// time, each holding a token. Every create and every resume makes a new
// request with a new token; a cancel, a newer request or the screen's close
// retires the old one. Each reply, poll and download first checks its token
// against the generator's current one, so a retired request changes nothing:
// it shows and saves no late picture, ends no busy state, writes no stored
// job and schedules no further poll.
//
// A Leonardo or Luma job is kept in the user defaults while it runs
// ("SESSION_GENERATION_STATUS", "SESSION_GENERATION_ID",
// "SESSION_GENERATION_PROMPT"), so the next screen resumes it after a close
// or a restart. Everything runs on the main thread.
#pragma once

#include "ai/image/requests/ImageRequestInput.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

class ImageRequest;
class ImageRequestDelegate;

class ImageGenerator {
public:
    static constexpr const char* statusKey = "SESSION_GENERATION_STATUS";
    static constexpr const char* generationIdKey = "SESSION_GENERATION_ID";
    static constexpr const char* promptKey = "SESSION_GENERATION_PROMPT";
    // Stored status of a finished or never-started job.
    static constexpr const char* noJobStatus = "NONE";
    // Stored statuses of jobs that are resumed: a Leonardo and a Luma job.
    static constexpr const char* leonardoRunningStatus = "PENDING";
    static constexpr const char* lumaRunningStatus = "dreaming";
    // Leonardo and Luma ask for their job's state this long after each answer.
    static constexpr double pollIntervalSeconds = 2.0;

    struct StoredJob {
        IMAGE_MODELS model = IMAGE_MODELS::leonardo;  // leonardo for a Leonardo job, luma for Luma
        QString generationId;
        QString prompt;
    };

    explicit ImageGenerator(ImageRequestDelegate& delegate);
    // Closes: a running request reaches nobody; the stored job stays.
    ~ImageGenerator();
    ImageGenerator(const ImageGenerator&) = delete;
    ImageGenerator& operator=(const ImageGenerator&) = delete;

    // Starts the request of `input.model`; a request still running is retired first.
    void start(const ImageRequestInput& input);
    // Resumes the stored job when its status is "PENDING" (Leonardo) or
    // "dreaming" (Luma) and no request is running: `KestruneUser::lastPrompt`
    // becomes the job's prompt and polling starts. Answers the job it resumed.
    std::optional<StoredJob> resume();
    // The user's cancel: the running request is retired and the stored job cleared.
    void cancel();
    // The screen closes: the running request is retired, the stored job stays
    // for the next screen.
    void close();

    // True while a request is held that has not ended yet.
    bool isRunning() const;
    quint64 currentToken() const { return token_; }
    bool isCurrent(quint64 token) const { return token == token_; }
    ImageRequestDelegate& delegate() const { return delegate_; }

    // The stored job, whatever its status (nothing stored reads as empty texts).
    static QString storedStatus();
    static void storeJob(const QString& generationId, const QString& prompt);
    static void storeStatus(const QString& status);
    // "NONE" and two empty texts.
    static void clearStoredJob();

private:
    void retire();

    ImageRequestDelegate& delegate_;
    quint64 token_ = 0;
    std::shared_ptr<ImageRequest> current_;
};
