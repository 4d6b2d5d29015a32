#include "platform/log/Log.h"

#include <QtGlobal>

namespace platform {

#ifndef NDEBUG
void debugLog(const QString& line)
{
    qDebug("%s", qUtf8Printable(line));
}
#endif

void platformLog(const QString& line)
{
    qInfo("%s", qUtf8Printable(line));
}

} // namespace platform
