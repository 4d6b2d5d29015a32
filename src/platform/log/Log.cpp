#include "platform/log/Log.h"

#include "platform/log/LogCategories.h"

// Warnings and above by default; QT_LOGGING_RULES opens the rest.
Q_LOGGING_CATEGORY(lcDebug, "vistaloom.debug", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlatform, "vistaloom.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWidgets, "vistaloom.widgets", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCanvas, "vistaloom.canvas", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSettings, "vistaloom.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(lcEditor, "vistaloom.editor", QtWarningMsg)

namespace platform {

#ifndef NDEBUG
void debugLog(const QString& line)
{
    qCDebug(lcDebug, "%s", qUtf8Printable(line));
}
#endif

void platformLog(const QString& line)
{
    qCInfo(lcPlatform, "%s", qUtf8Printable(line));
}

} // namespace platform
