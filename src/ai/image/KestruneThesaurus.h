// The thesaurus screen. This first form takes a word typed by the user; the
// chosen word goes to the delegate and the screen dismisses itself.
#pragma once

#include "ai/image/StandInScreen.h"

class QLineEdit;
class ThesaurusDelegate;

class KestruneThesaurus : public StandInScreen {
    Q_OBJECT
public:
    explicit KestruneThesaurus(QWidget* parent = nullptr);
    ThesaurusDelegate* delegate = nullptr;

    // Hands `word` to the delegate, then dismisses on the main queue.
    void didSelectWord(const QString& word);

    QLineEdit* wordField = nullptr;
};
