// The thesaurus screen: a search field over the results table. As the user
// types, the table looks the word up and lists it with its synonyms; a click
// on a row hands that word to the delegate and the screen closes. Escape or
// the close button close it too.
#pragma once

#include "ai/image/ResultsViewController.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class ThesaurusDelegate;

class KestruneThesaurus : public QWidget, public ThesaurusResultDelegate {
    Q_OBJECT
public:
    explicit KestruneThesaurus(QWidget* parent = nullptr);
    ~KestruneThesaurus() override;

    ThesaurusDelegate* delegate = nullptr;

    ResultsViewController* resultsViewController = nullptr;
    // The search field (placed into `searchView`).
    QLineEdit* searchBar = nullptr;
    QWidget* searchView = nullptr;
    QWidget* navBar = nullptr;
    QPushButton* closeButton = nullptr;

    // A row was chosen: the word goes to the delegate, and the screen closes
    // on the next turn of the main queue.
    void didSelectWord(const QString& word) override;
    void onClose();
    void onEscapeWithSender();

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
