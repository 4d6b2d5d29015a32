// Face and eye detection with OpenCV's Haar cascades (Debian's opencv-data
// files, or a folder named by the "cascade_folder" setting). Used to seed the
// classical person segmentation. Thread-safe: detections are serialised.
#pragma once
#include <QList>
#include <QRect>
#include <QString>
#include <memory>

class QImage;

struct DetectedFace {
    QRect box;          // in pixels of the image searched
    QList<QRect> eyes;  // in the same coordinates, inside `box`
};

class CascadeFaceDetector {
public:
    CascadeFaceDetector();
    ~CascadeFaceDetector();
    CascadeFaceDetector(const CascadeFaceDetector&) = delete;
    CascadeFaceDetector& operator=(const CascadeFaceDetector&) = delete;

    // The folder searched when the setting is not given.
    static QString defaultCascadeFolder();
    // True once the face cascade has been loaded.
    bool isLoaded() const;
    // Faces found, largest first; an empty list when none or not loaded.
    QList<DetectedFace> detect(const QImage& image) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
