// What the layers panel changes in an element's look (its blend mode, hiding
// it with the eye, and the undo of that) shows in the water reflection at
// once, not only after the next slider or final render.
#include "editor/layers/LayersFixture.h"

#include "editor/EditorPictures.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "render/RenderContext.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/ReflectionFilter.h"

#include <cmath>

namespace {

double blendWaterDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

class LayersBlendWaterTest;

// One change made through the panel (or taken back): `prepare` runs before
// the water picture that counts as "before", `act` after it; `happened`
// tells that the act reached the element.
struct WaterCase {
    const char* name;
    void (*prepare)(LayersBlendWaterTest& test, LayerCell& cell);
    void (*act)(LayersBlendWaterTest& test, LayerCell& cell);
    bool (*happened)(const ElementView& element);
};

class LayersBlendWaterTest : public layers_test::LayersTest, public testing::WithParamInterface<WaterCase> {
public:
    // What the rows reach.
    using layers_test::LayersTest::editor;
    using layers_test::LayersTest::sheets;

protected:
    void SetUp() override
    {
        LayersTest::SetUp();
        if (!KestruneCore::shared().context)
            KestruneCore::shared().context = std::make_shared<RenderContext>();
        if (!editor->reflectionFilter)
            editor->reflectionFilter = std::make_unique<ReflectionFilter>(KernelRegistry::shared());
        editor->setBaseImage(editor_test::landscape(320, 240), false, false, false);
        clock().runAll();
    }
};

TEST_P(LayersBlendWaterTest, AChangeInThePanelShowsInTheWaterAtOnce)
{
    const WaterCase& change = GetParam();
    KestruneCore::shared().image()->ip->reflectionHorizon = 0.5f;
    ElementView* balloon = place(1);
    balloon->ep->reflectionMode = 1;
    // A big element in the upper half of the canvas, which the water mirrors.
    const QRectF bounds = editor->imageView->bounds();
    balloon->setCenter(QPointF(bounds.center().x(), bounds.height() * 0.3));
    balloon->setTransform(QTransform::fromScale(4, 4));
    balloon->setShowEditingHandlers(false);
    // Recorded where it stands, so that an undo brings it back there.
    balloon->captureElementState(false);
    clearSteps();
    editor->renderImage();
    clock().runAll();
    ASSERT_FALSE(editor->imageView3->isHidden());

    ASSERT_TRUE(open());
    LayerCell* cell = panel->cellForRow(0);
    ASSERT_TRUE(cell);
    if (change.prepare) {
        change.prepare(*this, *cell);
        clock().runAll();
    }
    const QImage before = editor->imageView3->image();
    ASSERT_FALSE(before.isNull());

    change.act(*this, *cell);
    clock().runAll();
    ASSERT_TRUE(change.happened(*balloon));

    EXPECT_GT(blendWaterDifference(before, editor->imageView3->image()), 2.0)
        << "the water still shows the element as it was before: " << change.name;
}

void chooseDifference(LayersBlendWaterTest& test, LayerCell& cell)
{
    cell.blendModeButton->click();
    ASSERT_EQ(test.sheets->presented.size(), 1);
    ASSERT_TRUE(test.sheets->presented.first().sheet->triggerAction(QStringLiteral("Difference")));
}

void clickEye(LayersBlendWaterTest&, LayerCell& cell) { cell.visibleButton->click(); }

void undo(LayersBlendWaterTest& test, LayerCell&) { test.editor->onUndo(); }

INSTANTIATE_TEST_SUITE_P(
    Changes, LayersBlendWaterTest,
    testing::Values(WaterCase{"blend mode", nullptr, chooseDifference,
                              [](const ElementView& e) { return e.ep->blendMode == 10; }},
                    WaterCase{"hidden by the eye", nullptr, clickEye, [](const ElementView& e) { return e.isHidden(); }},
                    WaterCase{"shown again by undo", clickEye, undo, [](const ElementView& e) { return !e.isHidden(); }}),
    [](const testing::TestParamInfo<WaterCase>& info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

} // namespace
