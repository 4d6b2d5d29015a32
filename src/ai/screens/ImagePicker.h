// The photo picker of the video queue screen, with two tabs along the bottom
// as the other pickers have: Photos, the photo library's pictures, up to ten
// chosen at once, and Files, up to ten picture files. When the user finishes
// in either, the picker closes at once; every chosen item that can be loaded
// as a picture is then loaded on a global queue, and `completion` gets, on
// the main queue, the pictures in the order their loads finished (an item
// that fails to load adds nothing; a cancel, or a pick with nothing
// loadable, gives an empty list).
//
// `Coordinator` is the library grid's delegate: it receives the choice and
// gathers the loads. The loads finish on background threads, so the list
// they fill is guarded by a lock.
#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace platform::ui {
class PhotoLibraryGrid;
class PhotoPickerResult;
} // namespace platform::ui

class QFileDialog;
class QTabWidget;

class ImagePicker : public QWidget {
    Q_OBJECT
public:
    using Completion = std::function<void(const QList<QImage>& images)>;

    static constexpr int selectionLimit = 10;

    explicit ImagePicker(Completion completion = {}, QWidget* parent = nullptr);
    ~ImagePicker() override;

    Completion completion;

    class Coordinator : public QObject {
    public:
        explicit Coordinator(ImagePicker* parent);
        ImagePicker* parent;

        // The user finished: closes the picker and gathers the pictures.
        void didFinishPicking(const QList<platform::ui::PhotoPickerResult>& results);
        // The same for files chosen in the Files tab (at most the limit count).
        void didPickFiles(const QStringList& paths);

    private:
        // Closes the picker and hands the completion what `loads` give.
        void gather(QList<std::function<QImage()>> loads);
    };

    Coordinator* coordinator() const { return coordinator_; }
    platform::ui::PhotoLibraryGrid* library() const { return library_; }
    QTabWidget* tabs() const { return tabs_; }
    QFileDialog* filesDialog() const { return files_; }

    // Whether the item offers a picture type to load.
    static bool canLoadImage(const platform::ui::PhotoPickerResult& result);

private:
    Coordinator* coordinator_ = nullptr;
    platform::ui::PhotoLibraryGrid* library_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QFileDialog* files_ = nullptr;
};
