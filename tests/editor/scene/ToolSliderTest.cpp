// The tool slider on the real editor over the real render core, worked with
// the mouse: a press on the handle, moves and the release. Only every tenth
// move stores the value and shows a draft; the release shows the final
// picture and records one step; a press beside the handle moves nothing;
// the ranges around a neutral point snap to it with one tick; the sky tools
// that only store record nothing; the label shows the value and hides 1.0 s
// after the release. The steps' order per state is checked as a table.
#include "editor/EditorPictures.h"
#include "app/coordinator/CoordinatorFixture.h"
#include "editor/EditorSingletons.h"

#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "editor/EditorToolSlider.h"
#include "editor/tools/ElementToolManager.h"
#include "editor/tools/FilterToolManager.h"
#include "editor/tools/SliderRange.h"
#include "model/OEElementProperties.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"
#include "render/KestruneCore.h"
#include "render/RenderContext.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/ReflectionFilter.h"
#include "widgets/feedback/helpers/PDLSlider.h"

#include <QLabel>
#include <QTest>

using S = MainViewState;
using R = SliderValueRange;
using tool_slider::Step;

namespace {

using editor_test::landscape;

constexpr QSize kPhoto(2400, 1800); // larger than a draft's photograph

// Puts a large photo into the real editor and empties the undo stack, so a test sees only what its
// own drag does. The helpers turn slider values into mouse positions; a drag is a press on the
// handle, some moves and a release.
class ToolSliderTest : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        // Also the catalogues, which hold the services of the test before.
        editor_test::resetSingletons();
        OELoadManager::resetShared();
        KestruneCore::resetShared();
        // The core is installed before the base set-up, after which the editor exists and is
        // checked for its filter and render context.
        KestruneCore::installAsRenderCore();
        CoordinatorFixture::SetUp();
        ASSERT_TRUE(editor->reflectionFilter);
        ASSERT_TRUE(KestruneCore::shared().context);
        editor->setBaseImage(landscape(kPhoto.width(), kPhoto.height()), false, false, false);
        clock().runAll();
        // Emptied only after the load and its delayed work have run, so the step counts in the
        // tests start from zero.
        ElementStore::shared().undoStack.clear();
        ElementStore::shared().redoStack.clear();
        slider = editor->slider;
        ASSERT_TRUE(slider);
    }
    void TearDown() override
    {
        // The base fixture is torn down while the render core is still there; the provider is
        // cleared before the core it leads to is reset.
        CoordinatorFixture::TearDown();
        RenderCoreInterface::setSharedProvider(nullptr);
        KestruneCore::resetShared();
        editor_test::resetSingletons();
    }

    // Needs the photo loaded by the set-up, as the image is dereferenced unchecked. The reference
    // is to the live properties: writing through it changes the picture's values without rendering
    // or recording.
    OEImageProperties& ip() { return *KestruneCore::shared().image()->ip; }

    // The adjustment state with `tool` active, the slider showing its value.
    void adjust(FilterToolType tool)
    {
        editor->setViewState(S::adjustMode);
        // Fills allTools, in which the loop below looks up the range. A tool that is not in the
        // list leaves the slider with its former range.
        editor->filterToolManager->loadTools();
        editor->filterToolManager->activeTool = tool;
        for (const FilterToolItem& item : editor->filterToolManager->allTools)
            if (item.type == tool)
                setSliderRange(slider, item.slider);
        // Set after the range, since the handle's place comes from the value's share of the range.
        slider->setValue(editor->filterToolManager->activeToolValue());
        slider->show();
        slider->setEnabled(true);
        clock().runAll();
    }

    // Where the handle's centre lies for `value`.
    QPoint pointFor(float value) const
    {
        // The handle's centre travels from half a thumb after one end to half a thumb before the
        // other. Were the thumb 28 and the slider 228 long, 0.5 on a range from 0 to 1 would lie
        // at 14 + 0.5 * 200 = 114.
        const double fraction = (value - slider->minimumValue()) / (slider->maximumValue() - slider->minimumValue());
        const bool upright = slider->orientation() == Qt::Vertical;
        const double length = upright ? slider->height() : slider->width();
        const double along = PDLSlider::thumbDiameter / 2 + fraction * (length - PDLSlider::thumbDiameter);
        // An upright slider has its minimum at the bottom, so the distance is taken from the
        // height.
        return upright ? QPoint(slider->width() / 2, qRound(slider->height() - along))
                       : QPoint(qRound(along), slider->height() / 2);
    }
    // Reads the handle where it is now, so a press grabs it wherever the last value put it, and a
    // release here adds no movement.
    QPoint handle() const { return slider->thumbRect().center().toPoint(); }

    void press() { QTest::mousePress(slider, Qt::LeftButton, {}, handle()); }
    void moveTo(float value) { QTest::mouseMove(slider, pointFor(value)); }
    void release() { QTest::mouseRelease(slider, Qt::LeftButton, {}, handle()); }
    void releaseAt(float value) { QTest::mouseRelease(slider, Qt::LeftButton, {}, pointFor(value)); }

    // Copies of a QImage share the key, while a newly rendered picture has another one. An
    // unchanged key therefore means that no new picture was set, even one with equal pixels.
    qint64 shownKey() const { return editor->imageView->image().cacheKey(); }
    QSize shownSize() const { return editor->imageView->image().size(); }
    // Counts the image steps alone and leaves element steps out, so a test can tell which kind a
    // release recorded.
    int imageSteps() const
    {
        int steps = 0;
        for (const auto& step : ElementStore::shared().undoStack)
            steps += step.stateChangeType == StateChangeType::imageData;
        return steps;
    }

    // Belongs to the editor; the guarded pointer turns null when the slider is deleted.
    QPointer<PDLSlider> slider;
};

} // namespace

// Asks the step functions directly, without an editor. The lists are compared in order, so a row
// fails when a step is missing and also when two are swapped, such as recording before rendering.
TEST(ToolSliderSteps, WhatEachStateDoesInOrder)
{
    using T = FilterToolType;
    struct Row {
        const char* name;
        S state;
        FilterToolType tool;
        bool selected;
        // The last list is what the end handler does when no release came before it.
        QList<Step> move, release, end;
    };
    const QList<Step> none;
    const Row rows[] = {
        {"element tool", S::elementsMode, T::opacity, true, {Step::setElementValue, Step::applyFilters},
         {Step::setElementValue, Step::applyFilters, Step::captureElementState}, none},
        {"element state, nothing selected", S::overlaysMode, T::opacity, false, none, none, none},
        {"sky colour stores only", S::skyMode, T::skyColorIntensity, true, {Step::setElementValue},
         {Step::setElementValue}, none},
        {"horizon fade stores only", S::skyMode, T::horizonFade, true, {Step::setElementValue},
         {Step::setElementValue}, none},
        {"top gradient renders the photo", S::skyMode, T::topGradient, true,
         {Step::setElementValue, Step::renderImage},
         {Step::setElementValue, Step::renderImage, Step::recordImageState}, none},
        {"text", S::textMode, T::opacity, true, {Step::setElementValue, Step::applyFilters},
         {Step::setElementValue, Step::applyFilters, Step::captureElementState}, none},
        // The water records before it renders, and renders nothing while moving.
        {"water", S::reflectionMode, T::reflectionHorizon, false, {Step::setWaterValue},
         {Step::setWaterValue, Step::recordImageState, Step::renderImage}, none},
        {"filters", S::filters, T::exposure, false, {Step::setFilterValue, Step::renderDraft},
         {Step::setFilterValue, Step::renderImage, Step::recordImageState},
         {Step::setFilterValue, Step::renderImage, Step::recordImageState}},
        {"adjust", S::adjustMode, T::gamma, false, {Step::setFilterValue, Step::renderDraft},
         {Step::setFilterValue, Step::renderImage, Step::recordImageState},
         {Step::setFilterValue, Step::renderImage, Step::recordImageState}},
        {"lens blur", S::lensBlurMode, T::opacity, false, {Step::setLensBlur, Step::renderDraft},
         {Step::setLensBlur, Step::renderFinal, Step::recordImageState},
         {Step::setLensBlur, Step::renderFinal, Step::recordImageState}},
        {"scene", S::sceneMode, T::opacity, true, none, none, none},
        {"mask", S::maskMode, T::opacity, true, none, none, none},
    };
    // The trace adds the row's name to a failure, as the checks themselves share the same lines.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(tool_slider::moveSteps(row.state, row.tool, row.selected), row.move);
        EXPECT_EQ(tool_slider::releaseSteps(row.state, row.tool, row.selected), row.release);
        // The end handler alone (a cancelled touch) does what a release of
        // those states does; after a release it adds nothing.
        EXPECT_EQ(tool_slider::endSteps(row.state, false), row.end);
        EXPECT_TRUE(tool_slider::endSteps(row.state, true).isEmpty());
    }
}

TEST(ToolSliderSteps, LabelTextPerRange)
{
    struct Row {
        float value;
        S state;
        R range;
        const char* text;
    };
    // The label is the value times 100, rounded, and less 100 for the ranges centred on 1: 2.0
    // gives 200 - 100 = 100, and 0.426 gives 42.6, shown as 43. The mask state drops the shift, so
    // 0.3 reads 30 even on normalized2.
    const Row rows[] = {
        {0.5f, S::adjustMode, R::normalized, "50"},        {0.0f, S::adjustMode, R::normalized, "0"},
        {1.0f, S::adjustMode, R::normalized, "100"},       {-1.0f, S::adjustMode, R::normalized0, "-100"},
        {0.25f, S::adjustMode, R::normalized0, "25"},      {1.0f, S::adjustMode, R::normalized2, "0"},
        {0.0f, S::adjustMode, R::normalized2, "-100"},     {2.0f, S::skyMode, R::normalized2, "100"},
        {3.0f, S::elementsMode, R::normalized3, "200"},    {0.0f, S::elementsMode, R::normalized3, "-100"},
        {0.3f, S::maskMode, R::normalized2, "30"},         {0.426f, S::adjustMode, R::normalized, "43"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(tool_slider::labelText(row.value, row.state, row.range), QString::fromLatin1(row.text));
    }
    // A range with a neutral point snaps to it. One without a value here passes the slider's value
    // on unchanged.
    EXPECT_EQ(tool_slider::neutralPoint(R::normalized2), 1.0f);
    EXPECT_EQ(tool_slider::neutralPoint(R::normalized0), 0.0f);
    EXPECT_FALSE(tool_slider::neutralPoint(R::normalized).has_value());
    EXPECT_FALSE(tool_slider::neutralPoint(R::normalized3).has_value());
}

// Uses the filter intensity because its range has no snap zone, so the stored value can be
// compared with the slider's own.
TEST_F(ToolSliderTest, OnlyTheTenthMoveShowsADraftAndTheReleaseTheFinal)
{
    adjust(FilterToolType::filterIntensity);
    const float before = ip().filterIntensity;
    const qint64 shown = shownKey();
    ASSERT_EQ(shownSize(), kPhoto);
    ASSERT_EQ(editor->sliderCount, 0);

    press();
    // Nine moves from a count of 0, one short of the tenth that stores and draws.
    const float values[] = {0.30f, 0.35f, 0.40f, 0.45f, 0.50f, 0.55f, 0.60f, 0.65f, 0.70f};
    for (float value : values)
        moveTo(value);
    // Runs delayed work too, so a draft that was merely postponed would show up in the checks
    // below.
    clock().runAll();
    EXPECT_EQ(editor->sliderCount, 9);
    EXPECT_EQ(ip().filterIntensity, before) << "nothing stored before the tenth move";
    EXPECT_EQ(shownKey(), shown) << "nothing rendered before the tenth move";
    EXPECT_TRUE(editor->sliderLabel->isHidden());

    moveTo(0.75f);
    clock().runAll();
    // Close to exact against the slider, but only to 0.01 against the value asked for, because the
    // mouse position is rounded to whole pixels.
    EXPECT_NEAR(ip().filterIntensity, slider->value(), 1e-6);
    EXPECT_NEAR(ip().filterIntensity, 0.75f, 0.01);
    EXPECT_NE(shownKey(), shown);
    EXPECT_LT(shownSize().width(), kPhoto.width()) << "a draft of the reduced photograph";
    EXPECT_FALSE(editor->sliderLabel->isHidden());
    EXPECT_EQ(editor->sliderLabel->text(), QString::number(qRound(slider->value() * 100)));
    EXPECT_EQ(imageSteps(), 0) << "no step while the finger moves";

    releaseAt(0.8f);
    clock().runPending();
    clock().runAll();
    EXPECT_NEAR(ip().filterIntensity, 0.8f, 0.01);
    EXPECT_EQ(shownSize(), kPhoto) << "the final picture after the release";
    // Compared with a fresh render of the stored values: the full size alone would not show that
    // the released value is in the picture.
    EXPECT_EQ(editor->imageView->image(), KestruneCore::shared().renderImage(false, false).value_or(QImage()));
    // One release, one step, holding the released value.
    ASSERT_EQ(imageSteps(), 1);
    ASSERT_TRUE(ElementStore::shared().undoStack.last().newValue);
    EXPECT_EQ(ElementStore::shared().undoStack.last().newValue->ip.filterIntensity, ip().filterIntensity);
}

// The move count belongs to the editor and not to the drag, so the first draft of a drag depends
// on the drags before it.
TEST_F(ToolSliderTest, TheCountRunsOverTheEditorsLife)
{
    adjust(FilterToolType::filterIntensity);
    press();
    // The tenth of these moves stores, and the last three leave the count at 13. The release
    // stores its value whatever the count is and does not raise it.
    for (int i = 0; i < 13; ++i)
        moveTo(0.2f + 0.01f * i);
    releaseAt(0.4f);
    clock().runAll();
    const float released = ip().filterIntensity;
    // The next drag's first draft comes on its seventh move (the 20th).
    press();
    for (int i = 0; i < 6; ++i)
        moveTo(0.6f + 0.01f * i);
    clock().runAll();
    // Six more moves make 19, so the value released before still stands.
    EXPECT_EQ(ip().filterIntensity, released);
    moveTo(0.7f);
    clock().runAll();
    // 13 + 6 + 1 moves; the press and the release in between added none.
    EXPECT_EQ(editor->sliderCount, 20);
    EXPECT_NEAR(ip().filterIntensity, 0.7f, 0.01);
    releaseAt(0.7f);
}

// A press and release on one spot sends no move, so all the work comes from the release.
TEST_F(ToolSliderTest, ATapAppliesRendersAndRecords)
{
    adjust(FilterToolType::filterIntensity);
    slider->setValue(0.35f); // the slider shows a value the picture does not have yet
    const float before = ip().filterIntensity;
    // Guards the test: if the picture already had the slider's value, storing it would prove
    // nothing.
    ASSERT_NE(before, slider->value());
    press();
    release();
    clock().runAll();
    // The tolerance is far tighter than a pixel's worth of value, so grabbing the handle must not
    // make the value jump to the mouse position.
    EXPECT_NEAR(ip().filterIntensity, 0.35f, 1e-4);
    EXPECT_EQ(imageSteps(), 1);
    EXPECT_EQ(editor->imageView->image(), KestruneCore::shared().renderImage(false, false).value_or(QImage()));
    EXPECT_EQ(editor->sliderLabel->text(), QStringLiteral("35"));
    EXPECT_EQ(editor->sliderCount, 0);
}

TEST_F(ToolSliderTest, APressBesideTheHandleMovesNothing)
{
    adjust(FilterToolType::filterIntensity);
    slider->setValue(0.2f);
    const float before = ip().filterIntensity;
    const QPoint beside = pointFor(0.8f);
    // The handle must lie clear of the point, or the press would start a drag after all.
    ASSERT_FALSE(slider->thumbRect().contains(beside));
    QTest::mousePress(slider, Qt::LeftButton, {}, beside);
    // Ten moves, enough for a store if they were counted. The count stays 0 because the press did
    // not take hold of the handle.
    for (int i = 0; i < 10; ++i)
        QTest::mouseMove(slider, pointFor(0.5f + 0.02f * i));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, pointFor(0.7f));
    clock().runAll();
    EXPECT_FLOAT_EQ(slider->value(), 0.2f);
    EXPECT_EQ(ip().filterIntensity, before);
    EXPECT_EQ(editor->sliderCount, 0);
    EXPECT_EQ(imageSteps(), 0);
}

TEST_F(ToolSliderTest, AroundANeutralPointTheValueSnapsWithOneTick)
{
    adjust(FilterToolType::exposure); // -1 to 1, neutral 0
    // Written straight into the model, so that the picture and the slider agree on a start outside
    // the zone, which reaches 0.1 to either side of 0.
    ip().exposure = 0.5f;
    slider->setValue(0.5f);
    // Ticks are compared with the count before the press, so earlier ones do not matter.
    const int ticks = slider->feedbackGenerator->impactCount();
    press();
    // Three tenth moves inside the zone around 0: each stores exactly 0, and
    // only entering the zone ticks.
    for (float value : {0.08f, -0.06f, 0.03f}) {
        // Ten moves to one place bring the count to the next multiple of ten, so the last of each
        // group is the one that stores.
        for (int i = 0; i < 10; ++i)
            moveTo(value);
        EXPECT_EQ(ip().exposure, 0.0f) << value;
    }
    EXPECT_EQ(slider->feedbackGenerator->impactCount(), ticks + 1);
    // The far end stays the end.
    for (int i = 0; i < 10; ++i)
        moveTo(1.0f);
    // The pull leaves the end reachable: (1.0 - 0.1) * 1.1111112 is 1.0 again.
    EXPECT_FLOAT_EQ(ip().exposure, 1.0f);
    // Outside the zone the value moves towards the neutral point.
    for (int i = 0; i < 10; ++i)
        moveTo(0.5f);
    const float read = slider->value();
    // The stretch from 0.1 to 1 is spread over 0 to 1, so the value does not jump at the zone's
    // edge: a slider at 0.5 stores about 0.444. The slider's own reading is used, as the mouse
    // lands on whole pixels.
    EXPECT_NEAR(ip().exposure, (read - 0.1f) * 1.1111112f, 1e-5);
    releaseAt(0.5f);
    clock().runAll();
    // Five moves stored a value during this drag, yet only the release records.
    EXPECT_EQ(imageSteps(), 1);
}

TEST_F(ToolSliderTest, SkyToolsThatOnlyStoreRecordNothing)
{
    QImage picture(80, 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    auto* sky = new ElementView(new CanvasImageView(picture), 1);
    // Group 0 together with the sky flag makes this element a sky.
    sky->ep->groupID = 0;
    sky->ep->skyLayer = true;
    sky->setTag(ElementView::elementTag);
    editor->imageView->addSubview(sky);
    editor->setViewState(S::skyMode);
    // No call here selects the sky. The editor gives it as the selection once the sky state is
    // entered, so it has to be on the canvas before that.
    ASSERT_EQ(editor->selectedElement(), sky);
    OEElementType skyType;
    skyType.skyLayer = true;
    editor->elementToolManager->loadTools(skyType);
    clock().runAll();

    for (FilterToolType tool : {FilterToolType::skyColorIntensity, FilterToolType::horizonFade}) {
        SCOPED_TRACE(tool.rawValue().toStdString());
        editor->elementToolManager->activeTool = tool;
        setSliderRange(slider, R::normalized);
        slider->setValue(0.1f);
        slider->show();
        // Taken anew for each tool, after the slider is set up, so that only the drag can change
        // it.
        const qint64 shown = shownKey();
        press();
        for (int i = 0; i < 10; ++i)
            moveTo(0.6f);
        releaseAt(0.7f);
        clock().runAll();
        // Both tools keep their value in the image's properties, not in the sky element's own.
        const float stored = tool == FilterToolType::skyColorIntensity ? ip().skyColorIntensity : ip().horizonFade;
        EXPECT_NEAR(stored, 0.7f, 0.01);
        EXPECT_EQ(shownKey(), shown) << "nothing rendered";
        EXPECT_TRUE(ElementStore::shared().undoStack.isEmpty()) << "nothing recorded";
    }
}

TEST_F(ToolSliderTest, AnElementToolRecordsOneElementStep)
{
    QImage picture(80, 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    auto* element = new ElementView(new CanvasImageView(picture), 1);
    element->ep->groupID = 1;
    element->setTag(ElementView::elementTag);
    editor->imageView->addSubview(element);
    // The element gets a stored state first, as a placed one would have. The step this may record
    // is cleared, leaving the stack to the drag.
    element->initElementState();
    element->captureElementState(true);
    ElementStore::shared().undoStack.clear();
    editor->setViewState(S::elementsMode);
    editor->setSelectedElement(element);
    editor->elementToolManager->loadTools(OEElementType());
    editor->elementToolManager->activeTool = FilterToolType::opacity;
    setSliderRange(slider, R::normalized);
    slider->setValue(1.0f);
    slider->show();
    slider->setEnabled(true);
    clock().runAll();

    // No move comes between, so the value stored, rendered and recorded is the release's alone.
    press();
    releaseAt(0.4f);
    clock().runAll();
    EXPECT_NEAR(element->ep->opacity, 0.4f, 0.01);
    ASSERT_EQ(ElementStore::shared().undoStack.size(), 1);
    // An element step carries its value in ep, whereas the image steps of the other tests carry
    // theirs in ip.
    EXPECT_EQ(ElementStore::shared().undoStack.last().stateChangeType, StateChangeType::elementData);
    ASSERT_TRUE(ElementStore::shared().undoStack.last().newValue);
    EXPECT_NEAR(ElementStore::shared().undoStack.last().newValue->ep.opacity, 0.4f, 0.01);

    // Without a selection the slider writes nothing.
    editor->setSelectedElement(nullptr);
    // Follows the setter with the field itself, which leaves it null whatever the setter does.
    editor->_selectedElement = nullptr;
    press();
    releaseAt(0.9f);
    clock().runAll();
    // Both the old opacity and the single step remain: the release at 0.9 has no element to write
    // to or record.
    EXPECT_NEAR(element->ep->opacity, 0.4f, 0.01);
    EXPECT_EQ(ElementStore::shared().undoStack.size(), 1);
}

TEST_F(ToolSliderTest, TheWaterRecordsThenRendersTheFinalPicture)
{
    editor->setViewState(S::reflectionMode);
    // The water's tools live in the element tool manager, although the value ends in the image's
    // properties.
    editor->elementToolManager->activeTool = FilterToolType::reflectionHorizon;
    setSliderRange(slider, R::normalized);
    slider->setValue(editor->elementToolManager->activeToolValue());
    slider->show();
    slider->setEnabled(true);
    clock().runAll();
    // Taken after the work of entering the state has run, so a picture drawn by that does not
    // count as the drag's.
    const qint64 shown = shownKey();

    press();
    for (int i = 0; i < 10; ++i)
        moveTo(0.5f);
    clock().runAll();
    EXPECT_NEAR(ip().reflectionHorizon, 0.5f, 0.01) << "the tenth move stores";
    EXPECT_EQ(shownKey(), shown) << "the water renders nothing while the finger moves";
    releaseAt(0.6f);
    clock().runAll();
    ASSERT_EQ(imageSteps(), 1);
    // The step is recorded before the picture is rendered, but after the value is stored, so it
    // already holds the released 0.6.
    EXPECT_NEAR(ElementStore::shared().undoStack.last().newValue->ip.reflectionHorizon, 0.6f, 0.01);
    EXPECT_NE(shownKey(), shown);
    EXPECT_EQ(shownSize(), kPhoto);
    EXPECT_FALSE(editor->imageView3->isHidden()) << "the water layer for a water line at 0.6";
}

TEST_F(ToolSliderTest, LensBlurDraftsThenRendersAndRecordsOnce)
{
    editor->setViewState(S::lensBlurMode);
    // The range follows the filter tools' active tool: a unit range does not snap.
    editor->filterToolManager->activeTool = FilterToolType::filterIntensity;
    setSliderRange(slider, R::normalized);
    slider->setValue(0.0f);
    slider->show();
    slider->setEnabled(true);
    clock().runAll();
    press();
    // The tenth move stores the blur and shows a draft, which is known by its smaller width.
    for (int i = 0; i < 10; ++i)
        moveTo(0.3f);
    clock().runAll();
    EXPECT_NEAR(ip().blur, 0.3f, 0.01);
    EXPECT_LT(shownSize().width(), kPhoto.width());
    releaseAt(0.5f);
    clock().runAll();
    EXPECT_NEAR(ip().blur, 0.5f, 0.01);
    EXPECT_EQ(shownSize(), kPhoto);
    // The draft leaves no step behind; the one counted here comes from the release.
    EXPECT_EQ(imageSteps(), 1);
}

TEST_F(ToolSliderTest, ACancelledDragStillAppliesAndRecordsOnce)
{
    adjust(FilterToolType::filterIntensity);
    press();
    // Four moves stay below the tenth, so nothing is stored yet when the drag breaks off and the
    // end handler has to do it all.
    for (int i = 0; i < 4; ++i)
        moveTo(0.6f);
    // No mouse release follows. Hiding the slider ends the drag, and the end handler runs the
    // steps a release would have run: store, render the full picture, record.
    slider->hide(); // the slider goes away under the finger
    clock().runAll();
    EXPECT_NEAR(ip().filterIntensity, 0.6f, 0.01);
    EXPECT_EQ(imageSteps(), 1);
    EXPECT_EQ(shownSize(), kPhoto);
}

TEST_F(ToolSliderTest, TheLabelHidesOneSecondAfterTheRelease)
{
    adjust(FilterToolType::gamma); // 0 to 2, shown around 1
    press();
    // The tenth move is the one that brings the label up.
    for (int i = 0; i < 10; ++i)
        moveTo(1.5f);
    ASSERT_FALSE(editor->sliderLabel->isHidden());
    releaseAt(1.5f);
    // The pull towards 1, worked out by hand: a slider at 1.5 gives 1 + 0.4 * 1.1111112, about
    // 1.444, and the label 44.
    const float snapped = 1.0f + (slider->value() - 1.0f - 0.1f) * 1.1111112f;
    EXPECT_EQ(editor->sliderLabel->text(), QString::number(qRound(snapped * 100 - 100)))
        << "the released value, pulled towards 1 by the snap zone";
    // 0.9 and then 1.1 seconds in all lie on either side of the label's one second.
    clock().advance(0.9);
    EXPECT_FALSE(editor->sliderLabel->isHidden());
    clock().advance(0.2);
    EXPECT_TRUE(editor->sliderLabel->isHidden());

    // In the scene state a release only writes the label and hides it again.
    editor->setViewState(S::sceneMode);
    slider->show();
    slider->setEnabled(true);
    // Shown by hand, as no value is stored in this state; the release must start the hiding all
    // the same.
    editor->sliderLabel->show();
    const int steps = int(ElementStore::shared().undoStack.size());
    press();
    releaseAt(0.5f);
    clock().advance(1.1);
    EXPECT_TRUE(editor->sliderLabel->isHidden());
    EXPECT_EQ(ElementStore::shared().undoStack.size(), steps);
}
