// How the video jobs (in ai/, below the application) make a project from a finished
// video: the application installs a creator that writes the project package
// through its coordinator. Without one installed nothing is created.
#pragma once

#include <QImage>
#include <QString>

#include <memory>

class VideoProjectCreator {
public:
    virtual ~VideoProjectCreator() = default;

    // A new project (not made the editor's current one) whose photo is
    // `image`, carrying `prompt` and `model`, and naming the video file
    // `videoFileName` in Documents (may be empty).
    virtual void createProjectVideo(const QImage& image, const QString& prompt, const QString& model,
                                    const QString& videoFileName) = 0;

    // The creator in force, or none.
    static VideoProjectCreator* installed();
    static void install(std::shared_ptr<VideoProjectCreator> creator);
};
