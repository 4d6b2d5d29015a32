#include "ai/image/KestruneThesaurus.h"

#include "ai/image/ThesaurusDelegate.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Presenter.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

KestruneThesaurus::KestruneThesaurus(QWidget* parent) : StandInScreen(QStringLiteral("THESAURUS"), parent)
{
    wordField = new QLineEdit(this);
    wordField->setPlaceholderText(QStringLiteral("Word"));
    auto* choose = new QPushButton(QStringLiteral("Copy"), this);
    content->addWidget(wordField);
    content->addWidget(choose);
    content->addStretch(1);
    connect(choose, &QPushButton::clicked, this, [this] {
        if (!wordField->text().trimmed().isEmpty())
            didSelectWord(wordField->text().trimmed());
    });
}

void KestruneThesaurus::didSelectWord(const QString& word)
{
    if (delegate)
        delegate->copyWord(word);
    QPointer<KestruneThesaurus> self(this);
    platform::Dispatch::main([self] {
        if (self)
            platform::ui::Presenter::dismiss(self, true);
    });
}
