// The program's log lines are quiet by default (LogCategories.h). A test that
// captures them holds one of these while it does: every "vistaloom.*"
// category writes at every level, and the rules go back when it ends.
#pragma once

#include <QLoggingCategory>
#include <QString>

namespace testing_support {

class ProgramLogLines {
public:
    ProgramLogLines() { QLoggingCategory::setFilterRules(QStringLiteral("vistaloom.*=true")); }
    ~ProgramLogLines() { QLoggingCategory::setFilterRules(QString()); }
    ProgramLogLines(const ProgramLogLines&) = delete;
    ProgramLogLines& operator=(const ProgramLogLines&) = delete;
};

} // namespace testing_support
