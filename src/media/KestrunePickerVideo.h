// The video picker: a tab bar with one Library tab, the photo picker over
// the library's videos. A chosen movie is copied into the temporary folder,
// as its suggested name plus ".mp4" for an MPEG-4 movie or ".mov" for any
// other movie type ("video" when it suggests no name), replacing a file of
// that name on a global queue; then, back on the main queue, the copy's URL
// goes to the `photoDelegate` as `importVideo` with the debug line "import
// video url", unless the delegate (a QObject) has gone meanwhile. An
// item that is no movie, or whose copy fails, delivers nothing. Choosing (or
// cancelling) closes the picker first.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class KestrunePickerDelegate;
class QTabWidget;

namespace platform::ui {
class PhotoLibraryGrid;
class PhotoPickerResult;
} // namespace platform::ui

class KestrunePickerVideo : public QWidget {
    Q_OBJECT
public:
    explicit KestrunePickerVideo(QWidget* parent = nullptr);

    bool showCamera = false;
    // Not owned; the creator keeps it alive while the picker is shown.
    KestrunePickerDelegate* photoDelegate = nullptr;

    QTabWidget* tabs() const { return tabs_; }
    // The Library tab (null before the picker first came on screen).
    platform::ui::PhotoLibraryGrid* libraryTab() const { return library_; }

    // The name a picked item is copied under, or none when it is no movie.
    static std::optional<QString> destinationName(const platform::ui::PhotoPickerResult& item);
    // Copies a picked movie into `folder` under its destination name,
    // replacing what was there; the copy's path, or none (and no file of that
    // name left behind) when the item is no movie or the copy fails. Any thread.
    static std::optional<QString> copyIntoFolder(const platform::ui::PhotoPickerResult& item, const QString& folder);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void libraryFinished(const QList<platform::ui::PhotoPickerResult>& results);

    QTabWidget* tabs_ = nullptr;
    platform::ui::PhotoLibraryGrid* library_ = nullptr;
};
