// Shared set-up of the notes screen tests: fresh services on a virtual clock,
// an in-memory pasteboard, recorded presentations and a store seeded with
// given notes.
#pragma once

#include "support/TestEnvironment.h"

#include "ai/image/KestruneUser.h"
#include "ai/notes/HomeVC.h"
#include "ai/notes/NOTES_CELL.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "storage/Notes.h"

#include <QLabel>
#include <QTreeWidget>

#include <memory>

class NotesFixture : public testing_support::ServicesTest {
protected:
    NotesFixture()
    {
        KestruneUser::resetShared();
        platform::ui::Pasteboard::setGeneralBackend(platform::ui::makeInMemoryPasteboardBackend());
    }
    ~NotesFixture() override
    {
        screen.reset();
        clock().runAll();
        platform::ui::Pasteboard::setGeneralBackend(nullptr);
        KestruneUser::resetShared();
    }

    // Stores `titles` (first one first) as the saved notes, pinned where asked.
    void storeNotes(const QList<std::pair<QString, QString>>& notes, const QList<int>& pinned = {})
    {
        Notes store(services().defaults(), {});
        for (qsizetype i = 0; i < notes.size(); ++i) {
            auto note = Note::make(notes[i].first, notes[i].second);
            note->pinned = pinned.contains(int(i));
            store.notes.append(note);
        }
        store.save();
    }

    HomeVC& open()
    {
        screen = std::make_unique<HomeVC>();
        screen->resize(1000, 800);
        screen->show();
        return *screen;
    }

    // Section headers and row titles as the table shows them, in order.
    QStringList tableLines() const
    {
        QStringList lines;
        QTreeWidget* table = screen->tableView;
        for (int section = 0; section < screen->numberOfSections(); ++section) {
            if (screen->numberOfSections() > 1)
                lines << QStringLiteral("# ") + screen->titleForHeader(section);
            const int rows = screen->numberOfSections() > 1 ? table->topLevelItem(section)->childCount()
                                                            : table->topLevelItemCount();
            for (int row = 0; row < rows; ++row) {
                NOTES_CELL* cell = screen->cellAt({row, section});
                lines << (cell ? cell->noteTitleLabel->text() : QStringLiteral("<no cell>"));
            }
        }
        return lines;
    }

    platform::ui::PresentationRecorder recorder;
    std::unique_ptr<HomeVC> screen;
};
