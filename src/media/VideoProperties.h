// Settings of the animation export (and of the sky video's export frames):
// how often and in which direction the frames play, the frame rate, how many
// frames are sampled from one play-through of the sky video, how many frames
// each loop join blends, and the output (0 video file, 1 Live Photo, 2 GIF).
#pragma once

struct VideoProperties {
    int repetitions = 1;
    int direction = 0;
    bool boomerang = false;
    int frameRate = 12;
    int frameCount = 50;
    int crossFadeLength = 12;
    int outputFormat = 0;
    friend bool operator==(const VideoProperties&, const VideoProperties&) = default;
};

// Receives the settings chosen in the export sheet.
class ExportVideoDelegate {
public:
    virtual ~ExportVideoDelegate() = default;
    virtual void exportVideo(const VideoProperties& properties) = 0;
};
