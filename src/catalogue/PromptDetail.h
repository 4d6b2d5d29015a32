// One prompt idea of the ideas tag clouds (a row of "prompt_details_data");
// category 0 holds ideas for image prompts, 1 for video prompts.
#pragma once

#include <QString>

class PromptDetail {
public:
    qint64 detailID = 0;
    qint64 categoryID = 0;
    QString category;
    QString detail;
    QString notes;
};
