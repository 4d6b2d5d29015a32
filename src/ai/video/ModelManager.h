// The AI video job model: the one shared, observable model of the current
// video job. This form holds what the screens read (whether a job runs,
// whether the last one finished, the picture it started from) and answers
// the tab bar's request to resume a stored job; the job machinery fills in
// the rest.
#pragma once

#include <QImage>
#include <QObject>

#include <optional>

class ModelManager : public QObject {
    Q_OBJECT
public:
    static ModelManager& shared();
    static void resetShared();

    // A job is running (the busy state of the screens).
    bool isLoading() const { return isLoading_; }
    // The last job ended with a video.
    bool isComplete() const { return isComplete_; }
    // The picture the job started from, shown while it runs; none when the
    // job has none.
    const std::optional<QImage>& thumbnail() const { return thumbnail_; }

    void setIsLoading(bool value);
    void setIsComplete(bool value);
    void setThumbnail(std::optional<QImage> value);

    // Resumes polling of an unfinished stored job (none is stored yet).
    void resumeVideoJob();
    int resumeRequests() const { return resumeRequests_; }

signals:
    // One of the published fields changed; it holds its new value.
    void changed();

private:
    bool isLoading_ = false;
    bool isComplete_ = false;
    std::optional<QImage> thumbnail_;
    int resumeRequests_ = 0;
};
