// The adjustments sidebar on the real editor over the real render core, on
// the virtual clock: a slider change reaches the base photo's properties,
// renders once through the editor's render scheduler and reaches the stored
// session; a drag's end keeps the session at once; a drag's end, a typed
// number, a step, a row's reset and a curve edit refresh the histogram from
// the new picture; a photo installed with its own grading keeps it when
// "reset_image_properties" arrives.
#include "editor/EditorPictures.h"
#include "GradingTestSupport.h"
#include "editor/EditorSingletons.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/OELoadManager.h"
#include "editor/panels/AdjustmentsView.h"
#include "editor/panels/AdjustmentsViewHostViewController.h"
#include "editor/panels/CustomSlider.h"
#include "editor/panels/ParameterRowView.h"
#include "editor/panels/ToneCurveView.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"
#include "render/KestruneCore.h"
#include "render/RenderContext.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/ReflectionFilter.h"

#include "platform/dispatch/VirtualClock.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QStyleHints>
#include <QTest>

namespace {

using editor_test::landscape;
using editor_test::CountingDispatch;

class GradingEditorTest : public editor_test::EditorTest {
protected:
    void SetUp() override
    {
        OELoadManager::resetShared();
        KestruneCore::resetShared();
        KestruneCore::installAsRenderCore();
        EditorTest::SetUp();
        editor = std::make_unique<MainViewController>();
        editor->resize(1200, 800);
        editor->show();
        clock().runAll();
        if (!KestruneCore::shared().context)
            KestruneCore::shared().context = std::make_shared<RenderContext>();
        if (!editor->reflectionFilter)
            editor->reflectionFilter = std::make_unique<ReflectionFilter>(KernelRegistry::shared());
        editor->setBaseImage(landscape(160, 120), false, false, false);
        clock().runAll();
        grading_test::storeSessionPicture();
        sidebar = editor->sidebar_adjustments.get();
        sidebar->resize(450, 1400);
        sidebar->show();
        clock().runAll();
    }
    void TearDown() override
    {
        stopCounting();
        EditorTest::TearDown();
        RenderCoreInterface::setSharedProvider(nullptr);
        KestruneCore::resetShared();
        OELoadManager::resetShared();
    }

    OEImageProperties& ip() { return *KestruneCore::shared().image()->ip; }
    AdjustmentsView& view() { return *sidebar->adjustmentsView(); }
    CustomSlider& slider(int row) { return *view().rowViews().at(row)->slider(); }

    // Presses on the slider's thumb, moves right in four steps of 25 points
    // a tenth of a second apart (running what is due after each when asked)
    // and lets go.
    void dragRight(CustomSlider& handle, bool runAfterEachStep)
    {
        QPoint at(int(handle.drawnThumbOffset() + 15), handle.height() / 2);
        clock().advance(1);
        QTest::mousePress(&handle, Qt::LeftButton, {}, at);
        for (int k = 0; k < 4; ++k) {
            at += QPoint(25, 0);
            QTest::mouseMove(&handle, at);
            clock().advance(0.1);
            if (runAfterEachStep)
                clock().runAll();
        }
        QTest::mouseRelease(&handle, Qt::LeftButton, {}, at);
    }

    // Renders once, so that the editor's render pipeline exists and the
    // canvas shows a final picture.
    void settle()
    {
        editor->renderImage();
        clock().runAll();
    }
    CountingDispatch& startCounting()
    {
        counting = std::make_shared<CountingDispatch>(clock());
        platform::Dispatch::setBackend(counting);
        return *counting;
    }
    void stopCounting()
    {
        if (counting)
            platform::Dispatch::setBackend(std::shared_ptr<platform::DispatchBackend>(&clock(), [](auto*) {}));
        counting.reset();
    }

    double waitForTaps() { return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0 + 0.01; }

    AdjustmentsViewHostViewController* sidebar = nullptr;
    std::shared_ptr<CountingDispatch> counting;
};

} // namespace

TEST_F(GradingEditorTest, aSliderTapReachesThePropertiesRendersOnceAndIsKeptInTheSession)
{
    settle();
    const QImage shown = editor->imageView->image();
    CountingDispatch& renders = startCounting();
    CustomSlider& exposure = slider(0);
    QTest::mouseClick(&exposure, Qt::LeftButton, {}, QPoint(exposure.width() * 3 / 4, exposure.height() / 2));
    clock().advance(waitForTaps());
    clock().runAll();
    const double value = view().model().value(0);
    EXPECT_NEAR(value, 0.5, 0.01);
    EXPECT_EQ(ip().exposure, float(value));
    EXPECT_EQ(renders.globals, 1) << "one render for the change";
    EXPECT_NE(editor->imageView->image(), shown);

    clock().advance(PanelModel::sessionSaveDelay);
    const std::optional<OEImageProperties> stored = grading_test::storedSessionProperties();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->exposure, float(value));
}

TEST_F(GradingEditorTest, aDragsEndKeepsTheSessionAtOnceAndCountsTheNewPicture)
{
    settle();
    const int refreshes = view().histogramRefreshCount();
    const std::optional<ImageHistogram> countsBefore = view().histogramCounts();
    dragRight(slider(1), false);
    // Kept before anything else runs.
    const std::optional<OEImageProperties> stored = grading_test::storedSessionProperties();
    ASSERT_TRUE(stored.has_value());
    EXPECT_GT(ip().contrast, 1.f);
    EXPECT_EQ(stored->contrast, ip().contrast);

    clock().runAll();
    EXPECT_EQ(view().histogramRefreshCount(), refreshes + 1);
    ASSERT_TRUE(view().histogramCounts().has_value());
    EXPECT_NE(view().histogramCounts()->red, countsBefore->red);
    // The counts are those of the finished picture, reduced.
    const std::optional<ImageHistogram> expected = histogram(histogramSample(editor->imageView->image()));
    EXPECT_EQ(view().histogramCounts()->green, expected->green);
}

TEST_F(GradingEditorTest, typedNumbersStepsResetsAndCurveEditsRefreshTheHistogramAsADragDoes)
{
    settle();
    ToneCurveView* curve = view().findChild<ToneCurveView*>();
    ASSERT_NE(curve, nullptr);
    struct Edit {
        const char* name;
        std::function<void()> run;
    };
    const Edit edits[] = {
        {"a typed number",
         [&] {
             QLineEdit* field = view().rowViews().at(0)->field();
             field->setFocus();
             field->selectAll();
             QTest::keyClicks(field, QStringLiteral("0.6"));
             QTest::keyClick(field, Qt::Key_Return);
         }},
        {"a step up", [&] { QTest::mouseClick(view().rowViews().at(1)->stepUpButton(), Qt::LeftButton); }},
        {"a step down", [&] { QTest::mouseClick(view().rowViews().at(8)->stepDownButton(), Qt::LeftButton); }},
        {"a row's reset", [&] { QTest::mouseClick(view().rowViews().at(8)->resetButton(), Qt::LeftButton); }},
        {"a curve drag",
         [&] {
             const QRectF area = curve->curveRect();
             QPoint at = ToneCurveView::pointPosition(2, 5, view().model().tonePoints()[2], area.size())
                             .toPoint() + area.topLeft().toPoint();
             QTest::mousePress(curve, Qt::LeftButton, {}, at);
             for (int k = 0; k < 3; ++k) {
                 at -= QPoint(0, 15);
                 QTest::mouseMove(curve, at);
             }
             QTest::mouseRelease(curve, Qt::LeftButton, {}, at);
         }},
        {"the curve's reset", [&] { QTest::mouseClick(curve->resetButton(), Qt::LeftButton); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        const int refreshes = view().histogramRefreshCount();
        const std::optional<ImageHistogram> countsBefore = view().histogramCounts();
        ASSERT_TRUE(countsBefore.has_value());
        edit.run();
        clock().runAll();
        EXPECT_EQ(view().histogramRefreshCount(), refreshes + 1);
        ASSERT_TRUE(view().histogramCounts().has_value());
        EXPECT_NE(view().histogramCounts()->red, countsBefore->red) << "the counts moved with the picture";
        const std::optional<ImageHistogram> expected = histogram(histogramSample(editor->imageView->image()));
        EXPECT_EQ(view().histogramCounts()->green, expected->green) << "counted from the finished picture";
    }
}

TEST_F(GradingEditorTest, aPhotoInstalledWithItsOwnGradingKeepsItWhenTheNotificationArrives)
{
    view().model().setValue(9, 0.4); // tint, on the old photo
    clock().runAll();

    editor->setBaseImage(landscape(200, 100), true, false, false);
    clock().runPending();
    // The project's properties take the new photo's place before the
    // notification, as opening a project or restoring the session does.
    OEImageProperties& project = ip();
    project.contrast = 1.35f;
    project.gamma = 0.8f;
    project.clarity = 0.45f;
    project.filterIntensity = 0.7f;
    project.tonecurve_inputPoint1 = 0.4f;
    const OEImageProperties installed = project;
    clock().advance(1.0);
    clock().runAll();
    EXPECT_TRUE(ip() == installed);
    EXPECT_EQ(view().model().value(1), double(1.35f));
    EXPECT_EQ(view().model().value(5), double(1.f - 0.8f));
    EXPECT_EQ(view().model().value(2), double(0.45f));
    EXPECT_EQ(view().model().value(13), double(0.7f));
    EXPECT_EQ(view().model().value(9), 0.0);
    EXPECT_EQ(view().model().tonePoints()[1], double(0.4f));
}

TEST_F(GradingEditorTest, sidebarChangesAreUndoStepsAndUndoShowsTheRowsAgain)
{
    settle();
    ElementStore& store = ElementStore::shared();
    store.undoStack.clear();
    store.redoStack.clear();
    const float exposureBefore = ip().exposure;
    const float contrastBefore = ip().contrast;

    // The exposure row's step button: one step.
    QTest::mouseClick(view().rowViews().at(0)->stepUpButton(), Qt::LeftButton);
    clock().runAll();
    ASSERT_EQ(store.undoStack.size(), 1) << "a sidebar change records an image step";
    EXPECT_EQ(store.undoStack.last().stateChangeType, StateChangeType::imageData);
    const float exposureAfter = ip().exposure;
    EXPECT_NE(exposureAfter, exposureBefore);

    // A drag on the contrast slider: one step for the whole drag.
    dragRight(slider(1), true);
    clock().runAll();
    ASSERT_EQ(store.undoStack.size(), 2);
    EXPECT_GT(ip().contrast, contrastBefore);

    // Undo takes the drag back, and the row shows it.
    editor->onUndo();
    clock().runAll();
    EXPECT_EQ(ip().contrast, contrastBefore);
    EXPECT_EQ(view().model().value(1), double(contrastBefore));
    EXPECT_EQ(ip().exposure, exposureAfter);

    editor->onUndo();
    clock().runAll();
    EXPECT_EQ(ip().exposure, exposureBefore);
    EXPECT_EQ(view().model().value(0), double(exposureBefore));

    editor->onRedo();
    clock().runAll();
    EXPECT_EQ(ip().exposure, exposureAfter);
    EXPECT_EQ(view().model().value(0), double(exposureAfter));
}
