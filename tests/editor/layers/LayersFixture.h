// The layers panel as the program opens it: the real editor over the render
// core, element views placed on its canvas, the panel registered with the
// editor and opened by its layers command, screens presented and shown, and
// the sheets recorded. A long press is driven with the mouse on the virtual
// clock.
#pragma once

#include "editor/selection/SelectionFixture.h"

#include "editor/panels/LayerCell.h"
#include "editor/panels/LayerDragSnapshot.h"
#include "editor/panels/LayersViewController.h"
#include "platform/ui/ActionSheet.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QAbstractButton>
#include <QTest>

namespace layers_test {

class LayersTest : public selection_test::SelectionTest {
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        // The panel takes the mouse, so its screens are shown. Recorders
        // stack: the fixture's own goes before this one comes.
        recorder.reset();
        recorder = std::make_unique<platform::ui::PresentationRecorder>(true);
        sheets = std::make_unique<platform::ui::ActionSheetRecorder>();
        LayersViewController::registerWithEditor();
    }
    void TearDown() override
    {
        if (panel)
            platform::ui::Presenter::dismiss(panel, false);
        clock().runAll();
        MainViewController::setLayersPanelFactory(nullptr);
        LayersViewController::dragState() = LayersViewController::DragState{};
        sheets.reset();
        SelectionTest::TearDown();
    }

    // Opens the panel through the editor's layers command.
    LayersViewController* open()
    {
        editor->onLayers();
        clock().runPending();
        panel = qobject_cast<LayersViewController*>(editor->vc.data());
        return panel;
    }

    QStringList rowIDs() const
    {
        QStringList ids;
        for (const std::shared_ptr<ElementLayer>& row : panel->layers)
            ids.append(row->ID);
        return ids;
    }
    // The element views' IDs from front to back, as the canvas stacks them.
    QStringList canvasFrontToBack() const
    {
        QStringList ids = shownOrder();
        std::reverse(ids.begin(), ids.end());
        return ids;
    }

    // The middle of a row, in the table's coordinates.
    QPoint rowCentre(int row) const { return panel->rowRect(row).center(); }

    // The mouse on the table: press and hold for the long press.
    void press(const QPoint& at) { QTest::mousePress(panel->tableView(), Qt::LeftButton, {}, at); }
    void hold() { clock().advance(LayersViewController::longPressSeconds); }
    void moveTo(const QPoint& at) { QTest::mouseMove(panel->tableView(), at); }
    void release(const QPoint& at) { QTest::mouseRelease(panel->tableView(), Qt::LeftButton, {}, at); }

    // Screens dismissed are deleted through the event loop.
    void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Steps of the element store since the last clear.
    qsizetype undoSteps() const { return ElementStore::shared().undoStack.size(); }
    void clearSteps()
    {
        ElementStore::shared().undoStack.clear();
        ElementStore::shared().redoStack.clear();
    }

    QPointer<LayersViewController> panel;
    std::unique_ptr<platform::ui::ActionSheetRecorder> sheets;
};

} // namespace layers_test
