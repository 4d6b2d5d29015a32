// The picture-file picker that pickers embed as a tab: Qt's own (non-native)
// file dialog laid into the widget, offering picture files. A picked file
// counts only when it is a readable regular file; it is decoded within an
// allocation cap, then written to PNG and decoded again, and `onPickImage`
// gets that second picture. Anything that fails on the way delivers nothing.
// Cancel runs `onDismiss`. After either the dialog is ready again: the widget
// closes nothing of its own. Main thread only.
#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>

class QFileDialog;

namespace platform::ui {

class ImagePickerViewController : public QWidget {
    Q_OBJECT
public:
    ImagePickerViewController(std::function<void(const QImage& image)> onPickImage, std::function<void()> onDismiss,
                              QWidget* parent = nullptr);

    // The picture types offered.
    static QStringList documentTypes();
    bool allowsMultipleSelection() const { return false; }

    QFileDialog* fileDialog() const { return dialog_; }

    // What the dialog reports: picked files (only the first counts) and a cancel.
    void documentsPicked(const QStringList& paths);
    void wasCancelled();

    // The image that a pick of `path` delivers, or null: a readable regular
    // file, decoded within the cap, round-tripped through PNG.
    static QImage loadPickedImage(const QString& path);

private:
    QFileDialog* dialog_ = nullptr;
    std::function<void(const QImage&)> onPickImage_;
    std::function<void()> onDismiss_;
};

} // namespace platform::ui
