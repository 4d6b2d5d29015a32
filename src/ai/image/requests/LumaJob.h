// A Luma image job: a create callable, a state poll every 2.0 seconds until
// "completed" or "failed" (compared letter for letter), then the shared
// download and hand-over. The job stays on the service. Its id, prompt and
// last state are stored so a later screen resumes it.
#pragma once

#include "ai/image/requests/PolledImageJob.h"

namespace platform {
struct CallableResult;
}

class LumaJob final : public PolledImageJob {
public:
    static constexpr const char* model = "photon-1";

    using PolledImageJob::PolledImageJob;
    void start() override;

private:
    void onCreateReply(const platform::CallableResult& result);
    void poll() override;
    void onStateReply(const platform::CallableResult& result);
};
