// The values of a grading panel without widgets: the kinds and their keys,
// the row steps, the track colours, and how changes reach the image
// properties (one write per changed row, one render per flush, nothing for a
// change undone before the flush, loads that write nothing back, the curve's
// change counter) and the last session.
#include "GradingTestSupport.h"
#include "editor/panels/AdjustmentType.h"
#include "editor/panels/EditParameter.h"
#include "editor/panels/PanelModel.h"
#include "editor/panels/TrackGradient.h"
#include "model/FakeRenderCore.h"
#include "model/ImagePropertyOperations.h"
#include "model/OEImageProperties.h"
#include "support/TestEnvironment.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using grading_test::FlushRecorder;

namespace {

QList<EditParameter> threeRows()
{
    return makeEditParameters({
        {AdjustmentType::exposure, QStringLiteral("Exposure"), {-1, 1}, 0},
        {AdjustmentType::contrast, QStringLiteral("Contrast"), {0, 2}, 1},
        {AdjustmentType::filter_intensity, QStringLiteral("Filter"), {0, 1}, 1},
    });
}

class PanelModelTest : public testing_support::ServicesTest {
protected:
    grading_test::FreshSharedStores stores;
    FlushRecorder recorded;
};

} // namespace

TEST(AdjustmentTypeTest, rawValuesAreTheSetterKeysAndMakeTheKindBack)
{
    const QStringList expected = {"exposure", "contrast", "clarity", "highlights", "shadows", "gamma",
                                  "saturation", "vibrance", "temperature", "tint", "grain", "vignette",
                                  "rgb_split", "filter_intensity", "edge_blur", "blur", "distortion", "edgeGlare"};
    ASSERT_EQ(allAdjustmentTypes().size(), expected.size());
    QSet<size_t> hashes;
    for (qsizetype k = 0; k < expected.size(); ++k) {
        const AdjustmentType type = allAdjustmentTypes().at(k);
        EXPECT_EQ(rawValue(type), expected.at(k));
        EXPECT_EQ(adjustmentTypeFromRawValue(expected.at(k)), type);
        EXPECT_EQ(qHash(type, 7), qHash(expected.at(k), 7));
        hashes.insert(qHash(type));
    }
    EXPECT_EQ(hashes.size(), expected.size());
    for (const char* unknown : {"Exposure", "rgbSplit", "filterIntensity", "edge_glare", ""})
        EXPECT_FALSE(adjustmentTypeFromRawValue(QString::fromLatin1(unknown)).has_value()) << unknown;
}

TEST(EditParameterTest, stepsMoveByTheSpanAndStopAtTheBounds)
{
    struct Row {
        const char* name;
        ClosedRange range;
        double start;
        bool up;
        double expected;
    };
    const Row rows[] = {
        {"contrast up at 1.98 stops at 2", {0, 2}, 1.98, true, 2},
        {"vignette up at 0.5", {0, 1}, 0.5, true, 0.51},
        {"exposure up at -1", {-1, 1}, -1, true, -0.95},
        {"exposure down at -0.97 stops at -1", {-1, 1}, -0.97, false, -1},
        {"blur amount up at 0.995 stops at 1", {0, 1}, 0.995, true, 1},
        {"grain down at 0.004 stops at 0", {0, 1}, 0.004, false, 0},
        {"a span of 3 steps by 0.1", {0, 3}, 1, true, 1.1},
        {"a span of 3 steps down by 0.1", {0, 3}, 1, false, 0.9},
        {"a value above the range steps down to the upper bound", {0, 1}, 3, true, 1},
    };
    for (const Row& row : rows) {
        EditParameter parameter;
        parameter.range = row.range;
        const double got = row.up ? parameter.steppedUp(row.start) : parameter.steppedDown(row.start);
        EXPECT_NEAR(got, row.expected, 1e-12) << row.name;
    }
}

TEST(EditParameterTest, rowsAreNumberedByPositionWithTheirOwnIdentity)
{
    const QList<EditParameter> rows = threeRows();
    ASSERT_EQ(rows.size(), 3);
    QSet<QUuid> ids;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(rows[k].i, k);
        ids.insert(rows[k].id);
    }
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(rows[1].Title, QStringLiteral("Contrast"));
    EXPECT_EQ(rows[1].range, (ClosedRange{0, 2}));
}

TEST(TrackGradientTest, colourStopsByKindName)
{
    const auto colours = [](const QString& name) {
        QList<QColor> list;
        for (const auto& [position, colour] : trackGradient(name).stops())
            list << colour;
        return list;
    };
    const QList<QColor> temperature = colours(QStringLiteral("temperature"));
    ASSERT_EQ(temperature.size(), 3);
    EXPECT_GT(temperature[0].blue(), 200);
    EXPECT_LT(temperature[0].red(), 60);
    EXPECT_EQ(temperature[1], QColor(Qt::white));
    EXPECT_GT(temperature[2].red(), 200);
    EXPECT_LT(temperature[2].blue(), 60);

    const QList<QColor> tint = colours(QStringLiteral("tint"));
    ASSERT_EQ(tint.size(), 3);
    EXPECT_GT(tint[0].green(), tint[0].red());
    EXPECT_EQ(tint[1], QColor(Qt::white));
    EXPECT_GT(tint[2].red(), tint[2].green());
    EXPECT_GT(tint[2].blue(), tint[2].green());

    for (const char* other : {"exposure", "grain", "edgeGlare", "unknown"}) {
        const QList<QColor> plain = colours(QString::fromLatin1(other));
        ASSERT_EQ(plain.size(), 2) << other;
        EXPECT_NEAR(plain[0].alphaF(), 0.3, 0.01);
        EXPECT_NEAR(plain[1].alphaF(), 0.3, 0.01);
        EXPECT_EQ(plain[1].rgb(), QColor(Qt::white).rgb());
        EXPECT_LE(std::abs(plain[0].red() - plain[0].blue()), 8) << "grey";
        EXPECT_LT(plain[0].red(), 200) << "grey, not white";
    }
    const QLinearGradient g = trackGradient(QStringLiteral("tint"));
    EXPECT_EQ(g.coordinateMode(), QGradient::ObjectMode);
    EXPECT_LT(g.start().x(), g.finalStop().x());
    EXPECT_EQ(g.start().y(), g.finalStop().y());
}

TEST_F(PanelModelTest, eachChangedRowIsWrittenOnceAndTheFlushRendersOnce)
{
    PanelModel model(threeRows(), recorded.effects());
    model.setValue(0, 0.3);
    model.setValue(1, 1.4);
    model.setValue(1, 1.5);
    EXPECT_TRUE(recorded.writes.isEmpty()) << "nothing is written before the flush";
    clock().runPending();
    ASSERT_EQ(recorded.writes.size(), 2);
    EXPECT_EQ(recorded.writes[0], qMakePair(QStringLiteral("exposure"), 0.3f));
    EXPECT_EQ(recorded.writes[1], qMakePair(QStringLiteral("contrast"), 1.5f));
    EXPECT_EQ(recorded.renders, 1);
    EXPECT_EQ(recorded.order, QStringLiteral("wwr"));

    // A change undone before the flush does nothing.
    model.setValue(2, 0.4);
    model.setValue(2, 1);
    model.stepUp(0);
    model.stepDown(0);
    clock().runPending();
    EXPECT_EQ(recorded.writes.size(), 2);
    EXPECT_EQ(recorded.renders, 1);
}

TEST_F(PanelModelTest, rowOperationsAndRefusedValues)
{
    PanelModel model(threeRows(), recorded.effects());
    int notified = 0;
    model.changed = [&] { ++notified; };
    model.stepUp(1);
    EXPECT_DOUBLE_EQ(model.value(1), 1.05);
    model.stepDown(0);
    EXPECT_DOUBLE_EQ(model.value(0), -0.05);
    model.setValue(0, 3); // typed: kept outside the range
    EXPECT_EQ(model.value(0), 3);
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()})
        model.setValue(0, bad);
    model.setValue(7, 0.5);
    EXPECT_EQ(model.value(0), 3);
    EXPECT_EQ(notified, 3);
    clock().runPending();
    ASSERT_EQ(recorded.writes.size(), 2);
    EXPECT_EQ(recorded.writes[0], qMakePair(QStringLiteral("exposure"), 3.f));
    model.resetRow(0);
    model.resetRow(1);
    clock().runPending();
    EXPECT_EQ(model.values(), (QList<double>{0, 1, 1}));
    EXPECT_EQ(recorded.writes.size(), 4);
    EXPECT_EQ(recorded.renders, 2);
}

TEST_F(PanelModelTest, aLoadShowsThePropertiesAndWritesNothingBack)
{
    PanelModel model(threeRows(), recorded.effects());
    model.loadValue(0, 0.25);
    model.loadValue(2, 0.4);
    model.loadTonePoints({0.1, 0.3, 0.5, 0.7, 0.9});
    EXPECT_FALSE(model.flushQueued());
    clock().runPending();
    EXPECT_TRUE(recorded.order.isEmpty());
    EXPECT_EQ(model.value(2), 0.4);
    EXPECT_EQ(model.tonePoints(), (QList<double>{0.1, 0.3, 0.5, 0.7, 0.9}));

    // Putting a loaded row back to its default is a change to write.
    model.resetRow(2);
    clock().runPending();
    ASSERT_EQ(recorded.writes.size(), 1);
    EXPECT_EQ(recorded.writes[0], qMakePair(QStringLiteral("filter_intensity"), 1.f));

    // A pending change that a load overrides is not written.
    model.setValue(0, 0.9);
    model.loadValue(0, 0.5);
    clock().runPending();
    EXPECT_EQ(recorded.writes.size(), 1);
}

TEST_F(PanelModelTest, everyCurveChangeRaisesTheCounterAndReachesTheProperties)
{
    PanelModel model(threeRows(), recorded.effects());
    model.setTonePoint(1, 0.5);
    clock().runPending();
    // A second edit that ends on the same number as the first one.
    model.setTonePoint(3, 0.5);
    clock().runPending();
    ASSERT_EQ(recorded.curves.size(), 2);
    EXPECT_EQ(recorded.curves[0], (QList<double>{0, 0.5, 0.5, 0.75, 1}));
    EXPECT_EQ(recorded.curves[1], (QList<double>{0, 0.5, 0.5, 0.5, 1}));
    EXPECT_EQ(model.toneCurveSignal(), 2u);

    // Two drag changes that give the same value: the curve applies once.
    model.setTonePoint(2, 0.8);
    model.setTonePoint(2, 0.8);
    clock().runPending();
    EXPECT_EQ(recorded.curves.size(), 3);
    EXPECT_EQ(recorded.renders, 3);

    // A reset always applies, even from the straight curve.
    model.loadTonePoints(PanelModel::identityCurve());
    model.setTonePoints(PanelModel::identityCurve());
    clock().runPending();
    ASSERT_EQ(recorded.curves.size(), 4);
    EXPECT_EQ(recorded.curves[3], PanelModel::identityCurve());
}

TEST_F(PanelModelTest, changesAreKeptInTheSessionHalfASecondAfterTheLast)
{
    PanelModel model(threeRows(), recorded.effects());
    model.setValue(0, 0.1);
    clock().runPending();
    clock().advance(0.3);
    model.setValue(0, 0.2);
    clock().runPending();
    clock().advance(0.3);
    EXPECT_EQ(recorded.saves, 0) << "the second change restarted the wait";
    EXPECT_TRUE(model.sessionSavePending());
    clock().advance(0.21);
    EXPECT_EQ(recorded.saves, 1);
    EXPECT_FALSE(model.sessionSavePending());
    clock().advance(2);
    EXPECT_EQ(recorded.saves, 1);

    // Loads reach no properties and save nothing.
    model.loadValue(1, 1.7);
    clock().advance(1);
    EXPECT_EQ(recorded.saves, 1);
}

TEST_F(PanelModelTest, aSaveAskedForRunsAfterTheWritesAndReplacesTheWaitingOne)
{
    PanelModel model(threeRows(), recorded.effects());
    model.setValue(1, 0.5);
    clock().runPending();
    model.setValue(1, 0.6);
    model.requestSessionSave();
    clock().runPending();
    EXPECT_EQ(recorded.order, QStringLiteral("wrwrs"));
    clock().advance(1);
    EXPECT_EQ(recorded.saves, 1);
}

TEST_F(PanelModelTest, anActionOnThePropertiesRendersOnceAndIsSaved)
{
    PanelModel model(threeRows(), recorded.effects());
    model.propertiesChanged();
    model.setValue(0, 0.5);
    model.requestRender();
    clock().runPending();
    EXPECT_EQ(recorded.order, QStringLiteral("wr"));
    clock().advance(0.5);
    EXPECT_EQ(recorded.saves, 1);

    model.requestRender();
    clock().runPending();
    clock().advance(1);
    EXPECT_EQ(recorded.renders, 2);
    EXPECT_EQ(recorded.saves, 1) << "a render alone changes no properties";
}

TEST_F(PanelModelTest, theQuitSaveKeepsWhatIsWaitingAndAGoingModelWritesNothing)
{
    // At quit: a written change whose save waits, and a change not yet
    // flushed, are both written and kept at once, without a render.
    PanelModel model(threeRows(), recorded.effects());
    model.setValue(0, 0.4);
    clock().runPending();
    model.setValue(1, 0.2);
    PanelModel::saveAllWaiting();
    EXPECT_EQ(recorded.order, QStringLiteral("wrws"));
    EXPECT_FALSE(model.sessionSavePending());
    clock().runAll();
    EXPECT_EQ(recorded.saves, 1) << "nothing is left for the queued flush and save";
    PanelModel::saveAllWaiting();
    EXPECT_EQ(recorded.saves, 1) << "nothing waits the second time";

    // A model going away touches no store: the stores may be gone already.
    FlushRecorder gone;
    {
        PanelModel model2(threeRows(), gone.effects());
        model2.setValue(0, 0.4);
        clock().runPending();
        model2.setValue(1, 0.2);
    }
    EXPECT_EQ(gone.order, QStringLiteral("wr"));
    clock().runAll();
    PanelModel::saveAllWaiting();
    EXPECT_EQ(gone.order, QStringLiteral("wr")) << "queued tasks of a gone model do nothing";
}

TEST_F(PanelModelTest, theProgramsEffectsReachTheBasePhotoAndTheSession)
{
    FakeRenderCore core;
    ScopedRenderCore installed(core);
    OEImageProperties& ip = core.installPhoto();
    grading_test::storeSessionPicture();
    const QList<EditParameter> rows = makeEditParameters({
        {AdjustmentType::gamma, QStringLiteral("Gamma"), {-1, 1}, 0},
        {AdjustmentType::saturation, QStringLiteral("Saturation"), {-1, 1}, 0},
        {AdjustmentType::grain, QStringLiteral("Grain"), {0, 1}, 0},
        {AdjustmentType::filter_intensity, QStringLiteral("Filter"), {0, 1}, 1},
        {AdjustmentType::rgb_split, QStringLiteral("RGB Split"), {0, 1}, 0},
    });
    PanelModel model(rows, recorded.effects(PanelModel::editorEffects()));
    model.setValue(0, 0.25);
    model.setValue(1, -0.5);
    model.setValue(2, 0.3);
    model.setValue(3, 0.4);
    model.setValue(4, 0.2);
    model.setTonePoint(2, 0.6);
    clock().runPending();
    EXPECT_EQ(ip.gamma, 0.75f);
    EXPECT_EQ(ip.saturation, 0.5f);
    EXPECT_EQ(ip.filmGrain, 0.3f);
    EXPECT_EQ(ip.filterIntensity, 0.4f);
    EXPECT_EQ(ip.rgbSplit, 0.2f);
    EXPECT_EQ(ip.tonecurve_inputPoint2, 0.6f);
    EXPECT_EQ(recorded.renders, 1);

    clock().advance(PanelModel::sessionSaveDelay);
    const std::optional<OEImageProperties> stored = grading_test::storedSessionProperties();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, ip);
}

TEST_F(PanelModelTest, eachChangeIsOneUndoStepAndAHeldDragIsOneForTheWholeDrag)
{
    int steps = 0;
    PanelModel::Effects effects = recorded.effects();
    effects.recordStep = [&steps] { ++steps; };
    PanelModel model(threeRows(), effects);

    // Two rows changed in one turn: one flush, one step.
    model.setValue(0, 0.3);
    model.setValue(1, 1.2);
    clock().runAll();
    EXPECT_EQ(steps, 1);

    // A button of the panel, each click its own step.
    model.stepUp(0);
    clock().runAll();
    model.stepUp(0);
    clock().runAll();
    EXPECT_EQ(steps, 3);

    // Changed and changed back before the flush: nothing reached the properties.
    model.setValue(2, 0.5);
    model.setValue(2, 1);
    clock().runAll();
    EXPECT_EQ(steps, 3);

    // A load shows the properties; it is no change of them.
    model.loadValue(0, -0.4);
    clock().runAll();
    EXPECT_EQ(steps, 3);

    // A drag: its flushes write and render, its end records once.
    const int rendersBefore = recorded.renders;
    model.beginGesture();
    for (double v : {0.1, 0.2, 0.3}) {
        model.setValue(0, v);
        clock().runAll();
    }
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(recorded.renders, rendersBefore + 3);
    EXPECT_TRUE(model.gestureHeld());
    model.setValue(0, 0.35); // the drag's last position, written at its end
    model.endGesture();
    EXPECT_EQ(steps, 4);
    EXPECT_FALSE(model.gestureHeld());
    EXPECT_EQ(recorded.writes.last(), qMakePair(QStringLiteral("exposure"), 0.35f));

    // A drag that ends where it began records nothing.
    model.beginGesture();
    model.endGesture();
    EXPECT_EQ(steps, 4);

    // A change still queued when a drag begins is a step of its own.
    model.setValue(1, 0.7);
    model.beginGesture();
    EXPECT_EQ(steps, 5);
    model.setValue(1, 0.9);
    clock().runAll();
    model.endGesture();
    EXPECT_EQ(steps, 6);

    // The panel's own change of the properties (a reset, Enhance) is one step.
    model.propertiesChanged();
    clock().runAll();
    EXPECT_EQ(steps, 7);
}
