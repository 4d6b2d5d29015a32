// Quitting the program right after a grading change: the change is kept,
// the quit is clean, and the next start shows it again.

#include "AppRunFixture.h"

#include "editor/panels/ParameterRowView.h"
#include "model/OEImage.h"
#include "model/RenderCoreInterface.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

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
