// Button helpers and small views: the slider's detent table, the busy spinner,
// the tap guard, border properties, kerned titles, the drawer's mask, the
// gradient view and the highlight look.
#include "widgets/feedback/helpers/ButtonHelpers.h"
#include "widgets/feedback/helpers/DrawerView.h"
#include "widgets/feedback/helpers/GradientView.h"
#include "widgets/feedback/helpers/HomeTableView.h"
#include "widgets/feedback/helpers/PDLButton.h"
#include "widgets/feedback/helpers/PDLSlider.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include "support/TestEnvironment.h"

#include <QPushButton>
#include <QTest>

namespace {

class ButtonHelpersTest : public testing_support::ServicesTest {};

// One call of playHaptic(): the slider's range, the resting value it should stick to, the raw
// position, and the value it should return.
struct HapticRow {
    const char* name;
    float minimum, maximum, rest, raw;
    float expected;
};

TEST_F(ButtonHelpersTest, PlayHapticSticksAtRestAndStaysInRange)
{
    // The dead zone reaches 5 percent of the span to each side of rest: 0.1 for a span of 2, 0.05
    // for a span of 1. Outside it the remaining distance is multiplied by 1.1111112, so raw 1.5
    // gives 1 + (0.5 - 0.1) * 1.1111112, about 1.444. With rest at one end the product can
    // overshoot: (1 - 0.05) * 1.1111112 is about 1.056 and has to be cut to 1.
    const HapticRow rows[] = {
        {"inside dead zone low", 0, 2, 1, 0.9f, 1.0f},
        {"inside dead zone high", 0, 2, 1, 1.1f, 1.0f},
        {"faster outside", 0, 2, 1, 1.5f, 1.0f + 0.4f * 1.1111112f},
        {"top end maps onto the end", 0, 2, 1, 2.0f, 2.0f},
        {"bottom end maps onto the end", 0, 2, 1, 0.0f, 0.0f},
        {"rest at the bottom cannot run past the top", 0, 1, 0, 1.0f, 1.0f},
        {"rest at the top cannot run below the bottom", -1, 0, 0, -1.0f, -1.0f},
        {"just outside", 0, 1, 0, 0.5f, 0.45f * 1.1111112f},
    };
    for (const HapticRow& row : rows) {
        SCOPED_TRACE(row.name);
        PDLSlider slider;
        slider.setRange(row.minimum, row.maximum);
        const float value = slider.playHaptic(row.rest, row.raw, row.maximum - row.minimum);
        EXPECT_NEAR(value, row.expected, 1e-5);
        // The limits are checked without a tolerance, so the result has to be clamped after the
        // scaling; a small float overshoot would fail here.
        EXPECT_GE(value, row.minimum);
        EXPECT_LE(value, row.maximum);
    }
}

TEST_F(ButtonHelpersTest, PlayHapticTicksOnceAndRearmsAfterLeaving)
{
    PDLSlider slider;
    slider.setRange(0, 2);
    EXPECT_TRUE(slider.feedbackGenerator->isPrepared());
    const auto ticks = [&] { return slider.feedbackGenerator->impactCount(); };
    // Both positions lie in the dead zone from 0.9 to 1.1, so the second call is still part of the
    // same visit and must not tick again.
    slider.playHaptic(1, 0.95f, 2);
    slider.playHaptic(1, 1.05f, 2);
    EXPECT_EQ(ticks(), 1);
    // The distance is measured after scaling: (1.11 - 1.1) * 1.1111112 is about 0.011. That is too
    // little to re-arm, so jitter at the edge of the dead zone does not cause repeated ticks.
    slider.playHaptic(1, 1.11f, 2); // left by 0.011: not re-armed
    slider.playHaptic(1, 1.0f, 2);
    EXPECT_EQ(ticks(), 1);
    slider.playHaptic(1, 1.2f, 2); // left by 0.111: re-armed
    // A cleared didVibrate is the re-armed state; the next entry into the dead zone may tick
    // again.
    EXPECT_FALSE(slider.didVibrate);
    slider.playHaptic(1, 1.02f, 2);
    EXPECT_EQ(ticks(), 2);

    // The track is 6 high and centred in the bounds: (34 - 6) / 2 = 14.
    const QRectF track = slider.trackRectForBounds(QRectF(0, 0, 200, 34));
    EXPECT_EQ(track, QRectF(0, 14, 200, 6));
}

TEST_F(ButtonHelpersTest, BusySpinnerIsAddedOnce)
{
    QPushButton button(QStringLiteral("Create"));
    button.resize(200, 48);
    ButtonHelpers::showBusySpinner(&button);
    // The second call has to find the existing spinner and add no other, so a button marked busy
    // twice still shows one.
    ButtonHelpers::showBusySpinner(&button);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(&button), 0.7);
    int spinners = 0;
    for (QWidget* each : ViewHelpers::allSubviews(&button))
        spinners += ViewHelpers::viewTag(each) == ButtonHelpers::busySpinnerTag;
    EXPECT_EQ(spinners, 1);
    QWidget* spinner = ViewHelpers::viewWithTag(&button, 999);
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->x(), 20);
    // Both centres come from QRect's whole-number arithmetic, so they round the same way.
    EXPECT_EQ(spinner->geometry().center().y(), button.rect().center().y());
    EXPECT_TRUE(spinner->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(ButtonHelpersTest, TapGuardIgnoresTapsForHalfASecond)
{
    QPushButton button(QStringLiteral("Go"));
    int taps = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++taps; });
    ButtonHelpers::enableAfterDelay(&button);
    QTest::mouseClick(&button, Qt::LeftButton);
    // Still 0.01 short of the half second. The final step below completes it, which also shows
    // that clicks made during the guard do not extend it.
    clock().advance(0.49);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, 0);
    clock().advance(0.01);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    // A button made busy during the guard stays disabled.
    ButtonHelpers::enableAfterDelay(&button);
    clock().advance(0.2);
    ButtonHelpers::showBusySpinner(&button);
    clock().advance(1.0);
    EXPECT_FALSE(button.isEnabled());
}

TEST_F(ButtonHelpersTest, BorderPropertiesKernAndBlur)
{
    QPushButton button;
    button.resize(120, 40);
    ButtonHelpers::setBorderWidth(&button, 2);
    ButtonHelpers::setCornerRadius(&button, 12);
    ButtonHelpers::setBorderColor(&button, QColor(Qt::red));
    // Passing no colour leaves the border as it was, so red is still there afterwards.
    ButtonHelpers::setBorderColor(&button, std::nullopt);
    EXPECT_EQ(ButtonHelpers::borderColor(&button), std::optional<QColor>(QColor(Qt::red)));
    EXPECT_DOUBLE_EQ(ButtonHelpers::borderWidth(&button), 2);
    EXPECT_DOUBLE_EQ(ButtonHelpers::cornerRadius(&button), 12);

    // The title holds a combining accent and an emoji that takes two QChars. Kerning has to go
    // into the font and leave the text intact, so neither is split.
    const QString title = QStringLiteral("CRE\u0301ATE \U0001F680");
    ButtonHelpers::setKern(&button, title, 3.0);
    EXPECT_EQ(button.text(), title);
    EXPECT_DOUBLE_EQ(button.font().letterSpacing(), 3.0);
    // Absolute spacing makes 3.0 a distance in pixels; with the percentage type the same number
    // would squeeze the letters together.
    EXPECT_EQ(button.font().letterSpacingType(), QFont::AbsoluteSpacing);

    ButtonHelpers::addBlurBackground(&button, ViewHelpers::BlurStyle::systemUltraThinMaterialDark, 8);
    auto* blur = button.findChild<ViewHelpers::VisualEffectView*>();
    ASSERT_NE(blur, nullptr);
    EXPECT_TRUE(blur->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_DOUBLE_EQ(blur->cornerRadius(), 8);
    button.resize(160, 44);
    // Called after the button has its new size, so that the blur covers the whole of it again.
    ButtonHelpers::resizeBlur(&button);
    EXPECT_EQ(blur->geometry(), QRect(0, 0, 160, 44));

    // A click on the blur reaches the button.
    int taps = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++taps; });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(taps, 1);
}

TEST_F(ButtonHelpersTest, DrawerMaskFollowsItsSize)
{
    DrawerView drawer(QColor(Qt::darkGray));
    EXPECT_TRUE(drawer._isVisible);
    EXPECT_TRUE(drawer.mask().isEmpty());
    // Shown before it is resized, because Qt holds back the resize event of a hidden widget until
    // it is shown, and the mask is expected to follow the size at once.
    drawer.show();
    drawer.resize(300, 200);
    const QRegion mask = drawer.mask();
    EXPECT_EQ(mask.boundingRect(), QRect(0, 0, 300, 200));
    EXPECT_FALSE(mask.contains(QPoint(1, 1)));     // rounded top-left
    EXPECT_FALSE(mask.contains(QPoint(298, 1)));   // rounded top-right
    EXPECT_TRUE(mask.contains(QPoint(1, 198)));    // square bottom
    EXPECT_TRUE(mask.contains(QPoint(150, 1)));
}

TEST_F(ButtonHelpersTest, GradientViewShowsItsStopsAfterUpdate)
{
    GradientView view;
    // Updating with no stops set is allowed and leaves the layer empty.
    view.updateGradient();
    EXPECT_TRUE(view.layerColors().isEmpty());
    view.colors = {{Qt::transparent, 0.0}, {QColor(0, 0, 0, 128), 1.0}};
    EXPECT_TRUE(view.layerColors().isEmpty()); // only updateGradient shows them
    view.updateGradient();
    // Each stop is split into two parallel lists, colours and locations, which must keep the same
    // order.
    EXPECT_EQ(view.layerColors(), (QList<QColor>{Qt::transparent, QColor(0, 0, 0, 128)}));
    EXPECT_EQ(view.layerLocations(), (QList<double>{0.0, 1.0}));
}

TEST_F(ButtonHelpersTest, HighlightLookAndRoundedTable)
{
    PDLButton button(QStringLiteral("Apply"));
    button.resize(100, 40);
    // A press without a release keeps the button held, so the highlighted look can be examined
    // before it is undone.
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isHighlighted());
    EXPECT_EQ(ViewHelpers::layer(&button)->borderColor(), std::optional<QColor>(QColor(Qt::white)));
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(&button), 0.5);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(ViewHelpers::layer(&button)->borderColor(), std::optional<QColor>(QColor(Qt::black)));
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(&button), 1.0);

    HomeTableView table;
    table.show();
    // As with the drawer, the table is already visible, so the resize takes effect immediately and
    // cuts its corners.
    table.resize(200, 100);
    EXPECT_FALSE(table.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(table.mask().contains(QPoint(100, 50)));
}

} // namespace
