// See CascadeFaceDetector.h.
#include "platform/vision/CascadeFaceDetector.h"

#include "platform/Services.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QImage>
#include <QMutex>
#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

// The mutex covers both classifiers, since a detection changes a classifier's internal state and
// one instance cannot serve two threads at once.
struct CascadeFaceDetector::Impl {
    QMutex mutex;
    cv::CascadeClassifier faces;
    cv::CascadeClassifier eyes;
};

CascadeFaceDetector::CascadeFaceDetector() : impl_(std::make_unique<Impl>())
{
    QString folder = platform::Services::current().settings().value(QStringLiteral("cascade_folder"));
    if (folder.isEmpty())
        folder = defaultCascadeFolder();
    const QDir dir(folder);
    // The faces come first, so an exception there also skips loading the eyes.
    try {
        impl_->faces.load(dir.filePath(QStringLiteral("haarcascade_frontalface_default.xml")).toStdString());
        impl_->eyes.load(dir.filePath(QStringLiteral("haarcascade_eye.xml")).toStdString());
    } catch (const cv::Exception&) {
        // An unreadable cascade leaves the detector unloaded; it then finds nothing.
    }
}

CascadeFaceDetector::~CascadeFaceDetector() = default;

QString CascadeFaceDetector::defaultCascadeFolder()
{
    return QStringLiteral("/usr/share/opencv4/haarcascades");
}

// Only the face cascade is required; without the eye cascade, faces are still returned, with empty
// eye lists.
bool CascadeFaceDetector::isLoaded() const { return !impl_->faces.empty(); }

QList<DetectedFace> CascadeFaceDetector::detect(const QImage& image) const
{
    QList<DetectedFace> out;
    if (image.isNull() || !isLoaded())
        return out;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The matrix borrows the pixels of `grey`, which must outlive it. The row length is passed
    // because QImage pads its rows to four bytes.
    cv::Mat mat(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.constBits()),
                size_t(grey.bytesPerLine()));
    cv::Mat equalised;
    cv::equalizeHist(mat, equalised);
    // Faces smaller than a twelfth of the shorter side are ignored, with a floor of 24 pixels:
    // 1200×900 gives 75, while 200×200 gives 16 and so 24.
    const int minSide = std::max(24, std::min(grey.width(), grey.height()) / 12);
    // Held to the end of the eye searches; the conversion above works on local data and needs no
    // lock.
    QMutexLocker lock(&impl_->mutex);
    std::vector<cv::Rect> faces;
    impl_->faces.detectMultiScale(equalised, faces, 1.1, 5, 0, cv::Size(minSide, minSide));
    // Callers may take the first entry as the main face, as the GrabCut model does for its seed.
    std::sort(faces.begin(), faces.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.area() > b.area(); });
    for (const cv::Rect& f : faces) {
        DetectedFace face;
        face.box = QRect(f.x, f.y, f.width, f.height);
        if (!impl_->eyes.empty()) {
            std::vector<cv::Rect> eyes;
            // Eyes sit in the upper part of the face.
            const cv::Rect upper(f.x, f.y, f.width, f.height * 6 / 10);
            // The smallest eye sought is an eighth of the face width, 12 pixels for a face 100
            // wide.
            impl_->eyes.detectMultiScale(equalised(upper), eyes, 1.1, 3, 0, cv::Size(f.width / 8, f.width / 8));
            // Eye positions are relative to the searched strip, so its corner is added to bring
            // them into image coordinates.
            for (const cv::Rect& e : eyes)
                face.eyes.append(QRect(upper.x + e.x, upper.y + e.y, e.width, e.height));
        }
        out.append(face);
    }
    return out;
}
