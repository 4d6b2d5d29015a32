// The stock-photo picker's search field. Typing alone changes nothing but
// the text; Return is the search button. It has no cancel button.
#pragma once

#include <QLineEdit>

class CustomSearchBar : public QLineEdit {
    Q_OBJECT
public:
    explicit CustomSearchBar(QWidget* parent = nullptr);

Q_SIGNALS:
    void searchButtonClicked();
};
