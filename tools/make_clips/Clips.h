// The named clips the program loads as resources: each is a size, a frame
// rate, a length and a painter that draws frame `index`.
#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

namespace clips {

struct Clip {
    QString name; // resource file name, with ".mp4"
    int width = 0;
    int height = 0;
    int framesPerSecond = 25;
    int frameCount = 0;
    int keyFrameInterval = 25;
    std::function<QImage(int index)> paint;
};

QList<Clip> allClips();

// Writes `clip` to `path`; an error text on failure, empty on success.
QString writeClip(const Clip& clip, const QString& path);

} // namespace clips
