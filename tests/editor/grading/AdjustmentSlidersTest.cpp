// The slider rows of the base photo: each names a float field whose row the
// panel's setter name reaches, its neutral value stores the field's default
// (through the panel and through the strip's tool), and the tool's mapping
// and the panel's give the same field for the same slider position.
#include "editor/panels/AdjustmentSliders.h"
#include "editor/tools/SliderRange.h"
#include "model/ImagePropertyFields.h"
#include "model/OEImageProperties.h"

#include <gtest/gtest.h>

TEST(AdjustmentSliders, EachRowNamesAFloatFieldThePanelsSetterReaches)
{
    const OEImageProperties defaults;
    for (const AdjustmentSlider& row : adjustmentSliders()) {
        SCOPED_TRACE(row.field.toStdString());
        const ImagePropertyField* field = imagePropertyField(row.field);
        ASSERT_NE(field, nullptr);
        ASSERT_NE(field->floatIn(defaults), nullptr);
        EXPECT_TRUE(row.type || row.tool) << "a row for no panel and no tool";
        if (row.type) {
            // The panel writes through the setter under its kind's name and
            // reads back through this row: both must be the same field.
            EXPECT_EQ(imagePropertySetterField(rawValue(*row.type)), field);
            EXPECT_EQ(adjustmentSlider(*row.type), &row);
        }
        if (row.tool) {
            EXPECT_EQ(adjustmentSliderForTool(*row.tool), &row);
        }
    }
}

TEST(AdjustmentSliders, TheNeutralValueStoresTheFieldsDefaultThroughPanelAndTool)
{
    const OEImageProperties defaults;
    for (const AdjustmentSlider& row : adjustmentSliders()) {
        if (!row.type)
            continue;
        SCOPED_TRACE(row.field.toStdString());
        const ImagePropertyField& field = row.fieldRow();
        EXPECT_EQ(field.slider.toField(float(row.neutral)), *field.floatIn(defaults));
        EXPECT_EQ(row.panelValue(defaults), float(row.neutral));
        EXPECT_GE(row.neutral, row.range.lower);
        EXPECT_LE(row.neutral, row.range.upper);
        const std::optional<SliderBounds> bounds = sliderBounds(row.toolRange);
        if (!row.tool || !bounds)
            continue;
        // The strip's slider spans as much as the panel's row, so one is the
        // other moved; its neutral position stores the same default.
        EXPECT_EQ(double(bounds->maximum - bounds->minimum), row.range.span());
        const float toolNeutral = bounds->minimum + float(row.neutral - row.range.lower);
        EXPECT_EQ(row.toolMapping().toField(toolNeutral), *field.floatIn(defaults));
    }
}

TEST(AdjustmentSliders, PanelAndToolStoreTheSameFieldForTheSamePosition)
{
    for (const AdjustmentSlider& row : adjustmentSliders()) {
        const std::optional<SliderBounds> bounds = sliderBounds(row.toolRange);
        if (!row.type || !row.tool || !bounds)
            continue;
        SCOPED_TRACE(row.field.toStdString());
        for (const double fraction : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            const float panel = float(row.range.lower + fraction * row.range.span());
            const float tool = float(bounds->minimum + fraction * (bounds->maximum - bounds->minimum));
            const float stored = row.fieldRow().slider.toField(panel);
            EXPECT_FLOAT_EQ(row.toolMapping().toField(tool), stored) << fraction;
            OEImageProperties ip;
            *row.fieldRow().floatIn(ip) = stored;
            EXPECT_FLOAT_EQ(row.panelValue(ip), panel);
            EXPECT_FLOAT_EQ(row.toolMapping().fromField(stored), tool);
        }
    }
}
