// The thesaurus's live results: under a "RESULTS" header, the looked-up word
// (in heavy type) followed by its synonyms. Each change of the search text
// looks the word up, trimmed and in lower case, in a new `Thesaurus` that
// replaces (and so closes) the previous one; a word without an entry, and a
// search without text, empty the list. Choosing a row hands its text to the
// delegate and ends the search.
#pragma once

#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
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
    // The list's title, just above the first row.
    QLabel* lblHeader = nullptr;
    // Ends the search presentation (set by the screen that shows the field).
    std::function<void()> dismissSearch;

    QListWidget* tableView = nullptr;

    // The search text changed (a null text: the search has none). A text is
    // looked up trimmed and lower-cased.
    void updateSearchResults(const QString& searchText);
    // Chooses the row at `row`: hands its text to the delegate.
    void selectRow(int row);
    void reloadData();

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

    // The header's 150 × 50 box, centred on `centreX`, its top 16 points (20
    // on the phone) above the top of the rows.
    static QRect headerFrame(int centreX, bool tablet);
    // Where the rows begin below the view's top: the part of the header box
    // that lies above them.
    static int rowsTop(bool tablet) { return headerFrame(0, tablet).bottom() + 1; }

    // The thesaurus of the latest look-up (none before the first).
    const Thesaurus* thesaurus() const { return thesaurus_.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeHeader();

    bool tablet_;
    std::unique_ptr<Thesaurus> thesaurus_;
};
