// File pickers behind an interface: open a file of given types, or export a
// file (or a folder package) to a place the user chooses. Production shows
// Qt's file dialog over a window; tests install a `ScriptedFilePicker`.
// Completions run on the main thread, once per request: the chosen path, or
// nothing when the user cancels; an export also tells a failed copy apart
// from a cancel.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace platform::ui {

using PickCompletion = std::function<void(std::optional<QString> path)>;

// How an export ended: copied to `path`, cancelled by the user, or the user
// chose `path` and the copy there failed (`error` says why).
struct SaveResult {
    enum class Outcome { saved, cancelled, failed };
    Outcome outcome = Outcome::cancelled;
    QString path;
    QString error;

    static SaveResult saved(const QString& path) { return {Outcome::saved, path, {}}; }
    static SaveResult cancelled() { return {}; }
    static SaveResult failed(const QString& path, const QString& error) { return {Outcome::failed, path, error}; }
    bool operator==(const SaveResult&) const = default;
};
using SaveCompletion = std::function<void(const SaveResult& result)>;

class FilePicker {
public:
    virtual ~FilePicker() = default;

    // Lets the user choose one existing file (or package folder) of the given
    // type identifiers or bare extensions (see TypeIdentifiers.h); an empty
    // list accepts any file. `over` is the window to show over (may be null).
    virtual void pickToOpen(const QStringList& typeIdentifiers, PickCompletion completion,
                            QWidget* over = nullptr) = 0;

    // Export: lets the user choose a destination, suggesting the source's own
    // file name, then copies the file or package at `sourcePath` there
    // (replacing what was there). The completion gets the destination, a
    // cancel, or a failure naming the destination that could not be written.
    virtual void pickToSave(const QString& sourcePath, SaveCompletion completion,
                            QWidget* over = nullptr) = 0;

    // The picker in force: the override when set, else the file-dialog picker.
    static FilePicker& current();
    // Installs an override; nullptr returns to the file-dialog picker.
    static void setOverride(std::shared_ptr<FilePicker> picker);
};

// Qt's (non-native) file dialog, window-modal and non-blocking. Choosing a
// folder whose extension is a package type of the request picks the folder.
class FileDialogPicker : public FilePicker {
public:
    void pickToOpen(const QStringList& typeIdentifiers, PickCompletion completion,
                    QWidget* over = nullptr) override;
    void pickToSave(const QString& sourcePath, SaveCompletion completion,
                    QWidget* over = nullptr) override;
};

// Where a file dialog opens: the folder of the last file picked or exported
// in this run while it still exists, else the user's pictures folder, else
// the home folder (never the folder the program was started from).
QString pickerStartFolder();
// Remembers the folder holding `path` as where the next dialog opens.
void rememberPickedPath(const QString& path);

// Qt's (non-native) file dialog laid into `parent` as a page, a picker's
// Files tab: open mode for the given types, opening where the last pick was,
// one file or (`several`) any number. Accepting or rejecting hides a dialog;
// this one shows itself again at once, since as a tab it must stay.
QFileDialog* embeddedOpenDialog(QWidget* parent, const QStringList& typeIdentifiers, bool several = false);

// Says that a save failed, in one alert over the window of `over`: where the
// copy was to go and what to check. Other outcomes show nothing.
void alertIfSaveFailed(const SaveResult& result, QWidget* over);

// Copies a file, or a folder with everything inside it, to `destination`,
// replacing what was there. False when the source is missing or a copy fails
// (a partly written destination is removed).
bool copyFileOrPackage(const QString& source, const QString& destination);

} // namespace platform::ui
