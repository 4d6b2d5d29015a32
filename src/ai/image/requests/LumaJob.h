// A Luma image job: a create callable, a state poll every 2.0 seconds until
// "completed" or "failed" (compared letter for letter), then the shared
// download and hand-over. The job stays on the service. Its id, prompt and
// last state are stored so a later screen resumes it.
#pragma once

#include "ai/image/requests/ImageRequest.h"

class QJsonObject;

namespace platform {
struct CallableResult;
}

class LumaJob final : public ImageRequest {
public:
    static constexpr const char* model = "photon-1";

    using ImageRequest::ImageRequest;
    void start() override;
    // Polls the stored job `generationId` instead of creating one.
    void resume(const QString& generationId);

private:
    using ReplyHandler = void (LumaJob::*)(const platform::CallableResult& result);
    // Calls a callable; `handler` runs only while this job may still act.
    void call(const QString& name, const QJsonObject& request, ReplyHandler handler);
    void onCreateReply(const platform::CallableResult& result);
    void poll();
    void onStateReply(const platform::CallableResult& result);

    QString generationId_;
    // Set once the job completed: the next poll only ends the busy state.
    bool lastPoll_ = false;
};
