// The prompt history: every prompt the user sent, newest first, as one
// editable text. The search field scrolls to the first match (ignoring
// case); Done stores the edited text as the new history (texts of 3
// characters or fewer store nothing; longer than 50,000 characters, the
// first 50,000 are kept); Cancel closes without storing. The thesaurus
// opens from here, and the word chosen there goes to the pasteboard with a
// confirmation half a second later.
#pragma once

#include "ai/image/ThesaurusDelegate.h"

#include <QPointer>
#include <QWidget>

class PDLAlertController;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class KestrunePromptHistory : public QWidget, public ThesaurusDelegate {
    Q_OBJECT
public:
    static constexpr int maximumCharacters = 50000;
    // Done stores the text only when it has more characters than this.
    static constexpr int minimumCharacters = 3;

    explicit KestrunePromptHistory(QWidget* parent = nullptr);

    QPlainTextEdit* textView = nullptr;
    QLineEdit* homeSearchBar = nullptr;
    QPushButton* thesaurusButton = nullptr;
    QPushButton* doneButton = nullptr;
    QPushButton* cancelButton = nullptr;

    QString fontName = QStringLiteral("Avenir-Light");
    double fontSize = 16;
    double textInset = 6;

    // The confirmation of a copied word while it is shown.
    QPointer<PDLAlertController> copiedAlert;

    void onClose();
    void onCancel();
    void onThesaurus();
    void dismissKeyboard();
    void searchBarTextDidChange(const QString& searchText);

    // ThesaurusDelegate.
    void wordSelected(const QString& word) override;

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

private:
    void showCopiedAlert(const QString& word);
};
