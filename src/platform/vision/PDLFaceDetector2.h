// Records of a face analysis: the geometry of one detected face, an eyes
// mask and the requests that would produce them. Nothing runs the requests
// or writes the fields; they keep their initial values and the delegate is
// never called.
#pragma once
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <memory>
#include <optional>

class PDLFaceDetector2Delegate {
public:
    virtual ~PDLFaceDetector2Delegate() = default;
    virtual void faceDetectionFinished() = 0;
};

// A face request as declared; it is never performed.
struct FaceRequest {
    enum Kind { faceRectangles, faceLandmarks };
    Kind kind = faceRectangles;
};

class PDLFaceDetector2 {
public:
    bool faceDetected = false;
    void* pathLayer = nullptr;   // never set
    std::optional<QImage> eyesMask;
    double imageWidth = 0;
    double imageHeight = 0;
    std::optional<QSizeF> imageSize;
    QRectF faceBox;
    QPointF leftEyePosition, leftEyeMin, leftEyeMax;
    QPointF rightEyePosition, rightEyeMin, rightEyeMax;
    QPointF mouthCenterPosition, mouthMin, mouthMax;
    // Not owned: the image object that creates this detector registers itself.
    PDLFaceDetector2Delegate* delegate = nullptr;

    // Created on first read.
    const FaceRequest& faceDetectionRequest();
    const FaceRequest& faceLandmarkRequest();
    bool requestsCreated() const { return faceDetectionRequest_ || faceLandmarkRequest_; }

private:
    std::unique_ptr<FaceRequest> faceDetectionRequest_;
    std::unique_ptr<FaceRequest> faceLandmarkRequest_;
};

// The older, smaller form; never created by the program.
class PDLFaceDetector {
public:
    void* pathLayer = nullptr;
    const FaceRequest faceDetection{FaceRequest::faceRectangles};
    const FaceRequest faceLandmarks{FaceRequest::faceLandmarks};
    std::optional<QSizeF> imageSize;
    QRectF faceBox;
    QPointF leftEyePosition, rightEyePosition, mouthCenterPosition;
};
