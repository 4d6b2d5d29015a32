// Quitting the program right after a grading change: the change is kept,
// the quit is clean, and the next start shows it again, whether the window
// is closed, the Quit item's key is pressed or a signal asks the process to
// end (a logout, Ctrl+C in a terminal).

#include "AppRunFixture.h"

#include "editor/panels/ParameterRowView.h"
#include "model/OEImage.h"
#include "model/RenderCoreInterface.h"
#include "platform/instance/QuitSignals.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <csignal>

#include <unistd.h>

namespace {

// The visible grading row whose caption is `title`.
ParameterRowView* visibleGradingRow(QWidget* window, const QString& title)
{
    if (!window)
        return nullptr;
    for (ParameterRowView* row : window->findChildren<ParameterRowView*>())
        if (row->isVisible() && row->titleLabel() && row->titleLabel()->text() == title)
            return row;
    return nullptr;
}

float baseExposure()
{
    RenderCoreInterface* core = RenderCoreInterface::shared();
    const std::shared_ptr<OEImage> base = core ? core->image() : nullptr;
    return base && base->ip ? base->ip->exposure : -100.f;
}

} // namespace

TEST_F(AppRunFixture, aGradingChangeMadeJustBeforeQuittingIsThereAfterTheNextStart)
{
    seedEarlierUse();
    launch();
    ASSERT_TRUE(window() && window()->isVisible());

    ParameterRowView* exposure = visibleGradingRow(window(), QStringLiteral("Exposure"));
    ASSERT_NE(exposure, nullptr) << "the adjustments sidebar shows the Exposure row";
    QLineEdit* field = exposure->field();
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("0.5"));
    QTest::keyClick(field, Qt::Key_Return);
    // No time passes on the clock: the quit comes before any queued write or save.
    EXPECT_EQ(closeWindowAndQuit(), 0);

    launch();
    EXPECT_FLOAT_EQ(baseExposure(), 0.5f) << "the session brought the change back";
    ParameterRowView* again = visibleGradingRow(window(), QStringLiteral("Exposure"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->field()->text(), ParameterRowView::formatted(0.5));
    EXPECT_EQ(closeWindowAndQuit(), 0);
}

TEST_F(AppRunFixture, theQuitItemAndTheEndSignalsRunTheQuitOrder)
{
    struct Row {
        const char* name;
        std::function<void(QWidget* window)> quit;
    };
    const Row rows[] = {
        {"Quit Vistaloom (Ctrl+Q)",
         [](QWidget* window) { QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier); }},
        {"SIGTERM", [](QWidget*) { ::kill(::getpid(), SIGTERM); }},
        {"SIGINT", [](QWidget*) { ::kill(::getpid(), SIGINT); }},
    };
    seedEarlierUse();
    double value = 0.25;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // As the program's entry makes them, for each run.
        const auto quitSignals = std::make_unique<platform::QuitSignals>();
        launch();
        ASSERT_TRUE(window() && window()->isVisible());
        ParameterRowView* exposure = visibleGradingRow(window(), QStringLiteral("Exposure"));
        ASSERT_NE(exposure, nullptr);
        QLineEdit* field = exposure->field();
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, QString::number(value));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(quitBy([&] { row.quit(window()); }), 0) << "the event loop ended by itself";

        launch();
        EXPECT_FLOAT_EQ(baseExposure(), float(value)) << "the session brought the change back";
        EXPECT_EQ(closeWindowAndQuit(), 0);
        value += 0.25;
    }
}
