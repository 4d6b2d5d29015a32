// A Leonardo image job: a create callable, a status poll every 2.0 seconds
// until "COMPLETE" or "FAILED", the shared download and hand-over, and the
// deletion of the job that completed. The job's id, prompt and last status
// are stored so a later screen resumes it.
#pragma once

#include "ai/image/requests/ImageRequest.h"

class QJsonObject;

namespace platform {
struct CallableResult;
}

class LeonardoJob final : public ImageRequest {
public:
    using ImageRequest::ImageRequest;
    void start() override;
    // Polls the stored job `generationId` instead of creating one.
    void resume(const QString& generationId);

private:
    using ReplyHandler = void (LeonardoJob::*)(const platform::CallableResult& result);
    // Calls a callable; `handler` runs only while this job may still act.
    void call(const QString& name, const QJsonObject& request, ReplyHandler handler);
    void onCreateReply(const platform::CallableResult& result);
    void poll();
    void onStatusReply(const platform::CallableResult& result);
    void deleteJob();
    void onDeleteReply(const platform::CallableResult& result);

    QString generationId_;
    // Set once the job completed: the next poll only ends the busy state.
    bool lastPoll_ = false;
};
