// The photo picker of the video queue screen: the photo library's pictures,
// up to ten chosen at once. When the user finishes, the picker closes at
// once; every chosen item that can be loaded as a picture is then loaded on
// a global queue, and `completion` gets, on the main queue, the pictures in
// the order their loads finished (an item that fails to load adds nothing;
// a cancel, or a pick with nothing loadable, gives an empty list).
//
// `Coordinator` is the library grid's delegate: it receives the choice and
// gathers the loads. The loads finish on background threads, so the list
// they fill is guarded by a lock.
#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QWidget>

#include <functional>

namespace platform::ui {
class PhotoLibraryGrid;
class PhotoPickerResult;
} // namespace platform::ui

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
    };

    Coordinator* coordinator() const { return coordinator_; }
    platform::ui::PhotoLibraryGrid* library() const { return library_; }

    // Whether the item offers a picture type to load.
    static bool canLoadImage(const platform::ui::PhotoPickerResult& result);

private:
    Coordinator* coordinator_ = nullptr;
    platform::ui::PhotoLibraryGrid* library_ = nullptr;
};
