// The program's log lines stay off the terminal unless asked for: every
// category writes warnings but neither info nor debug lines by default, the
// logging rules (as QT_LOGGING_RULES gives them) turn them on, and the
// console log of the older services follows its category.
#include "platform/log/Log.h"
#include "platform/log/LogCategories.h"

#include "support/LogLines.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList captured;
void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    captured << QStringLiteral("%1 %2 %3").arg(int(type)).arg(QString::fromLatin1(context.category), message);
}

class CapturedMessages {
public:
    CapturedMessages() : previous_(qInstallMessageHandler(capture)) { captured.clear(); }
    ~CapturedMessages() { qInstallMessageHandler(previous_); }

private:
    QtMessageHandler previous_;
};

struct CategoryRow {
    const char* name;
    const QLoggingCategory& (*category)();
};

const CategoryRow kCategories[] = {
    {"vistaloom.debug", lcDebug},       {"vistaloom.platform", lcPlatform}, {"vistaloom.widgets", lcWidgets},
    {"vistaloom.canvas", lcCanvas},     {"vistaloom.settings", lcSettings}, {"vistaloom.editor", lcEditor},
};

TEST(LogCategories, QuietByDefaultButForWarningsAndOpenedByTheRules)
{
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        GTEST_SKIP() << "the environment sets its own logging rules";
    for (const CategoryRow& row : kCategories) {
        SCOPED_TRACE(row.name);
        const QLoggingCategory& category = row.category();
        EXPECT_STREQ(category.categoryName(), row.name);
        EXPECT_FALSE(category.isDebugEnabled());
        EXPECT_FALSE(category.isInfoEnabled());
        EXPECT_TRUE(category.isWarningEnabled());
        EXPECT_TRUE(category.isCriticalEnabled());
        {
            testing_support::ProgramLogLines open;
            EXPECT_TRUE(category.isDebugEnabled());
            EXPECT_TRUE(category.isInfoEnabled());
        }
        EXPECT_FALSE(category.isInfoEnabled()) << "the rules go back";
    }

    // One category on by name, as QT_LOGGING_RULES="vistaloom.editor.info=true" asks.
    QLoggingCategory::setFilterRules(QStringLiteral("vistaloom.editor.info=true"));
    EXPECT_TRUE(lcEditor().isInfoEnabled());
    EXPECT_FALSE(lcEditor().isDebugEnabled());
    EXPECT_FALSE(lcSettings().isInfoEnabled());
    QLoggingCategory::setFilterRules(QString());
}

TEST(LogCategories, TheServicesConsoleLogWritesOnlyWhenItsCategoryIsOn)
{
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        GTEST_SKIP() << "the environment sets its own logging rules";
    CapturedMessages messages;
    platform::platformLog(QStringLiteral("a quiet line"));
    qCWarning(lcPlatform, "a warning");
    EXPECT_EQ(captured, QStringList{QStringLiteral("%1 vistaloom.platform a warning").arg(int(QtWarningMsg))});

    captured.clear();
    testing_support::ProgramLogLines open;
    platform::platformLog(QStringLiteral("an asked-for line"));
    EXPECT_EQ(captured, QStringList{QStringLiteral("%1 vistaloom.platform an asked-for line").arg(int(QtInfoMsg))});
}

} // namespace
