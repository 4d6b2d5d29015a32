// See CustomSearchBar.h.
#include "browse/explore/stockphotos/CustomSearchBar.h"

CustomSearchBar::CustomSearchBar(QWidget* parent) : QLineEdit(parent)
{
    setClearButtonEnabled(true);
    // Signal to signal: pressing Return emits `searchButtonClicked` directly, with no slot
    // between.
    connect(this, &QLineEdit::returnPressed, this, &CustomSearchBar::searchButtonClicked);
}
