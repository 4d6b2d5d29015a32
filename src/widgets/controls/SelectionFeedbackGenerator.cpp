// Selection feedback, counted and announced.
#include "widgets/controls/SelectionFeedbackGenerator.h"

void SelectionFeedbackGenerator::selectionChanged()
{
    ++count_;
    emit selected();
}
