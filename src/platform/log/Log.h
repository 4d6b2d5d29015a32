// Diagnostic output. `debugLog` is the module-wide debug log: it composes
// nothing and writes nothing in a release build. `platformLog` is the console
// log of the older services. Both write through quiet logging categories
// (LogCategories.h), whose lines show only when QT_LOGGING_RULES asks.
#pragma once

#include <QString>

namespace platform {

#ifdef NDEBUG
inline void debugLog(const QString&) {}
#else
void debugLog(const QString& line);
#endif

void platformLog(const QString& line);

} // namespace platform
