#include "ai/notes/NewNoteVC.h"

#include "ai/image/KestruneThesaurus.h"
#include "ai/notes/NOTES_CELL.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PopupContentSize.h"
#include "platform/ui/Presenter.h"
#include "storage/Note.h"
#include "storage/Notes.h"
#include "widgets/feedback/alerts/PDLAlertAction.h"
#include "widgets/feedback/alerts/PDLAlertController.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {


QPushButton* barButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("color: white; padding: 6px 12px"));
    return button;
}

} // namespace

const char* noteSceneTypeName(NoteSceneType type)
{
    return type == NoteSceneType::isEditingNote ? "isEditingNote" : "isCreatingNewNote";
}

NewNoteVC::NewNoteVC(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NewNoteVC"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("NewNoteVC { background: black; }"));

    cancelButton = barButton(QStringLiteral("Cancel"), this);
    saveButton = barButton(QStringLiteral("Save"), this);
    thesaurusButton = barButton(QStringLiteral("Thesaurus"), this);

    // Made without a parent: the page's layout adopts both fields, and the scroll area takes over
    // the page.
    noteTitleLabel = new QLineEdit;
    noteTitleLabel->setFrame(false);
    noteTitleLabel->setPlaceholderText(QStringLiteral("Title"));
    // The empty 12-point left view of the title field.
    noteTitleLabel->setTextMargins(12, 0, 0, 0);
    textView = new QPlainTextEdit;
    textView->setFrameShape(QFrame::NoFrame);
    textView->document()->setDocumentMargin(textInset);

    // Read once, so changing fontName or fontSize later does not restyle the fields. The default
    // size is 16 + 2 = 18.
    const QFont font = platform::ui::fontNamed(fontName, fontSize + 2);
    for (QWidget* field : {static_cast<QWidget*>(noteTitleLabel), static_cast<QWidget*>(textView)}) {
        field->setFont(font);
        field->setStyleSheet(QStringLiteral("color: white; background: black;"));
    }

    auto* page = new QWidget;
    page->setStyleSheet(QStringLiteral("background: black;"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(noteTitleLabel);
    pageLayout->addWidget(textView, 1);
    scrollView = new QScrollArea(this);
    scrollView->setFrameShape(QFrame::NoFrame);
    // Lets the page fill the viewport, so that the stretch on the text view has room to take.
    scrollView->setWidgetResizable(true);
    scrollView->setWidget(page);

    auto* bar = new QHBoxLayout;
    bar->addWidget(cancelButton);
    bar->addStretch(1);
    bar->addWidget(thesaurusButton);
    bar->addWidget(saveButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addLayout(bar);
    layout->addWidget(scrollView, 1);

    connect(saveButton, &QPushButton::clicked, this, &NewNoteVC::onSave);
    connect(cancelButton, &QPushButton::clicked, this, &NewNoteVC::onCancel);
    connect(thesaurusButton, &QPushButton::clicked, this, &NewNoteVC::onThesaurus);
    noteTitleLabel->installEventFilter(this);

    // The scene type can only be set after construction, so this logs the default,
    // isCreatingNewNote.
    platform::debugLog(QStringLiteral("note scene type: ") + QString::fromLatin1(noteSceneTypeName(noteSceneType)));
}

NewNoteVC::~NewNoteVC()
{
    platform::debugLog(QStringLiteral("NewNoteVC deinited"));
}

void NewNoteVC::setNotes(std::shared_ptr<Notes> notes)
{
    notes_ = std::move(notes);
    platform::debugLog(QStringLiteral("notes recieved: ") + (notes_ ? notes_->description() : QStringLiteral("Notes(notes: [])")));
}

void NewNoteVC::setNote(std::shared_ptr<Note> note)
{
    note_ = std::move(note);
    showNote();
}

void NewNoteVC::showNote()
{
    if (!note_)
        return;
    // A note that was never named keeps the placeholder.
    noteTitleLabel->setText(note_->title == QLatin1String("New") ? QString() : note_->title);
    textView->setPlainText(note_->body);
}

// Only spaces and tabs are trimmed, so a title of two spaces becomes `emptyTitle`, while a body of
// one line break does not count as empty and stays as it is.
std::pair<QString, QString> NewNoteVC::editedTexts(const QString& emptyTitle) const
{
    QString title = trimmingSpacesAndTabs(noteTitleLabel->text());
    QString body = trimmingSpacesAndTabs(textView->toPlainText());
    if (title.isEmpty())
        title = emptyTitle;
    if (body.isEmpty())
        body = QStringLiteral("Prompt ideas...");
    return {title, body};
}

// An empty title goes out as "New", which showNote() turns back into an empty field with its
// placeholder. The texts are reported before the editor is dismissed.
void NewNoteVC::onSave()
{
    const auto [title, body] = editedTexts(QStringLiteral("New"));
    if (notesDelegate)
        notesDelegate->noteEdited(noteIndexPath, title, body);
    platform::ui::Presenter::dismiss(this, true);
}

void NewNoteVC::onCancel()
{
    platform::debugLog(QStringLiteral("onCancel"));
    platform::ui::Presenter::dismiss(this, true);
}

void NewNoteVC::dismissKeyboardTouchOutside()
{
    textView->clearFocus();
    noteTitleLabel->clearFocus();
    saveFromTapOutside();
}

// Unlike onSave(), this sends "New Note" for an empty title, a text that showNote() shows as it
// stands.
void NewNoteVC::saveFromTapOutside()
{
    const auto [title, body] = editedTexts(QStringLiteral("New Note"));
    if (notesDelegate)
        notesDelegate->noteEdited(noteIndexPath, title, body);
}

// An existing note is named by its index path; for a new one a whole Note is made and handed over.
// Without a delegate nothing is reported.
void NewNoteVC::saveNote()
{
    const auto [title, body] = editedTexts(QStringLiteral("New Note"));
    if (noteSceneType == NoteSceneType::isEditingNote) {
        if (notesDelegate)
            notesDelegate->noteEdited(noteIndexPath, title, body);
    } else if (notesDelegate) {
        notesDelegate->noteCreated(Note::make(title, body));
    }
}

bool NewNoteVC::textFieldShouldReturn(QLineEdit* textField)
{
    if (textField == noteTitleLabel)
        textView->setFocus(Qt::OtherFocusReason);
    return true;
}

void NewNoteVC::onThesaurus()
{
    auto* thesaurus = new KestruneThesaurus;
    thesaurus->delegate = this;
    platform::ui::Presenter::present(thesaurus, this, popupSheet());
}

void NewNoteVC::wordSelected(const QString& word)
{
    platform::debugLog(word + QStringLiteral(" copied to clipboard"));
    platform::ui::Pasteboard::general().setString(word);
    // The editor may be closed and deleted within the half second, so the callback holds a guarded
    // pointer and its own copy of the word.
    QPointer<NewNoteVC> self(this);
    platform::Dispatch::mainAfter(0.5, [self, word] {
        if (self)
            self->showCopiedAlert(word);
    });
}

void NewNoteVC::showCopiedAlert(const QString& word)
{
    auto* alert = new PDLAlertController(QString(), QStringLiteral("'") + word + QStringLiteral("' copied to clipboard"));
    alert->addAction(new PDLAlertAction(QStringLiteral("OK"), PDLAlertActionStyle::normal));
    copiedAlert = alert;
    alert->present(this, true);
}

void NewNoteVC::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show puts the cursor in the title; a later one does not move the focus.
    if (!appeared_) {
        appeared_ = true;
        noteTitleLabel->setFocus(Qt::OtherFocusReason);
    }
}

void NewNoteVC::mousePressEvent(QMouseEvent* event)
{
    // A click on the editor's own background, outside the two fields.
    dismissKeyboardTouchOutside();
    QWidget::mousePressEvent(event);
}

bool NewNoteVC::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == noteTitleLabel && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and the keypad's Enter both move on to the body. Returning true swallows the key,
        // so the title field never handles it itself.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            textFieldShouldReturn(noteTitleLabel);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
