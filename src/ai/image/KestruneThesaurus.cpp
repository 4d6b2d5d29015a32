/*
 * Builds a black search screen and wires its parts together: text typed in the field goes straight
 * to the results controller, which reports a chosen row back through `didSelectWord`. From there
 * the word passes to the outer delegate, and `Presenter` then dismisses the screen. The close
 * button and a plain Escape reach the same dismissal through `onClose`, without reporting a word.
 * The results controller holds a raw pointer back to this screen, which is set in the constructor
 * and cleared in the destructor.
 */
#include "ai/image/KestruneThesaurus.h"

#include "ai/image/ThesaurusDelegate.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

KestruneThesaurus::KestruneThesaurus(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KestruneThesaurus"));
    // Qt paints a child widget's palette background only with auto-fill on; without it the black
    // Window colour set below could stay unpainted.
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::Base, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    black.setColor(QPalette::Text, Qt::white);
    setPalette(black);

    navBar = new QWidget(this);
    navBar->setObjectName(QStringLiteral("navBar"));
    auto* bar = new QHBoxLayout(navBar);
    bar->setContentsMargins(20, 10, 12, 10);
    auto* title = new QLabel(QStringLiteral("THESAURUS"), navBar);
    title->setFont(platform::ui::fontNamed(QStringLiteral("PirulenRg-Regular"), 16));
    title->setStyleSheet(QStringLiteral("color: white;"));
    closeButton = new QPushButton(navBar);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setFlat(true);
    closeButton->setIcon(platform::ui::systemSymbol(QStringLiteral("xmark")));
    closeButton->setIconSize(QSize(22, 22));
    closeButton->setFixedSize(44, 44);
    closeButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    bar->addWidget(title);
    bar->addStretch(1);
    bar->addWidget(closeButton);

    searchView = new QWidget(this);
    searchView->setObjectName(QStringLiteral("searchView"));
    auto* search = new QVBoxLayout(searchView);
    search->setContentsMargins(16, 4, 16, 8);
    searchBar = new QLineEdit(searchView);
    searchBar->setObjectName(QStringLiteral("searchBar"));
    searchBar->setPlaceholderText(tr("Enter a search term"));
    searchBar->setClearButtonEnabled(true);
    searchBar->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Book"), 17));
    searchBar->setStyleSheet(QStringLiteral("QLineEdit { background: #1c1c1e; color: white; border: none;"
                                            " border-radius: 10px; padding: 8px 12px; }"));
    search->addWidget(searchBar);

    resultsViewController = new ResultsViewController(this);
    resultsViewController->delegate = this;
    // The controller keeps this callback, and the field belongs to another branch of the widget
    // tree, so it may be gone first; the guarded pointer turns a late call into a no-op.
    QPointer<QLineEdit> field(searchBar);
    resultsViewController->dismissSearch = [field] {
        if (field)
            field->clearFocus();
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(navBar);
    layout->addWidget(searchView);
    layout->addWidget(resultsViewController, 1);

    connect(searchBar, &QLineEdit::textChanged, resultsViewController,
            &ResultsViewController::updateSearchResults);
    connect(closeButton, &QPushButton::clicked, this, &KestruneThesaurus::onClose);
}

// The results controller is a child, so ~QWidget deletes it after this class's part has already
// been destroyed. Clearing the pointer first keeps it from calling `didSelectWord` on a
// half-destroyed screen.
KestruneThesaurus::~KestruneThesaurus() { resultsViewController->delegate = nullptr; }

void KestruneThesaurus::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    searchBar->setFocus(Qt::OtherFocusReason);
}

void KestruneThesaurus::didSelectWord(const QString& word)
{
    if (delegate)
        delegate->wordSelected(word);
    // Dismissal waits for the next main-queue turn, so the results controller's call returns
    // before its screen starts to go. The guarded pointer covers a screen destroyed in between.
    QPointer<KestruneThesaurus> self(this);
    platform::Dispatch::main([self] {
        if (self)
            platform::ui::Presenter::dismiss(self, true);
    });
}

void KestruneThesaurus::onClose() { platform::ui::Presenter::dismiss(this, true); }

void KestruneThesaurus::onEscapeWithSender() { onClose(); }

void KestruneThesaurus::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is masked out, so Escape with that flag alone still closes; Shift+Escape or
    // Ctrl+Escape goes on to the base class.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        onEscapeWithSender();
        return;
    }
    QWidget::keyPressEvent(event);
}
