// One row of the notes table: the note's title, its body (trimmed of spaces
// and tabs at both ends) and its creation date as "MM/dd/yy".
#pragma once

#include <QWidget>

#include <memory>

class Note;
class QLabel;

class NOTES_CELL : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* reuseIdentifier = "NOTES_CELL";

    explicit NOTES_CELL(QWidget* parent = nullptr);

    QLabel* noteTitleLabel = nullptr;
    QLabel* noteBodyLabel = nullptr;
    QLabel* noteDateLabel = nullptr;
    std::shared_ptr<Note> note;

    // Shows `note`; with no note the labels stay as they are.
    void configure();
};

// Leading and trailing spaces and tabs removed; line breaks stay.
QString trimmingSpacesAndTabs(const QString& text);
