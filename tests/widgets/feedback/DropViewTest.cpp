// The toast view: its insets for every combination of parts, its taps and
// its pill shape.
#include "widgets/feedback/toasts/DropView.h"
#include "widgets/feedback/toasts/RoundButton.h"
#include "widgets/feedback/toasts/RoundImageView.h"

#include "support/TestEnvironment.h"

#include <QLabel>
#include <QTest>

namespace {

// Checks the toast view on three levels: the metrics function as a plain table, the geometry of
// laid-out widgets, and the effect of mouse clicks and painted pixels. The layout tests size the
// view to its size hint and show it before reading any geometry, since a hidden widget may not be
// laid out yet. This helper supplies a small red image that serves both as toast icon and as
// button icon.
QImage icon()
{
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

TEST(DropViewMetricsTest, InsetsAndSpacingByParts)
{
    // The three flags stand in the argument order of metricsFor().
    struct Case {
        bool icon, subtitle, button;
        DropView::Metrics expected;
    };
    // The eight rows are the 2 x 2 x 2 combinations of parts. The expected values are the inset
    // above and below, the leading inset, the trailing inset and the spacing. An icon brings the
    // leading inset down to 12.5, and an icon together with a button widens the spacing to 20.
    const Case cases[] = {
        {false, false, false, {15, 50, 50, 15}},   {false, true, false, {7.5, 50, 50, 15}},
        {true, false, false, {15, 12.5, 40, 15}},  {true, true, false, {7.5, 12.5, 40, 15}},
        {false, false, true, {10, 40, 10, 15}},    {true, false, true, {10, 12.5, 10, 20}},
        {false, true, true, {7.5, 40, 12.5, 15}},  {true, true, true, {7.5, 12.5, 12.5, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.icon << c.subtitle << c.button);
        EXPECT_EQ(DropView::metricsFor(c.icon, c.subtitle, c.button), c.expected);
    }
}

TEST(DropViewTest, TitleOnlyHasFifteenAboveAndBelowAndFiftyEitherSide)
{
    DropView view(Drop("Project Saved"));
    view.resize(view.sizeHint());
    view.show();
    const QRect stack = view.stackView()->geometry();
    EXPECT_EQ(stack.left(), 50);
    // QRect::right() is left + width - 1, hence the extra 1: in a 200 wide view, a stack at 50
    // that is 100 wide has right() 149, and 200 - 149 - 1 = 50.
    EXPECT_EQ(view.width() - stack.right() - 1, 50);
    EXPECT_EQ(stack.top(), 15);
    EXPECT_EQ(view.height() - stack.bottom() - 1, 15);
    // isVisibleTo() tells whether the part itself is hidden inside the toast, whatever the state
    // of the toast's own window.
    EXPECT_FALSE(view.subtitleLabel()->isVisibleTo(&view));
    EXPECT_FALSE(view.imageView()->isVisibleTo(&view));
    EXPECT_FALSE(view.button()->isVisibleTo(&view));
}

TEST(DropViewTest, FullToastSpacesIconTextAndButtonTwentyApart)
{
    DropView view(Drop("Title", 1, QStringLiteral("Subtitle"), 1, icon(), Drop::Action(icon(), [] {})));
    view.resize(view.sizeHint());
    view.show();
    const QRect image = view.imageView()->geometry();
    const QRect labels = view.labelsStackView()->geometry();
    const QRect button = view.button()->geometry();
    // The source image is 20 x 20, so both sizes are set by the toast and not by the picture.
    EXPECT_EQ(image.size(), QSize(25, 25));
    EXPECT_EQ(button.size(), QSize(35, 35));
    EXPECT_EQ(labels.left() - image.right() - 1, 20);
    EXPECT_EQ(button.left() - labels.right() - 1, 20);
    // The insets are 12.5 and 7.5, but a QRect holds whole pixels, so they read back as 12 and 7.
    EXPECT_EQ(view.stackView()->geometry().left(), 12);
    EXPECT_EQ(view.stackView()->geometry().top(), 7);
}

TEST(DropViewTest, TapsReachTheActionOnlyWhereTheActionSaysSo)
{
    int withIcon = 0, withoutIcon = 0;
    DropView buttonView(Drop("A", 1, std::nullopt, 1, std::nullopt, Drop::Action(icon(), [&] { ++withIcon; })));
    buttonView.resize(buttonView.sizeHint());
    buttonView.show();
    // x = 5 lies inside the leading inset, so the click lands on the toast itself and not on its
    // button.
    QTest::mouseClick(&buttonView, Qt::LeftButton, {}, QPoint(5, buttonView.height() / 2));
    EXPECT_EQ(withIcon, 0);
    QTest::mouseClick(buttonView.button(), Qt::LeftButton);
    EXPECT_EQ(withIcon, 1);

    // An action without an icon gets no button; the whole toast takes the tap instead.
    DropView wholeView(Drop("B", 1, std::nullopt, 1, std::nullopt, Drop::Action(std::nullopt, [&] { ++withoutIcon; })));
    wholeView.resize(wholeView.sizeHint());
    wholeView.show();
    EXPECT_FALSE(wholeView.button()->isVisibleTo(&wholeView));
    QTest::mouseClick(&wholeView, Qt::LeftButton, {}, QPoint(5, wholeView.height() / 2));
    EXPECT_EQ(withoutIcon, 1);

    DropView plain(Drop("C"));
    plain.resize(plain.sizeHint());
    plain.show();
    QTest::mouseClick(&plain, Qt::LeftButton, {}, QPoint(5, plain.height() / 2));
    plain.didTapButton(); // no action: nothing to call, nothing breaks
    EXPECT_EQ(withIcon + withoutIcon, 2);
}

TEST(DropViewTest, PillIsVioletAndItsCornerRadiusFollowsTheSize)
{
    DropView view(Drop("Title"));
    view.show();
    view.resize(200, 50);
    // Half the height at both sizes: 50 / 2 = 25 and 80 / 2 = 40. Resizing after show() proves
    // that the radius is not fixed at the first layout.
    EXPECT_DOUBLE_EQ(view.cornerRadius(), 25.0);
    view.resize(300, 80);
    EXPECT_DOUBLE_EQ(view.cornerRadius(), 40.0);
    const QImage grab = view.grab().toImage();
    // Half way along the top edge the sample misses both the round ends and the title. rgb()
    // leaves alpha out, so this compares the colour alone.
    EXPECT_EQ(grab.pixelColor(grab.width() / 2, 3).rgb(), QColor(0x70, 0x00, 0xFF).rgb());
    // With radius 40 the corner's centre is at (40, 40), about 55 pixels from (1, 1), well beyond
    // the curve.
    EXPECT_EQ(qAlpha(grab.pixel(1, 1)), 0); // outside the rounded corner
}

} // namespace
