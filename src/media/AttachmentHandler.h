// Hands what the user picks to closures: a picture from the photo picker to
// `imagePickedBlock`, a video from it (compressed first) to
// `videoPickedBlock`, a file from the document picker to `filePickedBlock`.
// Pickers are presented on `currentVC` and closed there again.
//
// A picked video is compressed on a global queue: it is re-encoded as H.264
// in a QuickTime movie no larger than 1280 by 720 (the aspect ratio kept,
// never enlarged), written to the temporary folder as a new UUID plus ".MOV";
// `videoPickedBlock` then gets that file on the main queue. A video that
// cannot be read or written delivers nothing. The sound is not carried over.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace platform::ui {
struct PhotoPickerConfiguration;
}

class AttachmentHandler : public QObject {
    Q_OBJECT
public:
    explicit AttachmentHandler(QObject* parent = nullptr);

    QPointer<QWidget> currentVC;
    std::function<void(const QImage& image)> imagePickedBlock;
    std::function<void(const QString& file)> videoPickedBlock;
    std::function<void(const QString& file)> filePickedBlock;

    // What the photo picker hands back for one pick.
    struct PickedMedia {
        QImage originalImage;
        QString mediaURL;  // a video file
    };

    // Presents the photo picker on `currentVC`.
    void presentPhotoPicker(const platform::ui::PhotoPickerConfiguration& configuration);
    // Presents the document picker for the types on `currentVC`.
    void presentDocumentPicker(const QStringList& typeIdentifiers);

    // The pickers' answers.
    void imagePickerFinished(const PickedMedia& info);
    void documentPicked(const QString& file);
    void pickerCancelled();

    // The largest frame a compressed video gets.
    static constexpr int compressedWidth = 1280;
    static constexpr int compressedHeight = 720;
    // The size a video of `size` is compressed to: fitted inside 1280 by 720
    // (never enlarged), each side even.
    static QSize compressedSize(QSize size);
    // Re-encodes the video at `source` to `destination`; false with `error`
    // set when it cannot be read or written. Any thread.
    static bool compressVideo(const QString& source, const QString& destination, QString* error = nullptr);

private:
    void dismissPresented();
};
