// The lens-blur sidebar without widgets, over the shipped blur-type table:
// the rows' keys, steps and read-back, a type choice (its settings in the
// properties, grain kept, the mark moved, one render, the session kept at
// once), choosing a type again after moving the slider, "Reset All"
// keeping the type, the new photo's properties shown on
// "reset_image_properties", and every kind of change in the stored session.
#include "editor/grading/GradingTestSupport.h"
#include "editor/panels/LensBlurPanel.h"
#include "model/FakeRenderCore.h"

#include "app/KestruneManager.h"
#include "catalogue/KestruneData.h"
#include "common/VersionTracker.h"
#include "model/SessionManager.h"
#include "model/OEImageProperties.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using grading_test::FlushRecorder;

namespace {

// Row positions in the panel's model; the first test ties them to the rows' titles.
constexpr int blurRow = 0;
constexpr int grainRow = 1;

class LensBlurPanelTest : public testing_support::ServicesTest {
protected:
    // Run before and after each test, because these stores are shared by the whole process and
    // would carry one test's types or session into the next.
    static void resetStores()
    {
        KestruneManager::resetShared();
        SessionManager::resetShared();
        VersionTracker::resetShared();
        KestruneData::resetShared();
    }
    void SetUp() override
    {
        resetStores();
        KestruneData::shared().loadBlurTypes();
        ASSERT_GE(types().size(), 3);
        // Points at the properties of the photo installed here. A test that installs another photo
        // works with the reference that call returns instead.
        ip = &core.installPhoto();
    }
    void TearDown() override
    {
        // Delayed saves still waiting on the clock are run while the stores they belong to are
        // there, and the stores are reset afterwards.
        clock().runAll();
        resetStores();
    }

    static const QList<BlurType>& types() { return KestruneData::shared().blurTypes; }
    // The position of the first type whose blur is not `other`'s.
    static qsizetype typeWithBlur(float blur)
    {
        // Finds the first type whose blur equals the argument exactly, so pass the float literal
        // the table holds, such as 0.6f. The answer is -1 when no type matches.
        for (qsizetype k = 0; k < types().size(); ++k)
            if (types()[k].blur == blur)
                return k;
        return -1;
    }

    FakeRenderCore core;
    // Declared after the core it refers to, so it is destroyed first.
    ScopedRenderCore scoped{core};
    OEImageProperties* ip = nullptr;
    FlushRecorder recorded;
};

TEST_F(LensBlurPanelTest, rowsWriteTheirKeysStepWithinTheRangeAndReadBack)
{
    // The recorder wraps the editor's effects, so writes are noted and still reach the photo's
    // properties.
    LensBlurPanel panel(recorded.effects(PanelModel::editorEffects()));
    PanelModel& model = panel.model();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.parameters()[blurRow].Title, "Blur Amount");
    EXPECT_EQ(model.parameters()[grainRow].Title, "Grain");

    // Both values lie close to an end of the range, so one step would pass it: up from 0.995 stops
    // at 1.0, and down from 0.004 stops at 0.0.
    model.setValue(blurRow, 0.995);
    model.setValue(grainRow, 0.004);
    model.flush();
    model.stepUp(blurRow);
    model.stepDown(grainRow);
    EXPECT_EQ(model.value(blurRow), 1.0);
    EXPECT_EQ(model.value(grainRow), 0.0);
    model.flush();
    EXPECT_EQ(ip->blur, 1.f);
    EXPECT_EQ(ip->filmGrain, 0.f);
    // Two rows in each of two flushes make four writes. The flush between setting and stepping is
    // what keeps them apart.
    ASSERT_EQ(recorded.writes.size(), 4);
    EXPECT_EQ(recorded.writes[0].first, "blur");
    EXPECT_EQ(recorded.writes[1].first, "grain");

    // A value outside the range is written as it is.
    model.setValue(grainRow, 2.5);
    model.flush();
    EXPECT_EQ(ip->filmGrain, 2.5f);

    // The read-back widens the stored floats and writes nothing back.
    ip->blur = 0.37f;
    ip->filmGrain = 0.11f;
    ip->blurTypeID = 2;
    // Cleared so that a write caused by the read-back itself would stand alone in the list.
    recorded.writes.clear();
    panel.syncValuesFromProperties();
    model.flush();
    EXPECT_EQ(model.value(blurRow), double(0.37f));
    EXPECT_EQ(model.value(grainRow), double(0.11f));
    EXPECT_EQ(panel.blurTypeID(), 2);
    EXPECT_TRUE(recorded.writes.isEmpty());
}

TEST_F(LensBlurPanelTest, everyTypeOfTheShippedTableIsAppliedByItsPosition)
{
    for (qsizetype position = 0; position < types().size(); ++position) {
        const BlurType& type = types()[position];
        SCOPED_TRACE(qPrintable(type.blurName));
        // A new recorder and panel for each type, so the order string covers one choice. The
        // recorder is declared first because the panel's effects use it.
        FlushRecorder each;
        LensBlurPanel panel(each.effects());
        ip->filmGrain = 0.3f;
        // The grain is loaded into the row without counting as a change. It goes in as the double
        // 0.3 and is expected back as 0.3f widened, about 0.30000001, which shows that a choice
        // reads the rows again from the properties.
        panel.model().loadValue(grainRow, 0.3);
        int marks = 0;
        panel.blurTypeChanged = [&] { ++marks; };
        panel.selectBlurType(position);
        panel.model().flush();
        EXPECT_EQ(ip->blurTypeID, position);
        EXPECT_EQ(panel.blurTypeID(), position);
        // A new panel is already marked at position 0, so choosing 0 moves nothing and the
        // callback stays silent; other positions report one move.
        EXPECT_EQ(marks, position == 0 ? 0 : 1);
        EXPECT_EQ(ip->blur, type.blur);
        EXPECT_EQ(ip->blurMethod, qint64(type.blurMethod));
        EXPECT_EQ(ip->distortion, type.distortion);
        EXPECT_EQ(ip->lensTilt, type.tiltShift);
        EXPECT_EQ(panel.model().value(blurRow), double(type.blur));
        EXPECT_EQ(panel.model().value(grainRow), double(0.3f));
        EXPECT_EQ(ip->filmGrain, 0.3f) << "grain kept";
        EXPECT_EQ(each.order, "rs") << "one render, the session kept at once, nothing written back";
    }
    LensBlurPanel panel(recorded.effects());
    const OEImageProperties before = *ip;
    // The positions just past either end of the table: both are ignored without a write, a render
    // or a save.
    panel.selectBlurType(types().size());
    panel.selectBlurType(-1);
    panel.model().flush();
    EXPECT_TRUE(*ip == before);
    EXPECT_TRUE(recorded.order.isEmpty());
}

TEST_F(LensBlurPanelTest, choosingATypeMovesTheMarkAndChoosingItAgainRestoresItsBlur)
{
    const qsizetype tiltShift = typeWithBlur(0.6f);
    // Greater than 0 rules out two cases at once: -1 for no such type, and position 0, which is
    // marked from the start and so could not show the mark moving.
    ASSERT_GT(tiltShift, 0) << "the shipped table has a type with blur 0.6";
    LensBlurPanel panel(recorded.effects(PanelModel::editorEffects()));
    EXPECT_EQ(panel.blurTypeID(), 0);
    panel.model().setValue(grainRow, 0.25);
    panel.model().flush();

    panel.selectBlurType(tiltShift);
    panel.model().flush();
    EXPECT_EQ(panel.blurTypeID(), tiltShift);
    EXPECT_EQ(panel.model().value(blurRow), double(0.6f));
    EXPECT_EQ(panel.model().value(grainRow), double(0.25f));

    // Moving the slider leaves the type marked, so the second choice is of the current type. It
    // must still apply the type's settings, which means selectBlurType cannot stop early when the
    // position is unchanged.
    panel.model().setValue(blurRow, 0.2);
    panel.model().flush();
    EXPECT_EQ(ip->blur, 0.2f);
    // The slider moved and the same type chosen at once, before any flush.
    panel.model().setValue(grainRow, 0.4);
    panel.selectBlurType(tiltShift);
    panel.model().flush();
    EXPECT_EQ(ip->blur, 0.6f);
    EXPECT_EQ(panel.model().value(blurRow), double(0.6f));
    EXPECT_EQ(ip->filmGrain, 0.4f) << "the waiting row change was written first";
    EXPECT_EQ(panel.model().value(grainRow), double(0.4f));
}

TEST_F(LensBlurPanelTest, resetAllKeepsTheTypeAndRendersOnce)
{
    LensBlurPanel fresh(recorded.effects());
    fresh.selectBlurType(3);
    fresh.model().setValue(grainRow, 0.5);
    fresh.model().flush();
    // Clears the counts left by the choice and the grain change, so what follows belongs to the
    // reset.
    recorded.renders = recorded.saves = 0;

    fresh.resetAll();
    fresh.model().flush();
    EXPECT_EQ(fresh.model().value(blurRow), 0.0);
    EXPECT_EQ(fresh.model().value(grainRow), 0.0);
    EXPECT_EQ(fresh.blurTypeID(), 3) << "the type stays marked";
    EXPECT_EQ(ip->blurTypeID, 3);
    EXPECT_EQ(ip->blur, 0.f);
    EXPECT_EQ(ip->filmGrain, 0.f);
    EXPECT_EQ(ip->distortion, 0.f);
    // The distortion type goes back to 1, not to 0 like the amounts around it.
    EXPECT_EQ(ip->distortionType, 1);
    EXPECT_EQ(recorded.renders, 1);
    // Unlike a type choice, a reset is saved after a delay. The clock has not moved since the
    // grain change either, so the single save below covers both.
    EXPECT_EQ(recorded.saves, 0);
    clock().advance(PanelModel::sessionSaveDelay);
    EXPECT_EQ(recorded.saves, 1) << "kept in the session after the delay";
}

TEST_F(LensBlurPanelTest, aNewPhotosPropertiesAreShownNotReset)
{
    LensBlurPanel shown(recorded.effects());
    shown.model().setValue(blurRow, 0.8);
    shown.model().flush();
    // Lets the first photo's delayed save happen before the record is cleared; otherwise it would
    // look like a save of the new photo.
    clock().runAll();
    recorded.order.clear();

    // The project's properties are installed before the notification.
    OEImageProperties& project = core.installPhoto(12, 9);
    project.blur = 0.45f;
    project.filmGrain = 0.2f;
    project.blurTypeID = 4;
    project.distortion = 0.3f;
    // A copy of the properties as installed, so that a change to a field not shown in the panel,
    // such as the distortion, is noticed as well.
    const OEImageProperties installed = project;
    shown.handleResetNotification();
    // The flush and the drained clock give a wrong write or a late save its chance to happen
    // before the checks.
    shown.model().flush();
    clock().runAll();
    EXPECT_TRUE(project == installed) << "left bit for bit as installed";
    EXPECT_EQ(shown.model().value(blurRow), double(0.45f));
    EXPECT_EQ(shown.model().value(grainRow), double(0.2f));
    EXPECT_EQ(shown.blurTypeID(), 4);
    EXPECT_TRUE(recorded.order.isEmpty()) << "nothing written, rendered or saved";
}

TEST_F(LensBlurPanelTest, everyKindOfChangeReachesTheStoredSession)
{
    grading_test::storeSessionPicture();
    // Built with its default effects and no recorder, so the changes take the real way into the
    // stored session.
    LensBlurPanel panel;
    struct Change {
        const char* name;
        std::function<void()> make;
        bool atOnce;
        std::function<bool(const OEImageProperties&)> stored;
    };
    // The rows run in this order on one panel and build on each other: the reset at the end
    // expects type 2 from the first row. The step needs a blur below the top of the range, or it
    // would change nothing and the early check would find its value already stored.
    const Change changes[] = {
        {"type choice", [&] { panel.selectBlurType(2); }, true,
         [](const OEImageProperties& s) { return s.blurTypeID == 2 && s.blur == KestruneData::shared().blurTypes[2].blur; }},
        {"field", [&] { panel.model().setValue(grainRow, 0.33); }, false,
         [](const OEImageProperties& s) { return s.filmGrain == 0.33f; }},
        {"step", [&] { panel.model().stepUp(blurRow); }, false,
         [&](const OEImageProperties& s) { return s.blur == float(panel.model().value(blurRow)); }},
        {"drag end", [&] { panel.model().setValue(blurRow, 0.71); panel.model().requestSessionSave(); }, true,
         [](const OEImageProperties& s) { return s.blur == 0.71f; }},
        {"reset all", [&] { panel.resetAll(); }, false,
         [](const OEImageProperties& s) { return s.blur == 0.f && s.filmGrain == 0.f && s.blurTypeID == 2; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.make();
        panel.model().flush();
        if (!change.atOnce) {
            const auto early = grading_test::storedSessionProperties();
            // An earlier row may have left a stored session, so the check is that the new value is
            // not in it yet, not that there is none.
            EXPECT_FALSE(early && change.stored(*early)) << "not before the delay";
            clock().advance(PanelModel::sessionSaveDelay);
        }
        const auto stored = grading_test::storedSessionProperties();
        ASSERT_TRUE(stored.has_value());
        EXPECT_TRUE(change.stored(*stored));
    }
}

} // namespace
