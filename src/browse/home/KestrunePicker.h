// The program's picture picker: a tab bar with a Photos tab (the photo
// library's pictures, newest first) and a Files tab (a picture file chosen
// with the file picker). A picture chosen in either tab goes to the
// `photoDelegate` as `importPhoto`, with the debug line "import photo".
//
// Choosing in the Photos tab (or cancelling there) closes the picker first;
// the picture is then decoded on a global queue and delivered from there.
// A file chosen in the Files tab is delivered on the main thread and leaves
// the picker open; a cancel there delivers nothing. Delegates dispatch to the
// main queue before they touch a screen.
#pragma once

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QTabWidget;
class QPushButton;

namespace platform::ui {
class PhotoLibraryGrid;
}

// The picker's client. Each operation does nothing unless overridden.
class KestrunePickerDelegate {
public:
    virtual ~KestrunePickerDelegate() = default;
    // One picked picture; possibly called on a background thread.
    virtual void importPhoto(const QImage& image) { Q_UNUSED(image); }
    // One picked video file; called on a global queue.
    virtual void importVideo(const QUrl& url) { Q_UNUSED(url); }
};

class KestrunePicker : public QWidget {
    Q_OBJECT
public:
    explicit KestrunePicker(QWidget* parent = nullptr);

    // Kept for the screens that set it; the tabs are Photos and Files either way.
    bool showCamera = false;
    // Not owned; the creator keeps it alive while the picker is shown.
    KestrunePickerDelegate* photoDelegate = nullptr;

    QTabWidget* tabs() const { return tabs_; }
    platform::ui::PhotoLibraryGrid* photosTab() const { return photos_; }
    QPushButton* chooseFileButton() const { return chooseFile_; }

    // Files tab: asks the file picker for a picture file.
    void chooseFile();

    // The picture types the Files tab offers.
    static QStringList imageTypes();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void deliver(const QImage& image);
    void photosFinished(std::optional<QString> path);

    QTabWidget* tabs_ = nullptr;
    platform::ui::PhotoLibraryGrid* photos_ = nullptr;
    QPushButton* chooseFile_ = nullptr;
};
