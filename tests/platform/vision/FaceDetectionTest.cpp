// Face detection on a real photograph and the face records.
#include "platform/vision/CascadeFaceDetector.h"
#include "platform/vision/PDLFaceDetector2.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Runs the cascade detector on one real photograph and on pictures without a face, then looks at a
// freshly made face record. The photograph comes from an installed package, so its test is skipped
// when the file is absent, while absent cascade data fails it. The record test uses no services
// and pins down that asking for the landmark request is what creates the requests.
const char* const samplePhoto = "/usr/share/doc/opencv-doc/examples/data/messi5.jpg";

class FaceDetectionTest : public testing_support::ServicesTest {};

TEST_F(FaceDetectionTest, FindsTheFaceOnARealPhotograph)
{
    if (!QFile::exists(QString::fromLatin1(samplePhoto)))
        GTEST_SKIP() << samplePhoto << " is missing: install Debian's opencv-doc package";
    CascadeFaceDetector detector;
    ASSERT_TRUE(detector.isLoaded()) << "face cascades missing: install Debian's opencv-data package";
    const QImage image(QString::fromLatin1(samplePhoto));
    ASSERT_FALSE(image.isNull());
    const QList<DetectedFace> faces = detector.detect(image);
    ASSERT_FALSE(faces.isEmpty());
    // The player's head sits in the upper middle of the picture.
    const QRect face = faces.first().box;
    EXPECT_GT(face.width(), 20);
    EXPECT_TRUE(QRect(150, 0, 240, 160).contains(face.center())) << face.x() << "," << face.y();
    // Eyes are optional: with none found the loop does not run, but an eye that is reported must
    // be centred inside its face box.
    for (const QRect& eye : faces.first().eyes)
        EXPECT_TRUE(face.contains(eye.center()));
}

TEST_F(FaceDetectionTest, PlainPictureHasNoFace)
{
    CascadeFaceDetector detector;
    QImage flat(200, 200, QImage::Format_RGB32);
    flat.fill(Qt::gray);
    EXPECT_TRUE(detector.detect(flat).isEmpty());
    EXPECT_TRUE(detector.detect(QImage()).isEmpty());
}

class CountingDelegate final : public PDLFaceDetector2Delegate {
public:
    void faceDetectionFinished() override { ++calls; }
    int calls = 0;
};

TEST(FaceRecords, NewDetectorHoldsNothingAndNeverCallsItsDelegate)
{
    PDLFaceDetector2 detector;
    CountingDelegate delegate;
    detector.delegate = &delegate;
    EXPECT_FALSE(detector.faceDetected);
    EXPECT_FALSE(detector.eyesMask);
    EXPECT_FALSE(detector.imageSize);
    EXPECT_TRUE(detector.faceBox.isNull());
    EXPECT_EQ(detector.leftEyePosition, QPointF());
    EXPECT_EQ(detector.mouthMax, QPointF());
    EXPECT_EQ(detector.imageWidth, 0);
    // These three checks depend on their order: the flag is still false here, and the accessor on
    // the next line creates the requests as a side effect.
    EXPECT_FALSE(detector.requestsCreated());
    EXPECT_EQ(detector.faceLandmarkRequest().kind, FaceRequest::faceLandmarks);
    EXPECT_TRUE(detector.requestsCreated());
    EXPECT_EQ(delegate.calls, 0);
}

} // namespace
