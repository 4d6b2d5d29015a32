// Lookup of user-visible texts by key. The English text is the key, so without
// a translation for it the key itself is the answer.
#pragma once

#include <QHash>
#include <QString>

namespace platform::ui {

QString localizedString(const QString& key);

// Installs the translation table (key → text); an empty table removes it.
void setLocalizationTable(QHash<QString, QString> table);

} // namespace platform::ui
