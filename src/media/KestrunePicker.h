// The program's picture picker: a tab bar with a Photos tab (the photo
// picker over the library's pictures, one at a time) and a Files tab (the
// picture-file picker embedded). A picture chosen in either tab goes to the
// `photoDelegate` as `importPhoto`, with the debug line "import photo".
//
// Choosing in either tab (or cancelling there, also by Escape) closes the
// picker first. A Photos pick is then loaded on a global queue and handed
// back to the main queue, where it is delivered only when the delegate still
// exists: a delegate that is a QObject (every screen is) is watched from the
// moment of the choice, so a screen closed while the picture loads gets
// nothing. A file chosen in the Files tab is delivered on the main thread.
// The tabs are built anew each time the picker comes on screen. An opener
// asks `isOpenFor` first, so a second press opens no second picker.
#pragma once

#include <QImage>
#include <QList>
#include <QUrl>
#include <QWidget>

class QTabWidget;

namespace platform::ui {
class ImagePickerViewController;
class PhotoLibraryGrid;
class PhotoPickerResult;
} // namespace platform::ui

// What the tab-bar pickers deliver to. Each operation does nothing unless
// overridden.
class KestrunePickerDelegate {
public:
    virtual ~KestrunePickerDelegate() = default;
    // One picked picture, on the main thread.
    virtual void importPhoto(const QImage& image) { Q_UNUSED(image); }
    // One picked video file, on the main thread.
    virtual void importVideo(const QUrl& url) { Q_UNUSED(url); }
};

class KestrunePicker : public QWidget {
    Q_OBJECT
public:
    explicit KestrunePicker(QWidget* parent = nullptr);
    ~KestrunePicker() override;

    // Whether a picker delivering to `delegate` is presented now.
    static bool isOpenFor(const KestrunePickerDelegate* delegate);

    // Kept for the screens that set it; the tabs are Photos and Files either way.
    bool showCamera = false;
    // Not owned; the creator keeps it alive while the picker is shown.
    KestrunePickerDelegate* photoDelegate = nullptr;

    QTabWidget* tabs() const { return tabs_; }
    // The current tabs (null before the picker first came on screen).
    platform::ui::PhotoLibraryGrid* photosTab() const { return photos_; }
    platform::ui::ImagePickerViewController* filesTab() const { return files_; }

    // The picture types the Files tab offers.
    static QStringList imageTypes();
    // Dresses `picker` as the pickers look (a dark page) and gives it its
    // tab widget, tabs along the bottom in the dark bar.
    static QTabWidget* buildDarkTabs(QWidget* picker);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildTabs();
    void closePicker();
    void photosFinished(const QList<platform::ui::PhotoPickerResult>& results);

    QTabWidget* tabs_ = nullptr;
    platform::ui::PhotoLibraryGrid* photos_ = nullptr;
    platform::ui::ImagePickerViewController* files_ = nullptr;
};
