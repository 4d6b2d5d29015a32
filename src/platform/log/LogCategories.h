// The program's logging categories, one per area that writes log lines.
// Debug and info lines are off unless asked for and warnings are on, so an
// ordinary start writes nothing to the terminal. QT_LOGGING_RULES turns lines
// on, for example QT_LOGGING_RULES="vistaloom.*=true" for all of them or
// QT_LOGGING_RULES="vistaloom.editor.info=true" for the editor's.
#pragma once

#include <QLoggingCategory>

// The module-wide debug log of debug builds (`platform::debugLog`).
Q_DECLARE_LOGGING_CATEGORY(lcDebug)
// The console log of the older services (`platform::platformLog`).
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcWidgets)
Q_DECLARE_LOGGING_CATEGORY(lcCanvas)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcEditor)
