/*
 * Shows the stored prompt history as editable text, with a search field and ways to the thesaurus
 * and out of the screen. The constructor builds the widgets and loads the text from KestruneUser;
 * edits live in the text view until onClose writes them back, and onCancel leaves without that
 * write. The thesaurus reports to this screen as its delegate, and wordSelected then fills the
 * pasteboard at once and brings up the confirmation later.
 */
#include "ai/image/KestrunePromptHistory.h"

#include "ai/image/KestrunePromptFrame.h"
#include "ai/image/KestruneThesaurus.h"
#include "ai/image/KestruneUser.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "widgets/feedback/alerts/PDLAlertAction.h"
#include "widgets/feedback/alerts/PDLAlertController.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

QPushButton* barButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Book"), 15));
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none;"
                                         " padding: 6px 10px; }"));
    return button;
}

} // namespace

KestrunePromptHistory::KestrunePromptHistory(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KestrunePromptHistory"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::Base, Qt::black);
    black.setColor(QPalette::Text, Qt::white);
    setPalette(black);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(16, 10, 16, 6);
    cancelButton = barButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    homeSearchBar = new QLineEdit(this);
    homeSearchBar->setObjectName(QStringLiteral("homeSearchBar"));
    homeSearchBar->setPlaceholderText(tr("Search"));
    homeSearchBar->setClearButtonEnabled(true);
    homeSearchBar->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Book"), 15));
    homeSearchBar->setStyleSheet(QStringLiteral("QLineEdit { background: #1c1c1e; color: white; border: none;"
                                                " border-radius: 10px; padding: 6px 12px; }"));
    thesaurusButton = barButton(QStringLiteral("Thesaurus"), this);
    thesaurusButton->setObjectName(QStringLiteral("thesaurusButton"));
    doneButton = barButton(QString(), this);
    doneButton->setObjectName(QStringLiteral("doneButton"));
    doneButton->setIcon(platform::ui::systemSymbol(QStringLiteral("checkmark")));
    doneButton->setIconSize(QSize(20, 20));
    top->addWidget(cancelButton);
    top->addWidget(homeSearchBar, 1);
    top->addWidget(thesaurusButton);
    top->addWidget(doneButton);

    textView = new QPlainTextEdit(this);
    textView->setObjectName(QStringLiteral("textView"));
    textView->setFrameShape(QFrame::NoFrame);
    textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: white; }"));
    // fontName, fontSize and textInset are read here, during construction, so setting them
    // afterwards does not change the view. With the default of 16 the text is set at 20.
    textView->setFont(platform::ui::fontNamed(fontName, fontSize + 4));
    textView->document()->setDocumentMargin(textInset);
    // Read once; the view does not follow later changes of the stored history.
    textView->setPlainText(KestruneUser::shared().promptHistory);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(textView, 1);

    connect(doneButton, &QPushButton::clicked, this, &KestrunePromptHistory::onClose);
    connect(cancelButton, &QPushButton::clicked, this, &KestrunePromptHistory::onCancel);
    connect(thesaurusButton, &QPushButton::clicked, this, &KestrunePromptHistory::onThesaurus);
    connect(homeSearchBar, &QLineEdit::textChanged, this, &KestrunePromptHistory::searchBarTextDidChange);
}

void KestrunePromptHistory::dismissKeyboard() { textView->clearFocus(); }

void KestrunePromptHistory::searchBarTextDidChange(const QString& searchText)
{
    platform::debugLog(QStringLiteral("Search text: ") + searchText);
    // An empty search would match at index 0 and throw the view back to the top, so clearing the
    // field leaves the cursor at the last match.
    if (searchText.isEmpty())
        return;
    // Each change searches again from the start of the text: "cat" in "A Cat, a cat" gives index
    // 2. With no match the cursor stays where it was.
    const qsizetype index = textView->toPlainText().toLower().indexOf(searchText.toLower());
    if (index < 0)
        return;
    platform::debugLog(QStringLiteral("search index ") + QString::number(index));
    // A bare position without a selection: the view scrolls to the match but does not highlight
    // it.
    QTextCursor cursor(textView->document());
    cursor.setPosition(int(index));
    textView->setTextCursor(cursor);
    textView->ensureCursorVisible();
}

void KestrunePromptHistory::onThesaurus()
{
    auto* thesaurus = new KestruneThesaurus;
    // Set before the thesaurus is shown, because the chosen word comes back through wordSelected.
    thesaurus->delegate = this;
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    options.animated = false;
    platform::ui::Presenter::present(thesaurus, this, options);
}

void KestrunePromptHistory::wordSelected(const QString& word)
{
    platform::debugLog(word + QStringLiteral(" copied to clipboard"));
    platform::ui::Pasteboard::general().setString(word);
    // The screen may be closed during the half second. The pointer is null then and no alert
    // appears, while the word stays on the pasteboard.
    QPointer<KestrunePromptHistory> self(this);
    platform::Dispatch::mainAfter(0.5, [self, word] {
        if (self)
            self->showCopiedAlert(word);
    });
}

void KestrunePromptHistory::showCopiedAlert(const QString& word)
{
    auto* alert = new PDLAlertController(QString(), QStringLiteral("'") + word + QStringLiteral("' copied to clipboard"));
    alert->addAction(new PDLAlertAction(QStringLiteral("OK"), PDLAlertActionStyle::normal));
    // A QPointer, so it turns null by itself when the alert is destroyed.
    copiedAlert = alert;
    alert->present(this, true);
}

void KestrunePromptHistory::onClose()
{
    const QString text = textView->toPlainText();
    // Characters are counted as the user sees them, as on the prompt screens. Three characters are
    // not stored and four are, so emptying the text and pressing Done leaves the old history in
    // place.
    if (KestrunePromptFrame::characterCount(text) > minimumCharacters)
        KestruneUser::shared().setPromptHistory(KestrunePromptFrame::firstCharacters(text, maximumCharacters));
    dismissKeyboard();
    platform::ui::Presenter::dismiss(this, false);
}

void KestrunePromptHistory::onCancel()
{
    dismissKeyboard();
    platform::ui::Presenter::dismiss(this, false);
}
