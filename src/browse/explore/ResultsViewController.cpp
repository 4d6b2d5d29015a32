/*
 * Turns search text into table rows, and a click on a row into a chosen word. `results` is the
 * list that counts: the look-up writes it, `reloadData` copies it into the table, and `selectRow`
 * reads the word back by row number. Code that changes `results` has to call `reloadData`
 * afterwards, or a click picks a word other than the one on screen.
 */
#include "browse/explore/ResultsViewController.h"

#include "ai/image/Thesaurus.h"
#include "platform/ui/FontSubstitution.h"

#include <QListWidget>
#include <QVBoxLayout>

ResultsViewController::ResultsViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ResultsViewController"));
    tableView = new QListWidget(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setFrameShape(QFrame::NoFrame);
    tableView->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Book"), 17));
    tableView->setStyleSheet(QStringLiteral("QListWidget { background: black; color: white; }"
                                            " QListWidget::item { padding: 10px 16px; }"
                                            " QListWidget::item:selected { background: #333333; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tableView);
    connect(tableView, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { selectRow(tableView->row(item)); });
}

ResultsViewController::~ResultsViewController() = default;

void ResultsViewController::updateSearchResults(const QString& searchText)
{
    const QString word = searchText.trimmed().toLower();
    if (word.isEmpty()) {
        results.clear();
    } else {
        // The old object is destroyed before the new one is built; a plain assignment would have
        // both alive for a moment.
        thesaurus_.reset();
        thesaurus_ = std::make_unique<Thesaurus>();
        thesaurus_->openDatabase();
        if (const std::optional<Thesaurus::Entry> entry = thesaurus_->synonyms(word))
            results = QStringList{entry->word} + entry->synonyms;
    }
    reloadData();
}

void ResultsViewController::reloadData()
{
    tableView->clear();
    tableView->addItems(results);
}

void ResultsViewController::selectRow(int row)
{
    if (row < 0 || row >= results.size())
        return;
    // A copy, so the word stays intact if the delegate starts another look-up that rewrites
    // `results`.
    const QString word = results[row];
    if (delegate)
        delegate->didSelectWord(word);
    if (dismissSearch)
        dismissSearch();
}
