// The marquee label on the offscreen platform and the virtual clock:
// defaults, sizing and the scrolling rule, relayout per type, the scroll
// cycle (hold, tap, one-pass types, window removal), notices addressed to the
// owning screen, and text points.
#include "widgets/controls/marquee/MarqueeLabel.h"

#include "support/TestEnvironment.h"

#include <QFontMetricsF>
#include <QTest>

#include <cmath>

namespace {

// Has to stay wider than 200 points in testFont(): make() builds labels 200 wide by default, and
// the scrolling tests need a text that overflows them.
const QString longText = QStringLiteral("A long headline that certainly does not fit into two hundred points");

// Counts cycles through the two protected hooks. began goes up at a cycle's start; ended gets the
// flag passed at its end, true for a pass that ran through and false for one cut short, as when
// the window is hidden.
class CountingLabel : public MarqueeLabel {
public:
    using MarqueeLabel::MarqueeLabel;
    int began = 0;
    QList<bool> ended;

protected:
    void scrollCycleWillBegin() override { ++began; }
    void scrollCycleDidEnd(bool finished) override { ended.append(finished); }
};

// Family and pixel size are pinned so that the labels and textWidth() measure with the same font.
// With the default font the expected frames would depend on the platform.
QFont testFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    return font;
}

class MarqueeLabelTest : public testing_support::ServicesTest {
protected:
    QWidget host;
    // The host owns the label, so tests don't delete it. Qt keeps a child hidden when it is made
    // under an already visible parent, so labels made after host.show() need their own show().
    // ContinuousCycleRepeats counts on these setters starting no cycle while the label is hidden.
    CountingLabel* make(MarqueeType type, const QString& text = longText, int width = 200)
    {
        auto* label = new CountingLabel(QRect(0, 0, width, 30), &host);
        label->setFont(testFont());
        label->setType(type);
        label->setText(text);
        return label;
    }
    // Rounded up to whole points, which is also what the label's frames are expected to hold, so
    // the tests can compare them with EXPECT_EQ. The int() conversions elsewhere lose nothing for
    // the same reason.
    double textWidth(const QString& text) const
    {
        return std::ceil(QFontMetricsF(testFont()).horizontalAdvance(text));
    }
};

TEST_F(MarqueeLabelTest, DefaultsAndFadeCap)
{
    MarqueeLabel plain;
    EXPECT_EQ(plain.type(), MarqueeType::continuous);
    EXPECT_EQ(plain.speed().kind, MarqueeLabel::SpeedLimit::Kind::duration);
    EXPECT_EQ(plain.scrollDuration(), 7.0);
    EXPECT_EQ(plain.animationDelay(), 1.0);
    EXPECT_EQ(plain.animationCurve(), MarqueeCurve::linear);
    EXPECT_EQ(plain.fadeLength(), 0.0);
    EXPECT_EQ(plain.leadingBuffer(), 0.0);
    EXPECT_EQ(plain.trailingBuffer(), 0.0);
    EXPECT_EQ(plain.sublabel()->property("tag").toInt(), 700);

    // The fade is capped at half the width: 80 asked for on a label 100 wide gives 50.
    MarqueeLabel capped(QRect(0, 0, 100, 20), MarqueeLabel::SpeedLimit::rate(30), 80);
    EXPECT_EQ(capped.fadeLength(), 50.0);
    EXPECT_EQ(capped.scrollRate(), 30.0);
    EXPECT_EQ(capped.scrollDuration(), 0.0);

    plain.setNumberOfLines(3);
    EXPECT_EQ(plain.numberOfLines(), 1);
    // Speed is either a rate or a duration. Setting one replaces the other, which then reads 0
    // rather than a converted value.
    plain.setScrollRate(40);
    EXPECT_EQ(plain.scrollDuration(), 0.0);
    EXPECT_EQ(plain.scrollRate(), 40.0);
    plain.setScrollDuration(3);
    EXPECT_EQ(plain.scrollRate(), 0.0);
}

TEST_F(MarqueeLabelTest, NeedsScrollingRule)
{
    // setup runs after the font and text are set and before needsScrolling() is asked, so a row
    // begins with an ordinary label and changes just what its name says.
    struct Row {
        const char* name;
        QString text;
        int width;
        std::function<void(MarqueeLabel&)> setup;
        bool expected;
    };
    const QString word = QStringLiteral("Fits");
    // The exact width marks the boundary: a text as wide as the label rests, and one point less
    // room, or one point of leading buffer, makes it scroll.
    const int exact = int(textWidth(word));
    const Row rows[] = {
        {"empty never scrolls, even forced", QString(), 200, [](MarqueeLabel& l) { l.setForceScrolling(true); }, false},
        {"too wide scrolls", longText, 200, [](MarqueeLabel&) {}, true},
        {"speed 0 never scrolls", longText, 200, [](MarqueeLabel& l) { l.setScrollDuration(0); }, false},
        {"labelize never scrolls", longText, 200, [](MarqueeLabel& l) { l.setLabelize(true); }, false},
        {"exactly as wide does not scroll", word, exact, [](MarqueeLabel&) {}, false},
        {"one point narrower scrolls", word, exact - 1, [](MarqueeLabel&) {}, true},
        {"the leading buffer counts", word, exact, [](MarqueeLabel& l) { l.setLeadingBuffer(1); }, true},
        {"forced scrolls when it fits", word, 200, [](MarqueeLabel& l) { l.setForceScrolling(true); }, true},
        {"fits at the minimum scale", longText, 200,
         [](MarqueeLabel& l) {
             // A tenth of the text's width fits into 200 points, so shrinking takes the place of
             // scrolling. At 0.9, in the next row, the shrunken text is still too wide and the
             // label scrolls.
             l.setAdjustsFontSizeToFitWidth(true);
             l.setMinimumScaleFactor(0.1);
         },
         false},
        {"too wide even at the minimum scale", longText, 200,
         [](MarqueeLabel& l) {
             l.setAdjustsFontSizeToFitWidth(true);
             l.setMinimumScaleFactor(0.9);
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MarqueeLabel label(QRect(0, 0, row.width, 30));
        label.setFont(testFont());
        label.setText(row.text);
        row.setup(label);
        EXPECT_EQ(label.needsScrolling(), row.expected);
    }
    MarqueeLabel scaled(QRect(0, 0, 200, 30));
    scaled.setFont(testFont());
    scaled.setText(longText);
    scaled.setAdjustsFontSizeToFitWidth(true);
    scaled.setMinimumScaleFactor(0.1);
    // The answer is dropped here; what matters is the sublabel's factor after the call. It takes
    // over 0.1 when the scaled text fits, but 1.0 when the label scrolls, so that a scrolling text
    // is not shrunk as well.
    scaled.needsScrolling();
    EXPECT_EQ(scaled.sublabelMinimumScaleFactor(), 0.1); // shrinks the text to fit
    scaled.setMinimumScaleFactor(0.9);
    scaled.needsScrolling();
    EXPECT_EQ(scaled.sublabelMinimumScaleFactor(), 1.0); // scrolls unscaled

    MarqueeLabel huge;
    huge.setFont(testFont());
    huge.setText(longText.repeated(20));
    // The measured text size stops at 5461 points, while sizeHint() below reports the full width
    // plus the leading buffer of 12. The two are not interchangeable for very long texts.
    EXPECT_EQ(huge.expectedTextSize().width(), 5461.0);
    huge.setLeadingBuffer(12);
    EXPECT_EQ(huge.sizeHint().width(), int(textWidth(longText.repeated(20))) + 12);
}

TEST_F(MarqueeLabelTest, RelayoutPerType)
{
    host.resize(400, 100);
    CountingLabel* left = make(MarqueeType::left);
    CountingLabel* right = make(MarqueeType::right);
    CountingLabel* continuous = make(MarqueeType::continuous);
    CountingLabel* reverse = make(MarqueeType::continuousReverse);
    host.show();
    const double E = textWidth(longText);
    // Away offsets are relative to the home frame. Were E 500, the left label would start at 0 and
    // move by -300, bringing the text's right end to the label's right edge; the right label would
    // start at -300 and move by 300 to reach 0.
    EXPECT_EQ(left->homeLabelFrame(), QRectF(0, 0, E, 30));
    EXPECT_EQ(left->awayOffset(), 200 - E);
    EXPECT_TRUE(left->sublabel()->alignment() & Qt::AlignLeft);
    EXPECT_EQ(right->homeLabelFrame().x(), 200 - E);
    EXPECT_EQ(right->awayOffset(), E - 200);
    EXPECT_TRUE(right->sublabel()->alignment() & Qt::AlignRight);
    EXPECT_EQ(continuous->awayOffset(), -E);
    // E is above 200, so 200 / E rounds up to 1 and there are two copies: the one moving out and
    // the one that follows. They stand E apart because both buffers are 0. The reverse label has
    // the same distances with the sign turned.
    EXPECT_EQ(continuous->instanceCount(), int(std::ceil(200 / E)) + 1);
    EXPECT_EQ(continuous->instanceShift(), E);
    EXPECT_EQ(reverse->awayOffset(), E);
    EXPECT_EQ(reverse->instanceShift(), -E);

    // A text that fits a right-to-left label keeps its buffer at the right.
    CountingLabel* fits = make(MarqueeType::rightLeft, QStringLiteral("Hi"));
    // The buffer of 10 comes off the 200 points of width, leaving a frame of 190 at x 0. The host
    // is already visible, hence the separate show().
    fits->setLeadingBuffer(10);
    fits->show();
    EXPECT_EQ(fits->homeLabelFrame(), QRectF(0, 0, 190, 30));
    EXPECT_EQ(fits->awayOffset(), 0.0);
    EXPECT_FALSE(fits->hasScrollAnimation());
}

TEST_F(MarqueeLabelTest, ContinuousCycleRepeats)
{
    CountingLabel* label = make(MarqueeType::continuous);
    host.show();
    ASSERT_TRUE(label->hasScrollAnimation());
    EXPECT_EQ(label->began, 1);
    clock().advance(0.5);
    EXPECT_FALSE(label->isScrolledAway()); // resting for the delay
    clock().advance(4.0);                  // 1 s delay + half of the 7 s pass
    ASSERT_TRUE(label->scrollProgress().has_value());
    EXPECT_NEAR(*label->scrollProgress(), 0.5, 0.02);
    EXPECT_TRUE(label->isScrolledAway());
    // 8.5 s have now passed. A cycle takes 1 s of delay plus 7 s of movement, so the second one
    // began at 8 s and the first has reported a finished end.
    clock().advance(4.0);
    EXPECT_EQ(label->began, 2);
    EXPECT_EQ(label->ended, QList<bool>{true});

    // Pause holds the text where it stands; resume goes on from there.
    clock().advance(3.0);
    label->pauseScrolling();
    ASSERT_TRUE(label->scrollPaused());
    const double held = *label->scrollProgress();
    clock().advance(2.0);
    EXPECT_DOUBLE_EQ(*label->scrollProgress(), held);
    label->resumeScrolling();
    clock().advance(0.5);
    EXPECT_GT(*label->scrollProgress(), held);
}

TEST_F(MarqueeLabelTest, LeftScrollsOnceAndStaysAway)
{
    CountingLabel* label = make(MarqueeType::left);
    host.show();
    // Start rest, movement and end rest make 1 + 7 + 1 = 9 s, so 9.1 s is just past the end of the
    // pass.
    clock().advance(9.1); // 2 d + D
    EXPECT_TRUE(label->isScrolledAway());
    EXPECT_TRUE(label->hasScrollAnimation()); // kept, filling forwards
    clock().advance(20);
    EXPECT_EQ(label->began, 1);
    // The last key frame must hold: 20 s later the text still stands at home plus the away offset,
    // and began shows that no second pass started.
    EXPECT_NEAR(label->presentationPosition()->x(), label->homeLabelFrame().x() + label->awayOffset(), 1e-9);
    label->setText(longText + QStringLiteral(" again")); // a relayout returns home
    EXPECT_EQ(label->began, 2);
    EXPECT_FALSE(label->isScrolledAway());
}

TEST_F(MarqueeLabelTest, HoldAndTapToScroll)
{
    CountingLabel* held = make(MarqueeType::leftRight);
    held->setHoldScrolling(true);
    held->setFadeLength(10);
    host.show();
    EXPECT_FALSE(held->hasScrollAnimation());
    EXPECT_TRUE(held->hasMask()); // the text rests with its mask
    EXPECT_EQ(held->textPoint(QPointF(5, 7)), QPointF(5, 7)); // nothing moves it
    // An explicit start overrides the hold, which otherwise keeps the shown label from scrolling
    // by itself.
    held->startScrollNow();
    EXPECT_TRUE(held->hasScrollAnimation());

    CountingLabel* tapped = make(MarqueeType::leftRight);
    tapped->setTapToScroll(true);
    tapped->show();
    // Tap-to-scroll does not stop the first pass: it begins on show, and a tap is needed for
    // further ones.
    EXPECT_EQ(tapped->began, 1);
    clock().advance(16.1); // one pass of a left-right label, back home, no repeat
    EXPECT_FALSE(tapped->hasScrollAnimation());
    clock().advance(20);
    EXPECT_EQ(tapped->began, 1);
    QTest::mouseClick(tapped, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(tapped->began, 2);
    // One second of delay and two of movement put the text away from home, the state in which a
    // tap has to be ignored.
    clock().advance(3.0);
    ASSERT_TRUE(tapped->isScrolledAway());
    QTest::mouseClick(tapped, Qt::LeftButton, {}, QPoint(10, 10)); // away: nothing
    EXPECT_EQ(tapped->began, 2);
    // 17 s after the tap the 16 s pass is over. An unchanged count shows that the ignored click
    // was not saved up for later.
    clock().advance(14.0);
    EXPECT_EQ(tapped->began, 2);
}

TEST_F(MarqueeLabelTest, LeavingTheWindowStops)
{
    CountingLabel* label = make(MarqueeType::continuous);
    // Without a fade length there would be no mask, and the checks of the resting colours below
    // would have nothing to look at.
    label->setFadeLength(12);
    host.show();
    clock().advance(3.0);
    ASSERT_TRUE(label->isScrolledAway());
    host.hide();
    EXPECT_FALSE(label->hasScrollAnimation());
    EXPECT_FALSE(label->isScrolledAway());
    EXPECT_EQ(label->ended.last(), false);
    EXPECT_TRUE(label->hasMask());
    EXPECT_EQ(label->maskAlphas(), (FadeAlphas{1, 1, 1, 0})); // resting colours, no animation
    EXPECT_FALSE(label->hasFadeAnimation());
    // Long enough for several cycles of 8 s, so a restart left behind by the hidden window would
    // show up in began.
    clock().advance(30);
    EXPECT_EQ(label->began, 1);
}

TEST_F(MarqueeLabelTest, NoticesReachOnlyTheOwningScreen)
{
    QWidget other;
    auto* mine = make(MarqueeType::continuous);
    auto* theirs = new CountingLabel(QRect(0, 0, 200, 30), &other);
    theirs->setFont(testFont());
    theirs->setText(longText);
    host.show();
    other.show();
    // Notices are addressed through this owner. The two labels sit under different top-level
    // widgets, so a notice for host must leave the other label alone.
    ASSERT_EQ(mine->owningController(), &host);
    MarqueeLabel::labelizeLabels(&host);
    EXPECT_TRUE(mine->labelize());
    EXPECT_FALSE(theirs->labelize());
    EXPECT_FALSE(mine->hasScrollAnimation()); // a plain label now
    MarqueeLabel::animateLabels(&host);
    EXPECT_FALSE(mine->labelize());
    EXPECT_TRUE(mine->hasScrollAnimation());
    // Read just before the restart, since the other label has begun cycles of its own; only a
    // change caused by the notice may count.
    const int before = theirs->began;
    MarqueeLabel::restartLabels(&host);
    EXPECT_EQ(theirs->began, before);
}

TEST_F(MarqueeLabelTest, FadeLengthChangeMovesTheStopsAndAnimates)
{
    CountingLabel* label = make(MarqueeType::left);
    // Holding keeps the text at rest, so the stops are read without a scroll running. They are
    // shares of the width: 10 / 200 = 0.05 and 20 / 200 = 0.1, with the trailing stop at 1 - 0.1 =
    // 0.9.
    label->setHoldScrolling(true);
    host.show();
    label->setFadeLength(10);
    EXPECT_FLOAT_EQ(label->maskLocations()[1], 0.05f);
    label->setFadeLength(20);
    EXPECT_FLOAT_EQ(label->maskLocations()[1], 0.1f);
    EXPECT_FLOAT_EQ(label->maskLocations()[2], 0.9f);
    label->setFadeLength(0);
    EXPECT_FALSE(label->hasMask());
}

TEST_F(MarqueeLabelTest, TextPointWhileScrolling)
{
    CountingLabel* label = make(MarqueeType::continuous);
    host.show();
    // The delay and half of the 7 s pass, so the text is in mid-movement and its drawn position
    // differs from its home frame.
    clock().advance(1.0 + 3.5);
    const QPointF origin = *label->presentationPosition();
    const double w = label->homeLabelFrame().width();
    const auto point = label->textPoint(origin + QPointF(5, 3));
    ASSERT_TRUE(point.has_value());
    EXPECT_NEAR(point->x(), 5, 1e-9);
    const auto copy = label->textPoint(origin + QPointF(w + 7, 3)); // the next copy, gap 0
    ASSERT_TRUE(copy.has_value());
    EXPECT_NEAR(copy->x(), 7, 1e-9);

    CountingLabel* reverse = make(MarqueeType::continuousReverse);
    // The trailing buffer opens a gap of 20 between copies. The copy on the left then starts at
    // -(rw + 20) from the moving text, and a point at -10 falls between the two and maps to no
    // text.
    reverse->setTrailingBuffer(20);
    reverse->show();
    clock().advance(1.0 + 3.5);
    const QPointF o = *reverse->presentationPosition();
    const double rw = reverse->homeLabelFrame().width();
    const auto left = reverse->textPoint(o + QPointF(-(rw + 20) + 4, 0)); // drawn copy on the left
    ASSERT_TRUE(left.has_value());
    EXPECT_NEAR(left->x(), 4, 1e-9);
    EXPECT_FALSE(reverse->textPoint(o + QPointF(-10, 0)).has_value()); // in the gap
}

TEST_F(MarqueeLabelTest, DemoScreenShowsALongText)
{
    ViewControllerxxxx screen;
    // Text and geometry are in place without the screen being shown.
    EXPECT_EQ(screen.label()->text(), "This is a long text that will scroll horizontally");
    EXPECT_EQ(screen.label()->geometry(), QRect(0, 0, 200, 30));
    MarqueeLabelx plain;
    EXPECT_DOUBLE_EQ(plain.timeIntervalFactor, 0.2);
}

} // namespace
