#include "ai/image/KestrunePromptHistory.h"

#include "ai/image/KestruneUser.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

KestrunePromptHistory::KestrunePromptHistory(QWidget* parent) : StandInScreen(QStringLiteral("PROMPT HISTORY"), parent)
{
    auto* text = new QPlainTextEdit(this);
    text->setReadOnly(true);
    text->setPlainText(KestruneUser::shared().promptHistory);
    content->addWidget(text, 1);
}
