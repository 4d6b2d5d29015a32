// The note editor: a title field and a text view for one prompt note, with
// save, cancel and thesaurus actions. It never writes the store itself: the
// edited title and body go back to the notes screen through `NotesDelegate`.
#pragma once

#include "ai/image/ThesaurusDelegate.h"
#include "storage/NotesDelegate.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class Note;
class Notes;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class PDLAlertController;

enum class NoteSceneType { isCreatingNewNote = 0, isEditingNote = 1 };

const char* noteSceneTypeName(NoteSceneType type);

class NewNoteVC : public QWidget, public ThesaurusDelegate {
    Q_OBJECT
public:
    explicit NewNoteVC(QWidget* parent = nullptr);
    ~NewNoteVC() override;

    QPlainTextEdit* textView = nullptr;
    QLineEdit* noteTitleLabel = nullptr;
    QScrollArea* scrollView = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPointer<QPushButton> thesaurusButton;

    NotesDelegate* notesDelegate = nullptr;
    NoteSceneType noteSceneType = NoteSceneType::isCreatingNewNote;
    NoteIndexPath noteIndexPath;
    QString fontName = QStringLiteral("Avenir-Light");
    double fontSize = 16;
    double textInset = 6;

    // The store shared with the notes screen; setting it is logged.
    void setNotes(std::shared_ptr<Notes> notes);
    const std::shared_ptr<Notes>& notes() const { return notes_; }
    // The note being edited; the fields show it.
    void setNote(std::shared_ptr<Note> note);
    const std::shared_ptr<Note>& note() const { return note_; }

    void onSave();
    void onCancel();
    void onThesaurus();
    // Ends editing, then reports the texts; the editor stays open.
    void dismissKeyboardTouchOutside();
    void saveFromTapOutside();
    // The done action of the editor's navigation: reports an edit, or a new
    // note when creating.
    void saveNote();
    bool textFieldShouldReturn(QLineEdit* textField);

    void wordSelected(const QString& word) override;
    void showCopiedAlert(const QString& word);
    // The copied-word alert while it is shown (tests).
    QPointer<PDLAlertController> copiedAlert;

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNote();
    // The trimmed title and body, with the given stand-in for an empty title.
    std::pair<QString, QString> editedTexts(const QString& emptyTitle) const;

    std::shared_ptr<Notes> notes_;
    std::shared_ptr<Note> note_;
    bool appeared_ = false;
};
