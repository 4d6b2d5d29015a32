/*
 * Shows the stored notes as a searchable list and lets the user open, add, pin, delete and export
 * them. Three values decide what a row stands for: filteredNotes, isFiltering and
 * tableSectionsAmount; reloadData rebuilds the tree from them. Rows are named by NoteIndexPath,
 * which flatIndex turns into a position in filteredNotes. The editor answers through noteEdited
 * and noteCreated, which change the list and reload it. A search matches copied texts on its own
 * queue and installs its result on the main thread.
 */
#include "ai/notes/HomeVC.h"

#include "ai/image/KestrunePromptHistory.h"
#include "ai/image/KestruneThesaurus.h"
#include "ai/image/KestruneUser.h"
#include "ai/notes/NOTES_CELL.h"
#include "ai/notes/NewNoteVC.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"
#include "platform/ui/FilePicker.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PopupContentSize.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "storage/Notes.h"
#include "widgets/feedback/alerts/PDLAlertAction.h"
#include "widgets/feedback/alerts/PDLAlertController.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each note row carries its section and row under these roles in column 0. Section headers carry
// neither, which is how indexPathOf tells the two apart.
constexpr int sectionRole = Qt::UserRole;
constexpr int rowRole = Qt::UserRole + 1;

QPushButton* toolButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("color: white; padding: 6px 10px"));
    return button;
}

} // namespace

HomeVC::HomeVC(QWidget* parent)
    : QWidget(parent), notes(std::make_shared<Notes>()),
      searchQueue_(std::make_unique<platform::SerialQueue>(QStringLiteral("notes.search")))
{
    // Must be filled before reloadData() below, because a single-section table takes its row count
    // from filteredNotes.
    filteredNotes = notes->notes;

    setObjectName(QStringLiteral("HomeVC"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // HomeVC selector keeps the black background from applying to the child widgets.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("HomeVC { background: black; }"));
    setFocusPolicy(Qt::StrongFocus);

    homeToolbar = new QWidget(this);
    closeButton = toolButton(QStringLiteral("Close"), homeToolbar);
    historyButton = toolButton(QStringLiteral("History"), homeToolbar);
    // Setting a style sheet replaces the one from toolButton, so the colour and padding are given
    // again.
    historyButton->setStyleSheet(QStringLiteral("color: white; background: black; padding: 6px 10px"));
    thesaurusButton = toolButton(QStringLiteral("Thesaurus"), homeToolbar);
    contextMenuButton = toolButton(QStringLiteral("Options"), homeToolbar);
    newButton = toolButton(QString(), homeToolbar);
    newButton->setIcon(platform::ui::systemSymbol(QStringLiteral("plus.circle"), Qt::white,
                                                  platform::ui::SymbolWeight::light));
    newButton->setIconSize(QSize(26, 26));
    newButton->setToolTip(QStringLiteral("New Note"));
    statusLabel = new QLabel(homeToolbar);
    statusLabel->setStyleSheet(QStringLiteral("color: white"));
    auto* bar = new QHBoxLayout(homeToolbar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(closeButton);
    bar->addWidget(historyButton);
    bar->addWidget(thesaurusButton);
    bar->addStretch(1);
    bar->addWidget(statusLabel);
    bar->addStretch(1);
    bar->addWidget(contextMenuButton);
    bar->addWidget(newButton);

    homeSearchBar = new QLineEdit(this);
    homeSearchBar->setPlaceholderText(QStringLiteral("Search"));
    homeSearchBar->setClearButtonEnabled(true);
    homeSearchBar->setStyleSheet(QStringLiteral("color: white; background: #1c1c1e; padding: 6px"));

    tableView = new QTreeWidget(this);
    tableView->setHeaderHidden(true);
    tableView->setRootIsDecorated(false);
    tableView->setIndentation(0);
    // Keeps the user from folding a section; setExpanded() in reloadData still works.
    tableView->setItemsExpandable(false);
    tableView->setUniformRowHeights(false);
    // Without this policy the tree does not emit customContextMenuRequested, and showRowMenu would
    // not be called.
    tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    tableView->setStyleSheet(QStringLiteral("QTreeWidget { background: black; color: white; border: none; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(homeToolbar);
    layout->addWidget(homeSearchBar);
    layout->addWidget(tableView, 1);

    connect(newButton, &QPushButton::clicked, this, &HomeVC::onNewNote);
    connect(historyButton, &QPushButton::clicked, this, &HomeVC::onHistory);
    connect(thesaurusButton, &QPushButton::clicked, this, &HomeVC::onThesaurus);
    connect(contextMenuButton, &QPushButton::clicked, this, &HomeVC::onContextMenu);
    connect(closeButton, &QPushButton::clicked, this, &HomeVC::onClose);
    connect(homeSearchBar, &QLineEdit::textChanged, this, &HomeVC::searchTextChanged);
    // A click on a section header yields no index path and does nothing.
    connect(tableView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (const auto indexPath = indexPathOf(item))
            openNote(*indexPath);
    });
    connect(tableView, &QTreeWidget::customContextMenuRequested, this, &HomeVC::showRowMenu);

    updateStatusLabel();
    reloadData();
    platform::debugLog(QStringLiteral("Loaded notes: [\"") + notes->logEntries().join(QStringLiteral("\", \""))
                       + QStringLiteral("\"]"));
}

HomeVC::~HomeVC()
{
    platform::debugLog(QStringLiteral("HomeVC deinited"));
}

// With two sections the counts come from the whole store, with one from filteredNotes. This fits
// because a search always puts the table back to one section. With 5 notes, 2 of them pinned, the
// sections have 2 and 3 rows.
int HomeVC::numberOfRows(int section) const
{
    if (tableSectionsAmount > 1) {
        const int pinned = notes->pinnedCount();
        if (section == 0) {
            platform::debugLog(QStringLiteral("PINNED ROWS AMOUNT: ") + QString::number(pinned));
            return pinned;
        }
        const int unpinned = int(notes->notes.size()) - pinned;
        platform::debugLog(QStringLiteral("NOT PINNED ROWS AMOUNT: ") + QString::number(unpinned));
        return unpinned;
    }
    return int(filteredNotes.size());
}

QString HomeVC::titleForHeader(int section) const
{
    if (tableSectionsAmount != 2)
        return {};
    return section == 0 ? QStringLiteral("Pinned") : QStringLiteral("PROMPT IDEAS");
}

// Adds the sizes of the sections before this one to the row. With 2 pinned notes, row 1 of section
// 1 is index 3. This holds only while pinned notes stand ahead of the others in the list and
// tableSectionsAmount matches the table the path was taken from. The result is not range checked,
// so callers compare it with the list size.
int HomeVC::flatIndex(const NoteIndexPath& indexPath) const
{
    int index = indexPath.row;
    for (int section = 0; section < indexPath.section; ++section)
        index += numberOfRows(section);
    return index;
}

// Rebuilds the whole tree. clear() removes the old rows along with their cells, so item and cell
// pointers taken before a reload must not be used after it.
void HomeVC::reloadData()
{
    tableView->clear();
    auto makeRow = [this](const NoteIndexPath& indexPath) -> QTreeWidgetItem* {
        const int index = flatIndex(indexPath);
        // Skips a row whose index falls outside filteredNotes, so that attachCell can use at()
        // without a check of its own.
        if (index < 0 || index >= filteredNotes.size())
            return nullptr;
        auto* item = new QTreeWidgetItem;
        item->setData(0, sectionRole, indexPath.section);
        item->setData(0, rowRole, indexPath.row);
        item->setSizeHint(0, QSize(0, rowHeight));
        return item;
    };
    // Run only after the item is in the tree: setItemWidget has no effect on an item without a
    // place in the view. The tree then owns the cell.
    auto attachCell = [this](QTreeWidgetItem* item) {
        // NoteIndexPath takes the row first and the section second.
        const NoteIndexPath indexPath{item->data(0, rowRole).toInt(), item->data(0, sectionRole).toInt()};
        auto* cell = new NOTES_CELL;
        cell->note = filteredNotes.at(flatIndex(indexPath));
        platform::debugLog(QStringLiteral("LOADED NOTE: ") + cell->note->title);
        cell->configure();
        tableView->setItemWidget(item, 0, cell);
    };

    if (tableSectionsAmount == 1) {
        for (int row = 0; row < numberOfRows(0); ++row)
            if (auto* item = makeRow({row, 0})) {
                tableView->addTopLevelItem(item);
                attachCell(item);
            }
        return;
    }
    for (int section = 0; section < tableSectionsAmount; ++section) {
        auto* header = new QTreeWidgetItem(QStringList{titleForHeader(section)});
        // Enabled but not selectable, so a header cannot be picked like a note.
        header->setFlags(Qt::ItemIsEnabled);
        QFont font = header->font(0);
        font.setBold(true);
        header->setFont(0, font);
        header->setForeground(0, QColor(0x8e, 0x8e, 0x93));
        tableView->addTopLevelItem(header);
        for (int row = 0; row < numberOfRows(section); ++row)
            if (auto* item = makeRow({row, section}))
                header->addChild(item);
        // Expanding also needs the header to be in the tree already, which is why it was added
        // before its children.
        header->setExpanded(true);
        for (int row = 0; row < header->childCount(); ++row)
            attachCell(header->child(row));
    }
}

// Follows the two shapes reloadData builds: with one section the notes are top-level items, with
// two the top level holds the headers and the notes are their children. A row or section out of
// range gives nullptr, as the Qt lookups do.
NOTES_CELL* HomeVC::cellAt(const NoteIndexPath& indexPath) const
{
    QTreeWidgetItem* item = nullptr;
    if (tableSectionsAmount == 1) {
        if (indexPath.section == 0)
            item = tableView->topLevelItem(indexPath.row);
    } else if (auto* header = tableView->topLevelItem(indexPath.section)) {
        item = header->child(indexPath.row);
    }
    return item ? qobject_cast<NOTES_CELL*>(tableView->itemWidget(item, 0)) : nullptr;
}

std::optional<NoteIndexPath> HomeVC::indexPathOf(QTreeWidgetItem* item) const
{
    if (!item || !item->data(0, rowRole).isValid())
        return std::nullopt;
    return NoteIndexPath{item->data(0, rowRole).toInt(), item->data(0, sectionRole).toInt()};
}

// Splits the table in two the first time it finds a pinned note outside a search. The flag is
// raised only when the split happens, so each show or resize tries again until then. Afterwards
// the pin, delete and search methods alone change the section count.
void HomeVC::setupSections()
{
    if (didSetupSections)
        return;
    platform::debugLog(QStringLiteral("SETUP - SHOULD RUN ONLY ONCE"));
    const int pinned = notes->pinnedCount();
    if (tableSectionsAmount == 1 && pinned > 0 && !isFiltering) {
        platform::debugLog(QStringLiteral("SETUP - sections: %1 | pinnedNotesCount: %2 | didSetupSections: false")
                               .arg(tableSectionsAmount)
                               .arg(pinned));
        tableSectionsAmount = 2;
        didSetupSections = true;
        reloadData();
    }
}

void HomeVC::updateStatusLabel()
{
    // Counts the whole store, so the number does not shrink while a search narrows the table.
    statusLabel->setText(QString::number(notes->notes.size()) + QStringLiteral(" Notes"));
}

// Reloads for a row left pending by noteEdited or noteCreated, then clears the mark so that the
// next appearance does not reload again. With nothing pending it does nothing.
void HomeVC::viewDidAppear()
{
    if (editIndexPath) {
        reloadData();
        platform::debugLog(QStringLiteral("RELOADED INDEXPATH - row: %1 | section: %2")
                               .arg(editIndexPath->row)
                               .arg(editIndexPath->section));
        editIndexPath.reset();
        updateStatusLabel();
    }
    if (insertIndexPath) {
        reloadData();
        insertIndexPath.reset();
        updateStatusLabel();
    }
}

void HomeVC::presentSheet(QWidget* screen)
{
    platform::ui::Presenter::present(screen, this, popupSheet());
}

void HomeVC::openNote(const NoteIndexPath& indexPath)
{
    NOTES_CELL* cell = cellAt(indexPath);
    if (!cell)
        return;
    auto* editor = new NewNoteVC;
    editor->setNotes(notes);
    editor->setNote(cell->note);
    editor->notesDelegate = this;
    editor->noteSceneType = NoteSceneType::isEditingNote;
    // The editor hands this path back to noteEdited, which looks the note up again by position, so
    // the path must still lead to the same note by then.
    editor->noteIndexPath = indexPath;
    presentSheet(editor);
}

void HomeVC::onNewNote()
{
    platform::debugLog(QStringLiteral("onNewNote"));
    auto* editor = new NewNoteVC;
    editor->setNotes(notes);
    auto note = Note::make(QStringLiteral("New"), QString());
    editor->setNote(note);
    editor->notesDelegate = this;
    // The note goes into the list before the editor opens. That is why the editor gets the editing
    // type and a row to report back to, although the note is new.
    notes->insert(filteredNotes, isFiltering, note);
    // With two sections, section 0 holds the pinned notes, so an unpinned note at the top is row 0
    // of section 1. With 2 pinned notes that path leads to index 2.
    const NoteIndexPath indexPath{0, tableSectionsAmount >= 2 ? 1 : 0};
    editor->noteSceneType = NoteSceneType::isEditingNote;
    editor->noteIndexPath = indexPath;
    reloadData();
    updateStatusLabel();
    presentSheet(editor);
}

void HomeVC::noteEdited(const NoteIndexPath& indexPath, const QString& title, const QString& body)
{
    platform::debugLog(QStringLiteral("DID EDIT NOTE"));
    const int index = flatIndex(indexPath);
    if (index < 0 || index >= filteredNotes.size())
        return;
    // The list holds shared pointers and a search result copies those pointers, not the notes. A
    // change made here through a filtered row therefore reaches the same note in the store before
    // save() runs.
    const auto& note = filteredNotes.at(index);
    note->title = title;
    note->body = body;
    notes->save();
    notes->logNotes();
    // The table is reloaded at once below; this mark makes the next viewDidAppear() reload it once
    // more and refresh the count.
    editIndexPath = indexPath;
    reloadData();
}

void HomeVC::noteCreated(const std::shared_ptr<Note>& note)
{
    notes->insert(filteredNotes, isFiltering, note);
    insertIndexPath = NoteIndexPath{0, tableSectionsAmount > 1 ? 1 : 0};
    // A sheet over this screen does not make it appear again here, so the
    // pending row is shown at once.
    viewDidAppear();
}

// Takes a text change through the search queue and back to the main thread. An empty text skips
// the matching but goes the same way, so clearing the field is not installed ahead of searches
// already queued.
void HomeVC::searchTextChanged(const QString& text)
{
    platform::debugLog(QStringLiteral("Search text: ") + text);
    // The texts are copied here, on the main thread; the task never sees the
    // note objects the screen and the editor change.
    QList<NoteText> snapshot = text.isEmpty() ? QList<NoteText>() : notes->textSnapshot();
    // Only copied along on the queue and tested back on the main thread, where the widget is
    // destroyed; a result that arrives after that is dropped.
    QPointer<HomeVC> self(this);
    searchQueue_->async([self, text, snapshot = std::move(snapshot)] {
        QList<QUuid> matches = text.isEmpty() ? QList<QUuid>() : Notes::matchNotes(snapshot, text);
        platform::Dispatch::main([self, text, matches = std::move(matches)] {
            if (self)
                self->installSearchResult(text, matches);
        });
    });
}

// Sets the list, the filter flag and the section count together, since flatIndex and numberOfRows
// need them to agree. Matches form one flat list, pinned or not; an empty text brings back the
// full list, in two sections if a note is pinned.
void HomeVC::installSearchResult(const QString& text, const QList<QUuid>& matches)
{
    if (text.isEmpty()) {
        filteredNotes = notes->notes;
        isFiltering = false;
        tableSectionsAmount = notes->pinnedCount() > 0 ? 2 : 1;
    } else {
        // The matches in store order; a note deleted since the search began
        // is left out.
        NoteList shown;
        for (const auto& note : notes->notes)
            if (matches.contains(note->id))
                shown.append(note);
        filteredNotes = shown;
        isFiltering = true;
        tableSectionsAmount = 1;
    }
    reloadData();
}

// The action belongs to the given parent and keeps a copy of the path, so it does not depend on
// the tree item, which a reload removes.
QAction* HomeVC::makeDeleteAction(const NoteIndexPath& indexPath, QObject* parent)
{
    auto* action = new QAction(platform::ui::systemSymbol(QStringLiteral("trash.fill"), Qt::red),
                               QStringLiteral("Delete"), parent);
    QPointer<HomeVC> self(this);
    connect(action, &QAction::triggered, this, [self, indexPath] {
        if (self)
            self->deleteNoteAtRow(indexPath);
    });
    return action;
}

QAction* HomeVC::makePinAction(const NoteIndexPath& indexPath, QObject* parent)
{
    // A filtered row's index counts matches, not store positions, so pinning is not offered during
    // a search. The caller has to handle the null.
    if (isFiltering)
        return nullptr;
    const bool pinnedRow = tableSectionsAmount >= 2 && indexPath.section == 0;
    auto* action = new QAction(platform::ui::systemSymbol(pinnedRow ? QStringLiteral("pin.slash.fill")
                                                                    : QStringLiteral("pin.fill"),
                                                          QColor(175, 82, 222)),
                               pinnedRow ? QStringLiteral("Unpin") : QStringLiteral("Pin"), parent);
    QPointer<HomeVC> self(this);
    connect(action, &QAction::triggered, this, [self, indexPath] {
        if (self)
            self->togglePinAtRow(indexPath);
    });
    return action;
}

void HomeVC::showRowMenu(const QPoint& position)
{
    // The position is in viewport coordinates, as itemAt expects. Empty space gives no item and a
    // header no path, so neither opens a menu.
    const auto indexPath = indexPathOf(tableView->itemAt(position));
    if (!indexPath)
        return;
    QMenu menu(this);
    if (QAction* pin = makePinAction(*indexPath, &menu))
        menu.addAction(pin);
    menu.addAction(makeDeleteAction(*indexPath, &menu));
    // Blocks until the menu closes. The chosen action runs before that, while the menu and the
    // actions it owns still exist.
    menu.exec(tableView->viewport()->mapToGlobal(position));
}

void HomeVC::deleteNoteAtRow(const NoteIndexPath& indexPath)
{
    // Worked out before the delete, because the section sizes it adds up change with it.
    const int index = flatIndex(indexPath);
    if (index < 0 || index >= filteredNotes.size())
        return;
    notes->deleteNote(filteredNotes, isFiltering, index);
    // Deleting the last pinned note leaves section 0 empty, so the table goes back to one flat
    // list.
    if (tableSectionsAmount == 2 && notes->pinnedCount() == 0)
        tableSectionsAmount = 1;
    reloadData();
    updateStatusLabel();
}

void HomeVC::togglePinAtRow(const NoteIndexPath& indexPath)
{
    if (isFiltering)
        return;
    // Pinning the first note starts from a flat table, so the second section is opened here. The
    // path has section 0, so flatIndex adds nothing and row 2 still means index 2.
    if (tableSectionsAmount <= 1)
        tableSectionsAmount = 2;
    const int index = flatIndex(indexPath);
    if (index < 0 || index >= notes->notes.size())
        return;
    // In a flat table the path says section 0, which below would mean a pinned row. With no pinned
    // notes the row counts as section 1 instead, so it is pinned, not unpinned. Only this choice
    // uses the copy; the index stays as computed.
    NoteIndexPath source = indexPath;
    if (notes->pinnedCount() == 0)
        source.section = 1;
    if (tableSectionsAmount != 2 || source.section != 0)
        notes->pin(filteredNotes, index);
    else
        notes->unpin(filteredNotes, index);
    // After the last unpin there is nothing left for section 0, so the table becomes one list
    // again.
    if (tableSectionsAmount == 2 && notes->pinnedCount() == 0)
        tableSectionsAmount = 1;
    reloadData();
}

// Writes each note as its title, its body and an empty line, in list order, then the history under
// its own heading. The heading is written even when there are no notes or no history.
QString HomeVC::exportText(const NoteList& notes, const QString& promptHistory)
{
    QString text;
    for (const auto& note : notes)
        text += note->title + u'\n' + note->body + QStringLiteral("\n\n");
    text += QStringLiteral("\n\n\nPROMPT HISTORY\n");
    text += promptHistory;
    return text;
}

std::optional<QString> HomeVC::exportPrompts()
{
    const QString folder = platform::Services::current().folders().documents();
    if (folder.isEmpty())
        return std::nullopt;
    // A new UUID gives each export its own file name, so an earlier export is not overwritten.
    const QString path = QDir(folder).filePath(QStringLiteral("Kestrune_prompts_")
                                               + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                               + QStringLiteral(".txt"));
    QFile file(path);
    // Takes the whole store, not filteredNotes, so a running search does not shorten the export.
    const QByteArray bytes = exportText(notes->notes, KestruneUser::shared().promptHistory).toUtf8();
    // The order matters: opening a file does not create its folder, so mkpath runs first, and a
    // failed step skips the rest. Comparing the byte count catches a short write, and flush()
    // brings out errors while the data is still buffered.
    const bool written = QDir().mkpath(folder) && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                         && file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written) {
        platform::platformLog(QStringLiteral("Error exporting prompts: ") + file.errorString());
        auto* alert = new PDLAlertController(QStringLiteral("Export"),
                                             QStringLiteral("The prompts could not be exported."));
        alert->addAction(new PDLAlertAction(QStringLiteral("OK"), PDLAlertActionStyle::normal));
        alert->present(this, true);
        return std::nullopt;
    }
    // The result may arrive when the window is already gone, so the callback holds a guarded
    // pointer to it.
    const QPointer<QWidget> over(window());
    platform::ui::FilePicker::current().pickToSave(
        path, [over](const platform::ui::SaveResult& result) { platform::ui::alertIfSaveFailed(result, over); },
        over);
    // This is the file written to the documents folder, whatever the user then does in the picker.
    return path;
}

void HomeVC::onContextMenu()
{
    auto* alert = new PDLAlertController(QStringLiteral("Options"), QString());
    QPointer<HomeVC> self(this);
    alert->addAction(new PDLAlertAction(QStringLiteral("Export Prompts"), PDLAlertActionStyle::normal, [self] {
        if (self)
            self->exportPrompts();
    }));
    alert->addAction(new PDLAlertAction(QStringLiteral("Cancel"), PDLAlertActionStyle::cancel));
    optionsAlert = alert;
    alert->present(this, true);
}

void HomeVC::onThesaurus()
{
    auto* thesaurus = new KestruneThesaurus;
    thesaurus->delegate = this;
    presentSheet(thesaurus);
}

void HomeVC::wordSelected(const QString& word)
{
    platform::debugLog(word + QStringLiteral(" copied to clipboard"));
    platform::ui::Pasteboard::general().setString(word);
    QPointer<HomeVC> self(this);
    // The word is on the clipboard at once and only the notice waits half a second. The screen can
    // be closed in that time, hence the guard.
    platform::Dispatch::mainAfter(0.5, [self, word] {
        if (self)
            self->showCopiedAlert(word);
    });
}

void HomeVC::showCopiedAlert(const QString& word)
{
    auto* alert = new PDLAlertController(QString(), QStringLiteral("'") + word + QStringLiteral("' copied to clipboard"));
    alert->addAction(new PDLAlertAction(QStringLiteral("OK"), PDLAlertActionStyle::normal));
    copiedAlert = alert;
    alert->present(this, true);
}

void HomeVC::onHistory()
{
    presentSheet(new KestrunePromptHistory);
}

void HomeVC::onClose()
{
    platform::ui::Presenter::dismiss(this, true);
}

void HomeVC::onEscapeWithSender()
{
    platform::ui::Presenter::dismiss(this, true);
}

void HomeVC::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The section count is settled first, so a reload for a pending row already builds the right
    // sections.
    setupSections();
    viewDidAppear();
}

void HomeVC::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Another chance to split the table if no pinned note was found when the screen was shown.
    setupSections();
}

void HomeVC::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape closes the screen and is used up here; with a modifier it goes to the
    // base class like other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        onEscapeWithSender();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HomeVC::mousePressEvent(QMouseEvent* event)
{
    // A press on the bare background ends typing in the search field. Presses that a child widget
    // accepts do not arrive here.
    homeSearchBar->clearFocus();
    QWidget::mousePressEvent(event);
}
