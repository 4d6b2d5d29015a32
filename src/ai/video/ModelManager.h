// The AI video job model. This first form only answers the tab bar's request
// to resume a stored job; the job machinery fills it in.
#pragma once

class ModelManager {
public:
    static ModelManager& shared();
    static void resetShared();

    // Resumes polling of an unfinished stored job (none is stored yet).
    void resumeVideoJob();
    int resumeRequests() const { return resumeRequests_; }

private:
    int resumeRequests_ = 0;
};
