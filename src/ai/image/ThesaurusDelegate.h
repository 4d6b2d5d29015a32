// The owner of the thesaurus screen: gets the word the user chose.
#pragma once

#include <QString>

class ThesaurusDelegate {
public:
    virtual ~ThesaurusDelegate() = default;
    virtual void wordSelected(const QString& word) = 0;
};
