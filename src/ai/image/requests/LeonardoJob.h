// A Leonardo image job: a create callable, a status poll every 2.0 seconds
// until "COMPLETE" or "FAILED", the shared download and hand-over, and the
// deletion of the job that completed. The job's id, prompt and last status
// are stored so a later screen resumes it.
#pragma once

#include "ai/image/requests/PolledImageJob.h"

namespace platform {
struct CallableResult;
}

class LeonardoJob final : public PolledImageJob {
public:
    using PolledImageJob::PolledImageJob;
    void start() override;

private:
    void onCreateReply(const platform::CallableResult& result);
    void poll() override;
    void onStatusReply(const platform::CallableResult& result);
    void deleteJob();
    void onDeleteReply(const platform::CallableResult& result);
};
