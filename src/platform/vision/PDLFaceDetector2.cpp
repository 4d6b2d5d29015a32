// See PDLFaceDetector2.h.
#include "platform/vision/PDLFaceDetector2.h"

// Builds each of the two request records on its first read and returns the same object on later
// reads, so repeated calls allocate nothing more.
const FaceRequest& PDLFaceDetector2::faceDetectionRequest()
{
    if (!faceDetectionRequest_)
        faceDetectionRequest_ = std::make_unique<FaceRequest>(FaceRequest{FaceRequest::faceRectangles});
    return *faceDetectionRequest_;
}

const FaceRequest& PDLFaceDetector2::faceLandmarkRequest()
{
    if (!faceLandmarkRequest_)
        faceLandmarkRequest_ = std::make_unique<FaceRequest>(FaceRequest{FaceRequest::faceLandmarks});
    return *faceLandmarkRequest_;
}
