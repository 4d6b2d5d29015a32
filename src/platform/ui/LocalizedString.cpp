/*
 * Keeps one process-wide table, created on first use; installing a new one replaces all earlier
 * entries instead of merging with them.
 */
#include "platform/ui/LocalizedString.h"

namespace platform::ui {

namespace {
QHash<QString, QString>& table()
{
    static QHash<QString, QString> t;
    return t;
}
} // namespace

QString localizedString(const QString& key)
{
    const auto it = table().constFind(key);
    return it == table().constEnd() ? key : it.value();
}

void setLocalizationTable(QHash<QString, QString> newTable)
{
    table() = std::move(newTable);
}

} // namespace platform::ui
