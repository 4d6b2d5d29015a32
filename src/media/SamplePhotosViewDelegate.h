// What the sample-photos screen tells its owner: the demonstration photo the
// user picked and its prepared depth map.
#pragma once

class QImage;

class SamplePhotosViewDelegate {
public:
    virtual ~SamplePhotosViewDelegate() = default;
    // Either image is null when its resource is missing.
    virtual void samplePhoto(const QImage& photo, const QImage& depthMap) = 0;
};
