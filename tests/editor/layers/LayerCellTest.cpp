// A layer cell on its own, with a delegate that records what it is told:
// the toggles flip the shared row and report the new value, the delete entry
// keeps quiet on a locked row, a cell without a row or delegate stays inert.
#include "editor/panels/CellImageView.h"
#include "editor/panels/LayerCell.h"
#include "editor/panels/LayerCellDelegate.h"
#include "platform/ui/DeviceIdiom.h"
#include "support/TestEnvironment.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QAbstractButton>
#include <QImage>

#include <gtest/gtest.h>

namespace {

class RecordingDelegate : public LayerCellDelegate {
public:
    void toggleLayerVisibility(LayerCell*, bool visible) override { calls.append(visible ? "visible" : "hidden"); }
    void toggleLayerLock(LayerCell*, bool locked) override { calls.append(locked ? "locked" : "unlocked"); }
    void deleteLayer(LayerCell*) override { calls.append("delete"); }
    void duplicateLayer(LayerCell*) override { calls.append("duplicate"); }
    void showLayerOptions(LayerCell*) override { calls.append("options"); }
    void showBlendModeMenu(LayerCell*) override { calls.append("blend"); }
    QStringList calls;
};

class LayerCellTest : public testing_support::ServicesTest {
protected:
    std::shared_ptr<ElementLayer> row(bool locked, bool visible)
    {
        auto layer = std::make_shared<ElementLayer>();
        layer->ID = QStringLiteral("A");
        layer->isLocked = locked;
        layer->visible = visible;
        layer->icon = QImage(8, 8, QImage::Format_ARGB32_Premultiplied);
        layer->icon.fill(Qt::red);
        return layer;
    }
    RecordingDelegate recorded;
};

TEST_F(LayerCellTest, ALockedHiddenRowShowsBothFlagsAsBrightness)
{
    LayerCell cell;
    cell.configure(row(true, false));
    EXPECT_DOUBLE_EQ(cell.lockedButton->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(cell.visibleButton->alpha(), 0.3);
    EXPECT_EQ(cell.productImage->image(), cell.elementLayer->icon);
}

TEST_F(LayerCellTest, TheTogglesFlipTheSharedRowAndReportTheNewValue)
{
    LayerCell cell;
    cell.delegate = &recorded;
    const std::shared_ptr<ElementLayer> layer = row(false, true);
    cell.configure(layer);
    cell.lockedButton->click();
    cell.lockedButton->click();
    cell.visibleButton->click();
    EXPECT_EQ(recorded.calls, (QStringList{"locked", "unlocked", "hidden"}));
    EXPECT_FALSE(layer->isLocked);
    EXPECT_FALSE(layer->visible);
    EXPECT_DOUBLE_EQ(cell.lockedButton->alpha(), 0.3);
    EXPECT_DOUBLE_EQ(cell.visibleButton->alpha(), 0.3);

    cell.blendModeButton->click();
    cell.showMoreButton->click();
    cell.duplicateLayer();
    cell.deleteLayer();
    EXPECT_EQ(recorded.calls.mid(3), (QStringList{"blend", "options", "duplicate", "delete"}));
}

TEST_F(LayerCellTest, TheDeleteEntryOfALockedRowSendsNothing)
{
    LayerCell cell;
    cell.delegate = &recorded;
    cell.configure(row(true, true));
    cell.deleteLayer();
    EXPECT_TRUE(recorded.calls.isEmpty());
    cell.duplicateLayer();
    EXPECT_EQ(recorded.calls, (QStringList{"duplicate"}));
}

TEST_F(LayerCellTest, WithoutADelegateTheTogglesStillFlipAndWithoutARowNothingHappens)
{
    LayerCell alone;
    const std::shared_ptr<ElementLayer> layer = row(false, true);
    alone.configure(layer);
    alone.lockedButton->click();
    alone.visibleButton->click();
    EXPECT_TRUE(layer->isLocked);
    EXPECT_FALSE(layer->visible);
    EXPECT_DOUBLE_EQ(alone.lockedButton->alpha(), 1.0);

    LayerCell empty;
    empty.delegate = &recorded;
    for (QAbstractButton* button :
         {empty.lockedButton, empty.visibleButton, empty.blendModeButton, empty.showMoreButton})
        button->click();
    empty.deleteLayer();
    empty.duplicateLayer();
    EXPECT_TRUE(recorded.calls.isEmpty());
}

TEST_F(LayerCellTest, TheStripHoldsTheFourButtonsInOrderInsideTheCell)
{
    for (const platform::ui::DeviceIdiom idiom : {platform::ui::DeviceIdiom::pad, platform::ui::DeviceIdiom::phone}) {
        platform::ui::ScopedIdiomOverride scoped(idiom);
        LayerCell cell;
        const QList<QAbstractButton*> order{cell.showMoreButton, cell.blendModeButton, cell.lockedButton,
                                            cell.visibleButton};
        for (int i = 1; i < order.size(); ++i)
            EXPECT_GT(order.at(i)->geometry().left(), order.at(i - 1)->geometry().right());
        EXPECT_TRUE(cell.rect().contains(cell.buttonStrip->geometry()));
        EXPECT_EQ(cell.lockedButton->toolTip(), QStringLiteral("Lock layer to prevent accidentally moving"));
        EXPECT_EQ(cell.visibleButton->toolTip(), QStringLiteral("Show or Hide layer"));
        EXPECT_EQ(cell.showMoreButton->toolTip(), QStringLiteral("More options: Duplicate and Delete"));
        EXPECT_EQ(cell.blendModeButton->toolTip(), QStringLiteral("Set blend mode"));
        EXPECT_EQ(cell.toolTip(), QStringLiteral("Long-press to drag and re-order layers"));
    }
}

} // namespace
