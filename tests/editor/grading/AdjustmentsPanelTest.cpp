// The adjustments panel without widgets, over a fake render core: its rows,
// what each row stores and reads back, the loads (which write nothing back),
// "Reset All" and "Enhance" with a scripted provider, the notification of a
// new base photo, and the last session.
#include "GradingTestSupport.h"
#include "editor/panels/AdjustmentsPanel.h"
#include "model/FakeRenderCore.h"
#include "model/OEImageProperties.h"
#include "platform/plist/PlistValue.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using grading_test::FakeEnhancement;
using grading_test::FlushRecorder;

namespace {

// Each test drives an AdjustmentsPanel over a fake render core and the virtual clock: set rows,
// let the clock run the queued flush, then compare the photo's properties with what the recorder
// saw. Members are built top to bottom and destroyed in reverse, so the scoped installation must
// stay below the core it refers to.
class AdjustmentsPanelTest : public testing_support::ServicesTest {
protected:
    AdjustmentsPanelTest() : installed(core) { ip = &core.installPhoto(); }

    // Looks a kind up in the panel's own row list and returns the index that the model's setValue
    // and value take. A kind without a row gives -1, which is not a usable index, so callers pass
    // kinds from the table only.
    int row(AdjustmentType kind) const
    {
        for (const EditParameter& p : AdjustmentsPanel::rows())
            if (p.name == kind)
                return p.i;
        return -1;
    }

    grading_test::FreshSharedStores stores;
    FakeRenderCore core;
    ScopedRenderCore installed;
    // Points at the photo installed by the constructor. A test that installs another photo has to
    // take the properties from core.baseImage instead.
    OEImageProperties* ip = nullptr;
    // The panel's effects are wrapped by this recorder, so calls are logged and still reach the
    // photo. Assigning a fresh FlushRecorder clears the log while an existing panel keeps
    // recording into the same object.
    FlushRecorder recorded;
};

// The keys whose values differ between two records.
QStringList changedKeys(const OEImageProperties& a, const OEImageProperties& b)
{
    // Walks the keys of the first record only, so a key found just in the second is not listed.
    // The result serves as a failure message and decides no expectation.
    QStringList keys;
    const auto da = a.toPlist().toDictionary();
    const auto db = b.toPlist().toDictionary();
    for (const auto& [key, value] : da)
        if (!(value == db.value(key)))
            keys << key;
    return keys;
}

} // namespace

TEST(AdjustmentsRows, fifteenRowsInOrderWithTheirRangesAndDefaults)
{
    struct Row {
        const char* key;
        const char* title;
        double lower, upper, defaultValue;
    };
    // The order of this table is part of the expectation, because position k is compared with row
    // k. Contrast, Highlights and Filter rest at 1 and the other rows at 0.
    const Row expected[] = {
        {"exposure", "Exposure", -1, 1, 0},       {"contrast", "Contrast", 0, 2, 1},
        {"clarity", "Clarity", 0, 1, 0},          {"highlights", "Highlights", 0, 1, 1},
        {"shadows", "Shadows", -1, 1, 0},         {"gamma", "Gamma", -1, 1, 0},
        {"saturation", "Saturation", -1, 1, 0},   {"vibrance", "Vibrance", -1, 1, 0},
        {"temperature", "Temperature", -1, 1, 0}, {"tint", "Tint", -1, 1, 0},
        {"grain", "Grain", 0, 1, 0},              {"vignette", "Vignette", 0, 1, 0},
        {"rgb_split", "RGB Split", 0, 1, 0},      {"filter_intensity", "Filter", 0, 1, 1},
        {"edgeGlare", "Edge Glare", 0, 1, 0},
    };
    const QList<EditParameter> rows = AdjustmentsPanel::rows();
    // This has to stop the test, since the loop below indexes rows 0 to 14 without a further
    // check.
    ASSERT_EQ(rows.size(), 15);
    for (int k = 0; k < 15; ++k) {
        // The index stored in a row equals its position, so code may use either one to address the
        // model's value.
        EXPECT_EQ(rows[k].i, k);
        EXPECT_EQ(rawValue(rows[k].name), QString::fromLatin1(expected[k].key));
        EXPECT_EQ(rows[k].Title, QString::fromLatin1(expected[k].title));
        // The parentheses around ClosedRange keep the preprocessor from splitting the macro
        // argument at the comma inside the braces.
        EXPECT_EQ(rows[k].range, (ClosedRange{expected[k].lower, expected[k].upper})) << expected[k].key;
        EXPECT_EQ(rows[k].defaultValue, expected[k].defaultValue) << expected[k].key;
    }
}

TEST_F(AdjustmentsPanelTest, eachRowStoresItsFormAndReadsItBack)
{
    struct Row {
        AdjustmentType kind;
        double value;
        // A pointer to member lets one loop check fifteen different fields, so a row that wrote
        // into its neighbour's field would fail here.
        float OEImageProperties::*field;
        float stored;
    };
    using T = AdjustmentType;
    using P = OEImageProperties;
    // Most rows store the slider value itself, but two are shifted: gamma stores 1 minus the
    // value, so 0.25 becomes 0.75, and saturation stores 1 plus the value, so -0.5 becomes 0.5.
    // Each value differs from its row's default, so a row that never wrote would be noticed.
    const Row rows[] = {
        {T::exposure, 0.4, &P::exposure, 0.4f},       {T::contrast, 1.5, &P::contrast, 1.5f},
        {T::clarity, 0.3, &P::clarity, 0.3f},         {T::highlights, 0.6, &P::highlights, 0.6f},
        {T::shadows, -0.2, &P::shadows, -0.2f},       {T::gamma, 0.25, &P::gamma, 0.75f},
        {T::saturation, -0.5, &P::saturation, 0.5f},  {T::vibrance, 0.7, &P::vibrance, 0.7f},
        {T::temperature, -0.6, &P::temperature, -0.6f}, {T::tint, 0.2, &P::tint, 0.2f},
        {T::grain, 0.35, &P::filmGrain, 0.35f},       {T::vignette, 0.45, &P::vignette, 0.45f},
        {T::rgb_split, 0.15, &P::rgbSplit, 0.15f},    {T::filter_intensity, 0.4, &P::filterIntensity, 0.4f},
        {T::edgeGlare, 0.55, &P::edgeGlare, 0.55f},
    };
    // Wrapping the editor's real effects, and not empty ones, is what lets the test check the
    // stored fields as well as the recorded calls.
    AdjustmentsPanel panel(recorded.effects(PanelModel::editorEffects()));
    for (const Row& r : rows)
        panel.model().setValue(row(r.kind), r.value);
    // The fifteen changes wait for the clock and go out in one flush: fifteen writes, then a
    // single render for all of them.
    clock().runPending();
    EXPECT_EQ(recorded.writes.size(), 15);
    EXPECT_EQ(recorded.renders, 1);
    for (const Row& r : rows) {
        EXPECT_EQ(ip->*r.field, r.stored) << rawValue(r.kind).toStdString();
        // Fields are single precision, so the value comes back as the float nearest to the typed
        // number, widened again. Gamma and saturation use 0.25 and -0.5, which are exact in
        // binary, so their shift loses nothing and the same expectation holds for them.
        EXPECT_EQ(AdjustmentsPanel::readBack(r.kind, *ip), double(float(r.value))) << rawValue(r.kind).toStdString();
    }
    // Kinds that have no row in this panel give an empty optional, not a zero that could be
    // mistaken for a value.
    for (AdjustmentType none : {T::edge_blur, T::blur, T::distortion})
        EXPECT_FALSE(AdjustmentsPanel::readBack(none, *ip).has_value());

    // A second panel takes every row back from the properties, Clarity and Filter too.
    AdjustmentsPanel second(recorded.effects(PanelModel::editorEffects()));
    second.syncValuesFromProperties();
    for (const Row& r : rows)
        EXPECT_EQ(second.model().value(row(r.kind)), double(float(r.value))) << rawValue(r.kind).toStdString();
}

TEST_F(AdjustmentsPanelTest, aReadBackLeavesThePropertiesBitForBitUnchanged)
{
    // Values whose read-back forms do not round-trip through single precision.
    ip->gamma = 0.7f;
    ip->saturation = 1.3f;
    ip->clarity = 0.33f;
    ip->filterIntensity = 0.6f;
    ip->tonecurve_inputPoint1 = 0.31f;
    // A full copy taken before the panel exists, so a change to any field the record compares is
    // caught, not just to the five set above.
    const OEImageProperties before = *ip;
    AdjustmentsPanel panel(recorded.effects(PanelModel::editorEffects()));
    panel.syncValuesFromProperties();
    // Running the clock on gives a write queued by the load its chance to happen; checking at once
    // would miss it.
    clock().advance(1);
    EXPECT_TRUE(recorded.order.isEmpty()) << recorded.order.toStdString();
    EXPECT_TRUE(*ip == before);
    // The subtraction is done in float and widened afterwards, as the expected value must be. In
    // double, 1 - 0.7 gives a slightly different number and the exact comparison would fail.
    EXPECT_EQ(panel.model().value(row(AdjustmentType::gamma)), double(1.f - 0.7f));
    EXPECT_EQ(panel.model().value(row(AdjustmentType::clarity)), double(0.33f));
    EXPECT_EQ(panel.model().value(row(AdjustmentType::filter_intensity)), double(0.6f));
    EXPECT_EQ(panel.model().tonePoints()[1], double(0.31f));
}

TEST_F(AdjustmentsPanelTest, resetAllShowsDefaultsRendersOnceAndKeepsTheGenerationData)
{
    ip->prompt = QStringLiteral("a lighthouse");
    ip->model = QStringLiteral("luma");
    ip->isFavorite = true;
    // Lens blur has no row in this panel, so it stands for grading that "Reset All" must leave
    // alone.
    ip->blur = 0.6f;
    AdjustmentsPanel panel(recorded.effects(PanelModel::editorEffects()));
    panel.model().setValue(row(AdjustmentType::exposure), 0.5);
    panel.model().setValue(row(AdjustmentType::filter_intensity), 0.4);
    panel.model().setTonePoint(2, 0.9);
    clock().runPending();
    // Drops the calls made by the setup, so the counts below belong to the reset alone.
    recorded = FlushRecorder();
    // Left waiting on purpose: if this change were still flushed after the reset, gamma would end
    // at 1 - 0.3 = 0.7 and not at the 1 expected below.
    panel.model().setValue(row(AdjustmentType::gamma), 0.3); // not flushed yet

    AdjustmentsPanel& p = panel;
    p.resetAll();
    clock().runPending();
    for (const EditParameter& r : AdjustmentsPanel::rows())
        EXPECT_EQ(p.model().value(r.i), r.defaultValue) << r.Title.toStdString();
    EXPECT_EQ(p.model().tonePoints(), PanelModel::identityCurve());
    // The middle point of the identity curve is 0.5, which shows that the 0.9 set above is gone
    // from the photo and not just from the panel.
    EXPECT_EQ(ip->tonecurve_inputPoint2, 0.5f);
    EXPECT_EQ(ip->filterIntensity, 1.f) << "the Filter row's change is written";
    EXPECT_EQ(ip->exposure, 0.f);
    EXPECT_EQ(ip->gamma, 1.f);
    EXPECT_EQ(ip->blur, 0.6f) << "lens blur kept";
    EXPECT_EQ(ip->prompt, QStringLiteral("a lighthouse"));
    EXPECT_EQ(ip->model, QStringLiteral("luma"));
    EXPECT_TRUE(ip->isFavorite);
    // The waiting gamma change and the whole reset share one render.
    EXPECT_EQ(recorded.renders, 1);
    EXPECT_TRUE(recorded.writes.contains(qMakePair(QStringLiteral("filter_intensity"), 1.f)));

    // A Filter row already at 1 leaves filterIntensity alone.
    ip->filterIntensity = 0.2f;
    recorded = FlushRecorder();
    p.resetAll();
    clock().runPending();
    EXPECT_EQ(ip->filterIntensity, 0.2f);
    for (const auto& write : recorded.writes)
        EXPECT_NE(write.first, QStringLiteral("filter_intensity"));
    EXPECT_EQ(recorded.renders, 1);
}

TEST_F(AdjustmentsPanelTest, enhanceWithoutProposalsShowsDefaults)
{
    // With its proposals left empty the fake answers with nothing, but it still notes each picture
    // it was asked about.
    FakeEnhancement provider;
    AdjustmentsPanel panel(recorded.effects(PanelModel::editorEffects()));
    panel.model().setValue(row(AdjustmentType::contrast), 1.6);
    panel.model().setValue(row(AdjustmentType::vibrance), 0.4);
    // A colour reset keeps grain and filter in the properties; Enhance
    // brings their rows, and so the properties, to the defaults all the same.
    panel.model().setValue(row(AdjustmentType::grain), 0.4);
    panel.model().setValue(row(AdjustmentType::filter_intensity), 0.3);
    clock().runPending();
    recorded = FlushRecorder();
    panel.enhance(&provider);
    clock().runPending();
    ASSERT_EQ(provider.asked.size(), 1);
    // The provider is given the base photo's original image, so the grading set above has no part
    // in what it analyses.
    EXPECT_EQ(provider.asked[0], core.baseImage->originalImage);
    for (const EditParameter& r : AdjustmentsPanel::rows())
        EXPECT_EQ(panel.model().value(r.i), r.defaultValue) << r.Title.toStdString();
    EXPECT_EQ(panel.model().tonePoints(), PanelModel::identityCurve());
    EXPECT_EQ(ip->contrast, 1.f);
    EXPECT_EQ(ip->vibrance, 0.f);
    EXPECT_EQ(ip->filmGrain, 0.f);
    EXPECT_EQ(ip->filterIntensity, 1.f);
    EXPECT_EQ(recorded.renders, 1);

    // No provider installed: the same, without asking anyone.
    panel.model().setValue(row(AdjustmentType::contrast), 1.6);
    clock().runPending();
    // A null provider is a valid argument: the rows still go to their defaults, here Contrast from
    // 1.6 back to 1.
    panel.enhance(nullptr);
    clock().runPending();
    EXPECT_EQ(panel.model().value(row(AdjustmentType::contrast)), 1.0);
}

TEST_F(AdjustmentsPanelTest, enhanceShowsTheProposedCurveAndAmountsAndKeepsThemInTheSession)
{
    grading_test::storeSessionPicture();
    FakeEnhancement provider;
    QVariantMap curve;
    const QList<double> ys = {0.05, 0.3, 0.55, 0.8, 0.97};
    // Each curve point is a pair of position and height, with positions 0, 0.25, 0.5, 0.75 and 1.
    // The panel keeps the height only: point 1 arrives as (0.25, 0.3) and is shown as 0.3.
    for (int k = 0; k < 5; ++k)
        curve.insert(QStringLiteral("inputPoint%1").arg(k), QVariant::fromValue(QList<double>{k * 0.25, ys[k]}));
    provider.proposals = {
        {QStringLiteral("CIToneCurve"), curve},
        {QStringLiteral("CIHighlightShadowAdjust"),
         {{QStringLiteral("inputHighlightAmount"), 0.8}, {QStringLiteral("inputShadowAmount"), 0.25}}},
        {QStringLiteral("CIVibrance"), {{QStringLiteral("inputAmount"), 0.3}}},
    };
    // No proposal mentions exposure, so this 0.4 shows that Enhance first takes the rows it has no
    // proposal for back to their defaults.
    ip->exposure = 0.4f;
    AdjustmentsPanel panel(recorded.effects(PanelModel::editorEffects()));
    // Loads the 0.4 into the panel's own row too, so both the row and the property have something
    // to lose.
    panel.syncValuesFromProperties();
    panel.enhance(&provider);
    clock().runPending();
    QList<double> expectedCurve;
    // The heights pass through float properties before the panel shows them, so the expected ones
    // are rounded the same way.
    for (double y : ys)
        expectedCurve << double(float(y));
    EXPECT_EQ(panel.model().tonePoints(), expectedCurve);
    EXPECT_EQ(ip->tonecurve_inputPoint1, 0.3f);
    EXPECT_EQ(panel.model().value(row(AdjustmentType::highlights)), double(0.8f));
    EXPECT_EQ(panel.model().value(row(AdjustmentType::shadows)), double(0.25f));
    EXPECT_EQ(panel.model().value(row(AdjustmentType::vibrance)), double(0.3f));
    EXPECT_EQ(panel.model().value(row(AdjustmentType::exposure)), 0.0);
    EXPECT_EQ(ip->exposure, 0.f);
    EXPECT_EQ(ip->highlights, 0.8f);
    EXPECT_EQ(recorded.renders, 1);
    EXPECT_TRUE(recorded.curves.isEmpty()) << "the curve was read back, not written again";

    // The flush has run by now, but the session save waits for its own delay, which runPending
    // does not skip.
    EXPECT_EQ(recorded.saves, 0);
    clock().advance(PanelModel::sessionSaveDelay);
    EXPECT_EQ(recorded.saves, 1);
    const std::optional<OEImageProperties> stored = grading_test::storedSessionProperties();
    ASSERT_TRUE(stored.has_value());
    // Compares the whole record, so the proposed curve and amounts must be in the stored session
    // together with every other compared field.
    EXPECT_EQ(*stored, *ip);
}

TEST_F(AdjustmentsPanelTest, aNewPhotosPropertiesAreShownNotReset)
{
    AdjustmentsPanel panel(recorded.effects(PanelModel::editorEffects()));
    panel.model().setValue(row(AdjustmentType::tint), 0.5);
    // Lets the save caused by the Tint change finish now, so it cannot turn up in the log that has
    // to stay empty later.
    clock().advance(PanelModel::sessionSaveDelay);
    EXPECT_EQ(recorded.saves, 1);

    // The editor installs a project's photo with its own grading, then posts
    // the notification.
    core.installPhoto();
    // Taken from the core again because installPhoto has replaced the base photo; the fixture's ip
    // belongs to the earlier one.
    OEImageProperties& project = *core.baseImage->ip;
    project.contrast = 1.3f;
    project.gamma = 0.8f;
    project.filmGrain = 0.2f;
    project.tonecurve_inputPoint3 = 0.9f;
    // Inside this test the name hides the fixture's ScopedRenderCore member, which stays in force
    // until the test ends.
    const OEImageProperties installed = project;
    recorded = FlushRecorder();
    // Called directly, without the notification centre. The panel has to load the new photo's
    // values and must not push its own old rows, such as Tint 0.5, into it.
    panel.handleResetNotification();
    clock().advance(1);
    EXPECT_TRUE(project == installed) << changedKeys(project, installed).join(u' ').toStdString();
    EXPECT_TRUE(recorded.order.isEmpty()) << recorded.order.toStdString();
    EXPECT_EQ(panel.model().value(row(AdjustmentType::contrast)), double(1.3f));
    // Gamma is shown in its shifted form, so the stored 0.8 appears as about 0.2.
    EXPECT_EQ(panel.model().value(row(AdjustmentType::gamma)), double(1.f - 0.8f));
    EXPECT_EQ(panel.model().value(row(AdjustmentType::grain)), double(0.2f));
    EXPECT_EQ(panel.model().value(row(AdjustmentType::tint)), 0.0) << "a new photo's defaults";
    EXPECT_EQ(panel.model().tonePoints()[3], double(0.9f));
}
