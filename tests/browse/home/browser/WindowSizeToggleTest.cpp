// The expand-window button's decision under its possible owners: the root tab
// bar switching between the popup size and the whole window, owners that
// always answer the popup size, a missing owner, and the strict per-side
// comparison with 1500 × 1200.
#include "browse/home/WindowSizeToggle.h"

#include "app/QuennelViewController.h"
#include "app/coordinator/CoordinatorFixture.h"
#include "SizeOwner.h"
#include "browse/explore/ExploreViewHost.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/ui/PopupContentSize.h"

#include <QPointer>

namespace {

class WindowSizeToggleTest : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        CoordinatorFixture::SetUp();
        app->mvc = editor.get();
        tabBar = QuennelViewController::presentOver(editor.get());
        clock().runAll();
        ASSERT_TRUE(tabBar);
    }

    std::optional<bool> storedFlag()
    {
        return services().defaults().boolIfPresent(QStringLiteral("WINDOW_SIZE_KEY"));
    }

    QPointer<QuennelViewController> tabBar;
};

} // namespace

TEST_F(WindowSizeToggleTest, RootTabBarSwitchesOnItsCurrentSizeNotOnAStoredFlag)
{
    editor->resize(1600, 1250);

    // Presented at 1300 × 900: not larger than the popup size, so the first
    // press takes the whole window.
    EXPECT_EQ(toggleWindowSize(tabBar), true);
    EXPECT_EQ(tabBar->preferredContentSize(), kWholeWindowContentSize);
    EXPECT_TRUE(editor->isMaximized);
    EXPECT_EQ(storedFlag(), true);

    EXPECT_EQ(toggleWindowSize(tabBar), false);
    EXPECT_EQ(tabBar->preferredContentSize(), QSize(1500, 1200));
    EXPECT_FALSE(editor->isMaximized);
    EXPECT_EQ(storedFlag(), false);

    // Exactly 1500 × 1200 counts as the popup size: the next press maximises.
    EXPECT_EQ(toggleWindowSize(tabBar), true);
    EXPECT_EQ(tabBar->preferredContentSize(), kWholeWindowContentSize);

    // The stored flag says maximised, but a sheet set back to a small size
    // by other means is maximised by the next press all the same.
    tabBar->setPreferredContentSize(QSize(900, 700));
    EXPECT_EQ(toggleWindowSize(tabBar), true);
    EXPECT_EQ(tabBar->preferredContentSize(), kWholeWindowContentSize);
}

TEST_F(WindowSizeToggleTest, WithASmallEditorEachPressStillSwitchesBetweenPopupAndWholeWindow)
{
    // The editor column (beside the sidebar) is smaller than the popup: the
    // sheet still fills the window and the next press brings the popup back.
    editor->resize(710, 681);
    for (int press = 0; press < 4; ++press) {
        SCOPED_TRACE(press);
        const bool expands = press % 2 == 0;
        EXPECT_EQ(toggleWindowSize(tabBar), expands);
        EXPECT_EQ(tabBar->preferredContentSize(), expands ? kWholeWindowContentSize : QSize(1500, 1200));
        EXPECT_EQ(editor->isMaximized, expands);
        EXPECT_EQ(storedFlag(), expands);
    }
}

TEST_F(WindowSizeToggleTest, OwnersThatDoNotSwitchAlwaysAnswerThePopupSize)
{
    // The root tab bar without an editor changes nothing.
    app->mvc = nullptr;
    const QSize before = tabBar->preferredContentSize();
    EXPECT_EQ(toggleWindowSize(tabBar), false);
    EXPECT_EQ(tabBar->preferredContentSize(), before);
    EXPECT_FALSE(storedFlag().has_value());

    // The explore host as owner of the screens it presents.
    ExploreViewHost explore;
    for (int press = 0; press < 2; ++press)
        EXPECT_EQ(toggleWindowSize(&explore), false);
}

TEST_F(WindowSizeToggleTest, WithoutAnOwnerNothingHappens)
{
    editor->resize(1600, 1250);
    const QSize before = tabBar->preferredContentSize();
    EXPECT_EQ(toggleWindowSize(nullptr), std::nullopt);
    EXPECT_EQ(tabBar->preferredContentSize(), before);
    EXPECT_FALSE(storedFlag().has_value());
}

TEST(WindowSizeToggleDecision, EachSideIsComparedStrictly)
{
    struct Row {
        const char* name;
        QSize answer;
        bool maximized;
    };
    const Row rows[] = {
        {"popup size", {1500, 1200}, false},
        {"one point wider", {1501, 1200}, true},
        {"one point taller", {1500, 1201}, true},
        {"wider but shorter", {1600, 1000}, true},
        {"taller but narrower", {1000, 1300}, true},
        {"smaller", {1000, 700}, false},
        {"empty answer", {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        classic_test::SizeOwner owner(row.answer);
        EXPECT_EQ(toggleWindowSize(&owner), row.maximized);
        EXPECT_EQ(owner.presses, 1);
    }
}
