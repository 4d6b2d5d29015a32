/*
 * Lays out the row for one note and fills it on request: the constructor makes empty labels, and
 * configure() copies the texts in once `note` is set, so a changed note shows only after another
 * call.
 */
#include "ai/notes/NOTES_CELL.h"

#include "storage/Note.h"

#include <QGridLayout>
#include <QLabel>

QString trimmingSpacesAndTabs(const QString& text)
{
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    // Text made only of blanks ends with start equal to end and gives an empty string; " \ta b "
    // runs from 2 to 5 and gives "a b".
    return text.mid(start, end - start);
}

NOTES_CELL::NOTES_CELL(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(reuseIdentifier));
    // A QWidget subclass paints its style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("NOTES_CELL { background: black; } QLabel { color: white; background: transparent; }"));

    noteTitleLabel = new QLabel(this);
    QFont titleFont = noteTitleLabel->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(15);
    noteTitleLabel->setFont(titleFont);
    noteBodyLabel = new QLabel(this);
    noteBodyLabel->setStyleSheet(QStringLiteral("color: #aaaaaa"));
    noteDateLabel = new QLabel(this);
    noteDateLabel->setStyleSheet(QStringLiteral("color: #888888"));
    noteDateLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 8, 16, 8);
    grid->addWidget(noteTitleLabel, 0, 0);
    grid->addWidget(noteDateLabel, 0, 1);
    grid->addWidget(noteBodyLabel, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
}

void NOTES_CELL::configure()
{
    if (!note)
        return;
    noteTitleLabel->setText(note->title);
    noteBodyLabel->setText(trimmingSpacesAndTabs(note->body));
    // Converted first, so the day shown is that of the user's own time zone.
    noteDateLabel->setText(note->date.toLocalTime().toString(QStringLiteral("MM/dd/yy")));
}
