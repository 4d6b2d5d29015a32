// The thesaurus's search results: a table of the looked-up word and its
// synonyms. Each change of the search text looks the word up in a new
// `Thesaurus`; a word that is found replaces the rows, one that is not keeps
// them, and an empty search empties them. Choosing a row hands its text to
// the delegate and ends the search.
#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QListWidget;
class Thesaurus;

// What the results table reports: the text of the chosen row.
class ThesaurusResultDelegate {
public:
    virtual ~ThesaurusResultDelegate() = default;
    virtual void didSelectWord(const QString& word) = 0;
};

class ResultsViewController : public QWidget {
    Q_OBJECT
public:
    explicit ResultsViewController(QWidget* parent = nullptr);
    ~ResultsViewController() override;

    // The rows, in order.
    QStringList results;
    ThesaurusResultDelegate* delegate = nullptr;
    // Ends the search presentation (set by the screen that shows the field).
    std::function<void()> dismissSearch;

    QListWidget* tableView = nullptr;

    // The search text changed: trimmed and lower-cased, then looked up.
    void updateSearchResults(const QString& searchText);
    // Chooses the row at `row`.
    void selectRow(int row);
    void reloadData();

private:
    // The latest look-up's database; the previous one closes with it.
    std::unique_ptr<Thesaurus> thesaurus_;
};
