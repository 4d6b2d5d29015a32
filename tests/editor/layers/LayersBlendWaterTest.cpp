// A blend mode chosen in the layers panel shows in the water reflection at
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

class LayersBlendWaterTest : public layers_test::LayersTest {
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

TEST_F(LayersBlendWaterTest, ABlendModeChoiceShowsInTheWaterAtOnce)
{
    KestruneCore::shared().image()->ip->reflectionHorizon = 0.5f;
    ElementView* balloon = place(1);
    balloon->ep->reflectionMode = 1;
    // A big element in the upper half of the canvas, which the water mirrors.
    const QRectF bounds = editor->imageView->bounds();
    balloon->setCenter(QPointF(bounds.center().x(), bounds.height() * 0.3));
    balloon->setTransform(QTransform::fromScale(4, 4));
    balloon->setShowEditingHandlers(false);
    editor->renderImage();
    clock().runAll();
    ASSERT_FALSE(editor->imageView3->isHidden());
    const QImage before = editor->imageView3->image();
    ASSERT_FALSE(before.isNull());

    ASSERT_TRUE(open());
    LayerCell* cell = panel->cellForRow(0);
    ASSERT_TRUE(cell);
    cell->blendModeButton->click();
    ASSERT_EQ(sheets->presented.size(), 1);
    ASSERT_TRUE(sheets->presented.first().sheet->triggerAction(QStringLiteral("Difference")));
    clock().runAll();
    ASSERT_EQ(balloon->ep->blendMode, 10);

    EXPECT_GT(blendWaterDifference(before, editor->imageView3->image()), 2.0)
        << "the water still shows the element in its old blend mode";
}

} // namespace
