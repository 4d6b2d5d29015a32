// The notes screen: the prompt notes in a searchable list with a "Pinned"
// section above the "PROMPT IDEAS" section, new note, open in the note editor,
// delete, pin and unpin (a row's context menu stands in for the swipes), the
// prompt-history and thesaurus screens, and the export of all notes and the
// prompt history as a text file. The search matches copies of the texts off
// the main thread; the shown list, the flag and the section count are only
// changed on the main thread, together.
#pragma once

#include "ai/image/ThesaurusDelegate.h"
#include "storage/Note.h"
#include "storage/NotesDelegate.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class Notes;
class NOTES_CELL;
class PDLAlertController;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class SerialQueue;
}

class HomeVC : public QWidget, public NotesDelegate, public ThesaurusDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 74;

    explicit HomeVC(QWidget* parent = nullptr);
    ~HomeVC() override;

    QTreeWidget* tableView = nullptr;
    QWidget* homeToolbar = nullptr;
    QLineEdit* homeSearchBar = nullptr;
    QPushButton* newButton = nullptr;
    QLabel* statusLabel = nullptr;
    QPushButton* historyButton = nullptr;
    QPushButton* thesaurusButton = nullptr;
    QPushButton* contextMenuButton = nullptr;
    QPushButton* closeButton = nullptr;

    std::shared_ptr<Notes> notes;
    NoteList filteredNotes;
    bool isFiltering = false;
    bool didSetupSections = false;
    int tableSectionsAmount = 1;
    std::optional<NoteIndexPath> editIndexPath;
    std::optional<NoteIndexPath> insertIndexPath;

    // Table data.
    int numberOfSections() const { return tableSectionsAmount; }
    int numberOfRows(int section) const;
    QString titleForHeader(int section) const;
    int flatIndex(const NoteIndexPath& indexPath) const;
    // The row's cell, or nullptr.
    NOTES_CELL* cellAt(const NoteIndexPath& indexPath) const;
    void reloadData();

    void setupSections();
    void updateStatusLabel();
    void viewDidAppear();

    void onNewNote();
    void onHistory();
    void onThesaurus();
    void onContextMenu();
    void onClose();
    void onEscapeWithSender();
    void openNote(const NoteIndexPath& indexPath);
    void searchTextChanged(const QString& text);

    // The row actions: "Delete" always, pin or unpin only while no search is
    // active (nullptr then). The actions belong to `parent`.
    QAction* makeDeleteAction(const NoteIndexPath& indexPath, QObject* parent);
    QAction* makePinAction(const NoteIndexPath& indexPath, QObject* parent);
    void deleteNoteAtRow(const NoteIndexPath& indexPath);
    void togglePinAtRow(const NoteIndexPath& indexPath);

    // Writes the export file into the Documents folder and offers it through
    // the file picker. Returns the written file, or nothing when it could not
    // be written (the user is told).
    std::optional<QString> exportPrompts();
    // The text of the export: every note's title, body and a blank line, then
    // the heading and the prompt history as it stands.
    static QString exportText(const NoteList& notes, const QString& promptHistory);

    void noteEdited(const NoteIndexPath& indexPath, const QString& title, const QString& body) override;
    void noteCreated(const std::shared_ptr<Note>& note) override;
    void wordSelected(const QString& word) override;
    void showCopiedAlert(const QString& word);

    // The alerts while they are shown (tests).
    QPointer<PDLAlertController> copiedAlert;
    QPointer<PDLAlertController> optionsAlert;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void presentSheet(QWidget* screen);
    void showRowMenu(const QPoint& position);
    std::optional<NoteIndexPath> indexPathOf(QTreeWidgetItem* item) const;
    void installSearchResult(const QString& text, const QList<QUuid>& matches);

    std::unique_ptr<platform::SerialQueue> searchQueue_;
};
