// The loading indicator facade: raw values, the timing table and the
// development views.
#include "widgets/feedback/loading/LoadingAnimationView.h"
#include "widgets/feedback/loading/LoadingIndicator.h"
#include "widgets/feedback/loading/LoadingPreviewView.h"
#include "widgets/feedback/loading/LoadingShowcaseView.h"

#include "support/TestEnvironment.h"

#include <QLabel>

namespace {

// The indicators inside `root` (the facade has no meta-object of its own to find it by).
QList<LoadingIndicator*> indicatorsIn(QWidget* root)
{
    QList<LoadingIndicator*> found;
    // findChildren() searches all levels below the root and keeps the order of the children, which
    // the checks by index further down rely on.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // qobject_cast and a typed findChildren() would need the class's own meta-object, so the
        // C++ type is tested instead.
        if (auto* indicator = dynamic_cast<LoadingIndicator*>(w))
            found << indicator;
    }
    return found;
}

using A = LoadingIndicator::LoadingAnimation;
using Size = LoadingIndicator::Size;
using Speed = LoadingIndicator::Speed;

TEST(LoadingIndicatorTest, RawValuesRoundTripAndMismatchesGiveNoCase)
{
    // Each lookup returns an optional that is empty when no case has exactly this raw value.
    EXPECT_EQ(LoadingIndicator::sizeFromRawValue(25), Size::small);
    EXPECT_EQ(LoadingIndicator::speedFromRawValue(0.25), Speed::fast);
    EXPECT_EQ(LoadingIndicator::animationFromRawValue("threeBalls"), A::threeBalls);
    EXPECT_FALSE(LoadingIndicator::sizeFromRawValue(75).has_value());
    // 0.3 is close to the 0.25 of the fast speed, but values are not rounded to the nearest case.
    EXPECT_FALSE(LoadingIndicator::speedFromRawValue(0.3).has_value());
    // Names are compared with regard to upper and lower case.
    EXPECT_FALSE(LoadingIndicator::animationFromRawValue("ThreeBalls").has_value());
    // Looks each animation up by its own raw value, so two cases sharing a name would be noticed.
    for (A a : LoadingIndicator::allAnimations())
        EXPECT_EQ(LoadingIndicator::animationFromRawValue(LoadingIndicator::rawValue(a)), a);
    EXPECT_EQ(LoadingIndicator::allSizes().size(), 4);
    EXPECT_EQ(LoadingIndicator::allSpeeds().size(), 3);
    EXPECT_DOUBLE_EQ(LoadingIndicator::rawValue(Size::extraLarge), 150);
    EXPECT_DOUBLE_EQ(LoadingIndicator::rawValue(Speed::slow), 1.0);
}

class LoadingTableTest : public testing_support::ServicesTest {};

TEST_F(LoadingTableTest, EveryAnimationGetsItsTimingCountAndSquareFrame)
{
    // factor is multiplied by the speed's raw value to give the expected timing. A count of 0
    // marks a row whose maxCounter is not checked.
    struct Row {
        const char* raw;
        double factor;
        int count;
    };
    // Written out independently of the implementation's table.
    const Row rows[] = {
        {"threeBalls", 1, 3},       {"threeBallsRotation", 1.5, 3}, {"threeBallsBouncing", 0.5, 3},
        {"threeBallsTriangle", 2, 3}, {"fiveLines", 0.5, 5},        {"fiveLinesChronological", 1, 5},
        {"fiveLinesWave", 1, 5},    {"fiveLinesCenter", 1, 5},      {"fiveLinesPulse", 0.5, 5},
        {"pulse", 4, 3},            {"pulseOutline", 4, 3},         {"pulseOutlineRepeater", 4, 3},
        {"circleTrim", 4, 0},       {"circleRunner", 4, 0},         {"circleBlinks", 0.5, 7},
        {"circleBars", 0.25, 10},   {"doubleHelix", 2, 10},         {"bar", 4, 0},
        {"barStripes", 4, 0},       {"text", 0.25, 10},             {"heart", 2, 0},
    };
    // Has to stop the test on a mismatch, because the loop below picks animations by row number
    // and would read past the end of a shorter list.
    ASSERT_EQ(LoadingIndicator::allAnimations().size(), 21);
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.raw);
        // Rows and animations are paired by position, so the order of allAnimations() is tested
        // along with its contents.
        const A animation = LoadingIndicator::allAnimations()[index++];
        EXPECT_EQ(LoadingIndicator::rawValue(animation), row.raw);
        for (Speed speed : LoadingIndicator::allSpeeds()) {
            LoadingIndicator indicator(animation, Qt::white, Size::large, speed);
            const LoadingAnimationView* view = indicator.content();
            // Ends the test on a null view before the lines below use it.
            ASSERT_TRUE(view);
            // For "pulse" at the fast speed this is 0.25 x 4 = 1 s.
            EXPECT_DOUBLE_EQ(view->timing, LoadingIndicator::rawValue(speed) * row.factor);
            EXPECT_EQ(view->frame, QSizeF(100, 100));
            EXPECT_EQ(view->height(), 100);
            EXPECT_GE(view->width(), 100); // text may reach past its square
            EXPECT_EQ(view->primaryColor, QColor(Qt::white));
            if (row.count > 0) {
                EXPECT_EQ(view->maxCounter, row.count);
            }
        }
    }
}

TEST_F(LoadingTableTest, WorkedTimings)
{
    // The normal speed is 0.5, so the helix gets 0.5 x 2 = 1.0, the bars at the fast speed 0.25 x
    // 0.25 = 0.0625 and the slow bar 1.0 x 4 = 4.0. Each temporary indicator lives to the end of
    // its statement, long enough for its view to be read.
    EXPECT_DOUBLE_EQ(LoadingIndicator(A::doubleHelix, Qt::white, Size::medium, Speed::normal).content()->timing, 1.0);
    EXPECT_DOUBLE_EQ(LoadingIndicator(A::circleBars, Qt::white, Size::medium, Speed::fast).content()->timing, 0.0625);
    EXPECT_DOUBLE_EQ(LoadingIndicator(A::bar, Qt::white, Size::medium, Speed::slow).content()->timing, 4.0);
    LoadingIndicator facade(A::text, Qt::red, Size::small, Speed::slow);
    // The facade exposes size and speed as raw numbers, not as the enum cases it was given.
    EXPECT_DOUBLE_EQ(facade.size, 25);
    EXPECT_DOUBLE_EQ(facade.speed, 1.0);
}

TEST_F(LoadingTableTest, ShowcaseListsAllAnimationsInOrderAndPreviewEverySizeAndSpeed)
{
    LoadingShowcaseView showcase;
    QStringList names;
    for (QLabel* label : showcase.widget()->findChildren<QLabel*>())
        names << label->text();
    // Exactly one label per animation, which also means that no indicator, not even the text one,
    // contains a QLabel of its own.
    EXPECT_EQ(names.size(), 21);
    // A label is the raw value with a dot in front.
    EXPECT_EQ(names.first(), ".threeBalls");
    EXPECT_EQ(names.last(), ".heart");
    EXPECT_EQ(indicatorsIn(showcase.widget()).size(), 21);

    LoadingPreviewView preview(A::pulse);
    EXPECT_EQ(preview.sizes.size(), 4);
    EXPECT_EQ(preview.speeds.size(), 3);
    const auto indicators = indicatorsIn(preview.widget());
    // Four sizes and three speeds give seven indicators. The checks by index below need this many,
    // so a mismatch ends the test here.
    ASSERT_EQ(indicators.size(), 7);
    // The sizes come first, so index 3 is the last of them, extra large, and index 4 is the first
    // speed, slow.
    EXPECT_DOUBLE_EQ(indicators[3]->size, 150);
    EXPECT_DOUBLE_EQ(indicators[4]->speed, 1.0);
}

} // namespace
