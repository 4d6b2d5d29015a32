// Diagnostic output. `debugLog` is the module-wide debug log: it composes
// nothing and writes nothing in a release build. `platformLog` is the console
// log of the older services, whose lines always reach standard error.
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
