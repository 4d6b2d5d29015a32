// The export options sheet: its rules as a table over sequences of control
// changes (values handed on, label texts, enabled controls, icon alphas), and
// the widget driven by clicks, handing its settings to its delegate only on
// export.
#include "media/ExportOptions.h"
#include "media/ExportViewController.h"

#include "platform/ui/Presenter.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct SheetRow {
    const char* name;
    std::function<void(ExportOptions&)> steps;
    VideoProperties expected;
    QString repetitionsText;
    QString durationText;
    bool controlsEnabled;
};

TEST(ExportOptionsTest, ControlChangesGiveTheirSettingsAndTexts)
{
    // VideoProperties: repetitions, direction, boomerang, frameRate, frameCount, crossFadeLength, outputFormat.
    const SheetRow rows[] = {
        {"as created", [](ExportOptions&) {}, {1, 0, false, 10, 50, 10, 0}, "5", "DURATION: 5.1s", true},
        {"boomerang on, then the stepper to 4",
         [](ExportOptions& o) {
             o.onBoomerang(true);
             o.onRepetitionStepper(4);
         },
         {4, 0, true, 10, 50, 0, 0}, "20", "DURATION: 20.1s", true},
        {"boomerang on: two passes",
         [](ExportOptions& o) { o.onBoomerang(true); }, {2, 0, true, 10, 50, 0, 0}, "2", "DURATION: 10.1s", true},
        {"boomerang on and off again",
         [](ExportOptions& o) {
             o.onBoomerang(true);
             o.onBoomerang(false);
         },
         {1, 0, false, 10, 50, 10, 0}, "1", "DURATION: 5.1s", true},
        {"100 frames, then 30 per second",
         [](ExportOptions& o) {
             o.onFrameCountControl(1);
             o.onFrameRateControl(3);
         },
         {1, 0, false, 30, 100, 25, 0}, "5", "DURATION: 3.4s", true},
        {"100 frames at 30, then 50 frames",
         [](ExportOptions& o) {
             o.onFrameCountControl(1);
             o.onFrameRateControl(3);
             o.onFrameCountControl(0);
         },
         {1, 0, false, 10, 50, 10, 0}, "5", "DURATION: 5.1s", true},
        {"three passes joined by cross-fades",
         [](ExportOptions& o) { o.onRepetitionStepper(3); }, {3, 0, false, 10, 50, 10, 0}, "15",
         "DURATION: 13.1s", true},
        {"reverse at 18 per second",
         [](ExportOptions& o) {
             o.onDirection(1);
             o.onFrameRateControl(1);
         },
         {1, 1, false, 18, 50, 10, 0}, "5", "DURATION: 2.8s", true},
        {"GIF after boomerang and 100 frames",
         [](ExportOptions& o) {
             o.onBoomerang(true);
             o.onFrameCountControl(1);
             o.onRepetitionStepper(6);
             o.onGif();
         },
         {1, 0, false, 10, 50, 10, 2}, "5", "DURATION: 5.1s", false},
        {"Live Photo after 30 per second",
         [](ExportOptions& o) {
             o.onFrameRateControl(3);
             o.onLivePhoto();
         },
         {1, 0, false, 10, 50, 10, 1}, "5", "DURATION: 5.1s", false},
        {"back to video after a GIF",
         [](ExportOptions& o) {
             o.onGif();
             o.onVideo();
         },
         {1, 0, false, 10, 50, 10, 0}, "5", "DURATION: 5.1s", true},
    };
    for (const SheetRow& row : rows) {
        SCOPED_TRACE(row.name);
        ExportOptions options;
        row.steps(options);
        EXPECT_EQ(options.properties(), row.expected);
        EXPECT_EQ(options.repetitionsText, row.repetitionsText);
        EXPECT_EQ(options.durationText, row.durationText);
        EXPECT_EQ(options.stepperEnabled, row.controlsEnabled);
        EXPECT_EQ(options.boomerangEnabled, row.controlsEnabled);
        EXPECT_EQ(options.frameRateEnabled, row.controlsEnabled);
        EXPECT_EQ(options.frameCountEnabled, row.controlsEnabled);
        const int format = row.expected.outputFormat;
        EXPECT_DOUBLE_EQ(options.videoAlpha, format == 0 ? 1.0 : 0.2);
        EXPECT_DOUBLE_EQ(options.livePhotoAlpha, format == 1 ? 1.0 : 0.2);
        EXPECT_DOUBLE_EQ(options.gifAlpha, format == 2 ? 1.0 : 0.2);
    }
}

class RecordingDelegate : public ExportVideoDelegate {
public:
    QList<VideoProperties> received;
    void exportVideo(const VideoProperties& properties) override { received.append(properties); }
};

class ExportSheetTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        window.resize(1200, 1000);
        window.show();
    }
    ExportViewController* present()
    {
        auto* sheet = new ExportViewController;
        sheet->delegate = &delegate;
        platform::ui::PresentationOptions options;
        options.preferredContentSize = QSize(700, 890);
        options.animated = false;
        platform::ui::Presenter::present(sheet, &window, options);
        clock().runAll();
        return sheet;
    }
    platform::ui::PresentationRecorder recorder{true};
    QWidget window;
    RecordingDelegate delegate;
};

TEST_F(ExportSheetTest, ClicksSetUpTheExportAndOnlyExportHandsItOn)
{
    QPointer<ExportViewController> sheet = present();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(platform::ui::Presenter::preferredContentSize(sheet), QSize(700, 890));
    EXPECT_DOUBLE_EQ(ExportViewController::iconAlpha(sheet->videoIcon), 1.0);
    EXPECT_DOUBLE_EQ(ExportViewController::iconAlpha(sheet->gifExportIcon), 0.2);
    EXPECT_EQ(sheet->durationLabel->text(), "DURATION: 5.1s");

    // Boomerang, then the stepper up by its step: four passes.
    sheet->boomerangSwitch->click();
    EXPECT_EQ(sheet->repetitionsLabel->text(), "2");
    EXPECT_EQ(sheet->repetitionsStepper->minimum(), 2);
    sheet->repetitionsStepper->stepUp();
    EXPECT_EQ(sheet->repetitionsStepper->value(), 4);
    EXPECT_EQ(sheet->repetitionsLabel->text(), "20");
    sheet->frameCountControl->clickSegment(1);
    sheet->directionControl->clickSegment(1);

    // A GIF puts everything back to one pass of 50 frames at 10 and locks it.
    sheet->gifExportIcon->click();
    EXPECT_FALSE(sheet->boomerangSwitch->isChecked());
    EXPECT_FALSE(sheet->boomerangSwitch->isEnabled());
    EXPECT_FALSE(sheet->repetitionsStepper->isEnabled());
    EXPECT_FALSE(sheet->frameCountControl->isEnabled());
    EXPECT_EQ(sheet->frameCountControl->selectedSegmentIndex(), 0);
    EXPECT_EQ(sheet->repetitionsLabel->text(), "5");
    EXPECT_DOUBLE_EQ(ExportViewController::iconAlpha(sheet->gifExportIcon), 1.0);
    EXPECT_DOUBLE_EQ(ExportViewController::iconAlpha(sheet->videoIcon), 0.2);
    EXPECT_TRUE(delegate.received.isEmpty());

    sheet->exportButton->click();
    clock().runAll();
    ASSERT_EQ(delegate.received.size(), 1);
    EXPECT_EQ(delegate.received.first(), (VideoProperties{1, 1, false, 10, 50, 10, 2}));
    EXPECT_FALSE(platform::ui::Presenter::isPresented(sheet));
    ASSERT_FALSE(recorder.dismissals.isEmpty());
    EXPECT_FALSE(recorder.dismissals.last().animated);
}

TEST_F(ExportSheetTest, CloseHandsNothingOn)
{
    QPointer<ExportViewController> sheet = present();
    ASSERT_TRUE(sheet);
    sheet->livePhotoIcon->click();
    sheet->closeButton->click();
    clock().runAll();
    EXPECT_TRUE(delegate.received.isEmpty());
    EXPECT_FALSE(platform::ui::Presenter::isPresented(sheet));
}

} // namespace

namespace {

// The frame-rate control shows the rate that is written, or no segment when
// the frame count or the format set a rate it does not offer.
TEST_F(ExportSheetTest, TheFrameRateControlShowsTheRateThatIsWritten)
{
    QPointer<ExportViewController> sheet = present();
    ASSERT_TRUE(sheet);
    struct Step {
        const char* what;
        std::function<void()> act;
        int shownSegment;  // -1: none
        int writtenRate;
    };
    const QList<Step> steps = {
        {"a new sheet (10 per second)", [] {}, -1, 10},
        {"24 chosen", [&] { sheet->frameRateControl->clickSegment(2); }, 2, 24},
        {"100 frames (20 per second)", [&] { sheet->frameCountControl->clickSegment(1); }, -1, 20},
        {"12 chosen", [&] { sheet->frameRateControl->clickSegment(0); }, 0, 12},
        {"a GIF (10 per second)", [&] { sheet->gifExportIcon->click(); }, -1, 10},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(sheet->frameRateControl->selectedSegmentIndex(), step.shownSegment);
    }
    sheet->exportButton->click();
    clock().runAll();
    ASSERT_EQ(delegate.received.size(), 1);
    EXPECT_EQ(delegate.received.first().frameRate, 10);
}

} // namespace
