// The layers panel opened by the real editor over a canvas of element views:
// the rows it lists, the "IMAGE" row, the toggles, the options alert and the
// blend-mode sheet, closing and import. Every delay runs on the virtual clock.
#include "editor/layers/LayersFixture.h"

#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "editor/panels/CellImageView.h"
#include "model/OEImage.h"
#include "platform/resources/Resources.h"
#include "widgets/feedback/alerts/AlertActionBase.h"
#include "widgets/feedback/alerts/PDLAlertController.h"

#include <QLabel>

using layers_test::LayersTest;
using platform::ui::ActionSheet;
using platform::ui::DeviceIdiom;
using platform::ui::Presenter;

namespace {

class LayersPanelTest : public LayersTest {
protected:
    // A catalogue element of the elements group, which the editor can duplicate.
    qint64 catalogueElementID() const
    {
        // Takes the first type whose group is 1. With none in the catalogue the result is -1,
        // which the caller must check before placing an element.
        for (const std::shared_ptr<OEElementType>& type : OELoadManager::shared().elementTypes)
            if (type->groupID == 1)
                return type->elementID;
        return -1;
    }

    // The options alert's button titled `title`.
    AlertActionBase* optionButton(const QString& title) const
    {
        // No alert gives null, and so does a title that isn't found. The tests click the result
        // directly, so they open the alert first and ask for a title it has.
        if (!panel->optionsAlert())
            return nullptr;
        // The alert's stack may hold widgets of other kinds; the cast skips them and leaves the
        // action buttons to compare.
        for (QWidget* item : panel->optionsAlert()->arrangedSubviews())
            if (auto* button = qobject_cast<AlertActionBase*>(item); button && button->text() == title)
                return button;
        return nullptr;
    }
};

// Elements are placed back to front, so the rows come out in reverse order of placing. The third
// one is removed before the panel opens and must leave no gap between its neighbours' rows.
TEST_F(LayersPanelTest, RowsListTheLiveElementsFrontFirstAboveTheImageRow)
{
    ElementView* a = place(1);
    ElementView* b = place(2);
    ElementView* closed = place(3);
    ElementView* c = place(4);
    closed->removeElement();
    // Removal sets a flag on the view, which can still be read here; the panel has to leave such a
    // view out of its rows.
    ASSERT_TRUE(closed->isDeleted);
    b->applyBlendMode(3);
    b->isLocked = true;
    c->setHidden(true);

    ASSERT_TRUE(open());
    EXPECT_EQ(rowIDs(), (QStringList{c->ID, b->ID, a->ID}));
    for (int row = 0; row < 3; ++row) {
        LayerCell* cell = panel->cellForRow(row);
        // The pointers are compared, not the contents: a cell holding a copy of the record would
        // miss changes made to the panel's list, and the reverse.
        ASSERT_TRUE(cell);
        // The cell shows the panel's own record, in its row's place.
        EXPECT_EQ(cell->elementLayer.get(), panel->layers.at(row).get());
        EXPECT_EQ(cell->geometry(), panel->rowRect(row));
        EXPECT_EQ(panel->rowAt(rowCentre(row)), row);
    }
    EXPECT_EQ(panel->layers.at(1)->blendMode, 3);
    // Locked and hidden show as the buttons' brightness.
    EXPECT_DOUBLE_EQ(panel->cellForRow(1)->lockedButton->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(panel->cellForRow(1)->visibleButton->alpha(), 1.0);
    // A button is at 1.0 when its state is on and at 0.3 when off. Row 1 is locked and visible, so
    // both are bright; row 0 is unlocked and hidden, so both are dim.
    EXPECT_DOUBLE_EQ(panel->cellForRow(0)->lockedButton->alpha(), 0.3);
    EXPECT_DOUBLE_EQ(panel->cellForRow(0)->visibleButton->alpha(), 0.3);

    // The "IMAGE" row closes the list and is no row of its own.
    EXPECT_EQ(panel->imageRow()->geometry().top(), panel->rowRect(2).bottom() + 1);
    EXPECT_EQ(panel->imageRowLabel()->text(), QStringLiteral("IMAGE"));
    EXPECT_FALSE(panel->rowAt(panel->imageRow()->geometry().center()));
    EXPECT_FALSE(panel->rowAt(panel->headerView()->geometry().center()));
}

TEST_F(LayersPanelTest, AnEmptyCanvasShowsTheHeaderAndTheImageRowOnly)
{
    ASSERT_TRUE(open());
    EXPECT_TRUE(panel->layers.isEmpty());
    EXPECT_EQ(panel->cellForRow(0), nullptr);
    EXPECT_EQ(panel->tableView()->findChildren<LayerCell*>().size(), 0);
    // QRect::bottom() is the last pixel line inside the rectangle, so the added 1 means that the
    // two pieces touch without a gap.
    EXPECT_EQ(panel->imageRow()->geometry().top(), panel->headerView()->geometry().bottom() + 1);
    EXPECT_EQ(panel->headerTitle()->text(), QStringLiteral("LAYERS"));
    EXPECT_DOUBLE_EQ(panel->headerTitle()->font().letterSpacing(), 2.0);
    ASSERT_TRUE(panel->importButton());
    // The fixture's idiom gives a header without a close button; under the phone idiom there is
    // one, as a later test shows.
    EXPECT_EQ(panel->closeButton(), nullptr);
}

TEST_F(LayersPanelTest, TheImageRowShowsTheBasePhotoFittedIn50PointsOrThePlaceholder)
{
    const std::shared_ptr<OEImage> photo = KestruneCore::shared().image();
    ASSERT_TRUE(photo && !photo->originalImage.isNull());
    ASSERT_TRUE(open());
    const QSize original = photo->originalImage.size();
    const QSize icon = panel->backgroundIcon.size();
    EXPECT_EQ(std::max(icon.width(), icon.height()), 50);
    // The icon's sides are whole pixels, so its ratio can only come near the photo's. A 400 by 300
    // photo would need a height of 37.5; 37 gives 1.351 and 38 gives 1.316 against 1.333.
    EXPECT_NEAR(double(icon.width()) / icon.height(), double(original.width()) / original.height(), 0.05);
    EXPECT_EQ(panel->imageRowIcon()->image(), panel->backgroundIcon);
    Presenter::dismiss(panel, false);
    clock().runAll();

    KestruneCore::shared().setImage(nullptr);
    ASSERT_TRUE(open());
    // The panel's own icon stays null without a photo; the placeholder is put into the row's image
    // view only.
    EXPECT_TRUE(panel->backgroundIcon.isNull());
    EXPECT_EQ(panel->imageRowIcon()->image(), platform::Resources::shared().image(QStringLiteral("iconBackground.png")));
}

TEST_F(LayersPanelTest, TogglesChangeTheElementAndRecordOneStepEach)
{
    ElementView* element = place(1);
    // The element is selected so that locking it later has a selection to clear.
    editor->selectElement(element);
    ASSERT_TRUE(open());
    clearSteps();
    LayerCell* cell = panel->cellForRow(0);

    cell->visibleButton->click();
    EXPECT_TRUE(element->isHidden());
    EXPECT_FALSE(panel->layers.at(0)->visible);
    EXPECT_EQ(undoSteps(), 1);
    // The stored state is checked beside the view, because undo works from the store.
    EXPECT_FALSE(storedState(element)->isVisible);

    // The handles are switched on by hand, or the check that locking hides them could pass without
    // locking doing anything.
    element->setShowEditingHandlers(true);
    cell->lockedButton->click();
    EXPECT_TRUE(element->isLocked);
    EXPECT_FALSE(element->showEditingHandlers());
    EXPECT_FALSE(element->isUserInteractionEnabled());
    EXPECT_EQ(editor->selectedElement(), nullptr);
    // Locking also drops the selection, the handles and the touch handling, yet all of that
    // together counts as one step.
    EXPECT_EQ(undoSteps(), 2);

    // Hiding works on a locked element too.
    cell->visibleButton->click();
    EXPECT_FALSE(element->isHidden());
    EXPECT_EQ(undoSteps(), 3);

    cell->lockedButton->click();
    EXPECT_FALSE(element->isLocked);
    EXPECT_TRUE(element->isUserInteractionEnabled());
    EXPECT_DOUBLE_EQ(cell->lockedButton->alpha(), 0.3);
    EXPECT_EQ(undoSteps(), 4);
}

// The row outlives its element here: the view is deleted outright while the panel still holds its
// record. A toggle then has nothing to change, so the record and the button's brightness must end
// as they were, with no step recorded.
TEST_F(LayersPanelTest, AToggleWhoseElementIsGoneIsPutBack)
{
    ElementView* element = place(1);
    ASSERT_TRUE(open());
    delete element;
    clearSteps();
    LayerCell* cell = panel->cellForRow(0);

    cell->visibleButton->click();
    cell->lockedButton->click();
    EXPECT_TRUE(panel->layers.at(0)->visible);
    EXPECT_FALSE(panel->layers.at(0)->isLocked);
    EXPECT_DOUBLE_EQ(cell->visibleButton->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(cell->lockedButton->alpha(), 0.3);
    EXPECT_EQ(undoSteps(), 0);
}

TEST_F(LayersPanelTest, SkyRowsHaveNoOptionsButTheirOtherButtonsWork)
{
    ElementView* sky = place(2, 0, true);
    // The sky is placed first and so lies at the back of the canvas, which makes its row the last
    // one.
    ElementView* element = place(1);
    ASSERT_TRUE(open());
    ASSERT_EQ(rowIDs(), (QStringList{element->ID, sky->ID}));
    EXPECT_FALSE(panel->cellForRow(0)->showMoreButton->isHidden());
    LayerCell* skyCell = panel->cellForRow(1);
    EXPECT_TRUE(skyCell->showMoreButton->isHidden());

    skyCell->visibleButton->click();
    EXPECT_TRUE(sky->isHidden());
    skyCell->lockedButton->click();
    EXPECT_TRUE(sky->isLocked);
    skyCell->blendModeButton->click();
    ASSERT_EQ(sheets->presented.size(), 1);
    ASSERT_TRUE(sheets->presented.first().sheet->triggerAction(QStringLiteral("Screen")));
    clock().runAll();
    // Screen has code 1. The choice reaches the sky element as it would any other, though the row
    // lacks its options button.
    EXPECT_EQ(sky->ep->blendMode, 1);
}

TEST_F(LayersPanelTest, TheBlendSheetMarksTheCurrentModeAndFitsTheIdiom)
{
    struct Case {
        const char* name;
        DeviceIdiom idiom;
        qint64 code;
        QStringList titles;
        ActionSheet::Form form;
    };
    const QStringList plain{"Normal", "Screen", "Multiply", "Overlay", "ColorBurn", "ColorDodge", "Difference"};
    QStringList multiply = plain;
    multiply[2] = QStringLiteral("\u2022 Multiply");
    QStringList withCancel = plain;
    withCancel.append(QStringLiteral("Cancel"));
    QStringList differenceOnPhone = withCancel;
    // Index 6 is Difference, whose code is 10. The Cancel entry comes after it and so shifts no
    // title.
    differenceOnPhone[6] = QStringLiteral("\u2022 Difference");
    const Case cases[] = {
        {"multiply marked, pad popover", DeviceIdiom::pad, 3, multiply, ActionSheet::Form::popover},
        {"code 2 marks none", DeviceIdiom::pad, 2, plain, ActionSheet::Form::popover},
        {"phone sheet ends with Cancel", DeviceIdiom::phone, 10, differenceOnPhone, ActionSheet::Form::bottomSheet},
        {"desktop idiom ends with Cancel", DeviceIdiom::mac, 2, withCancel,
         ActionSheet::formFor(ActionSheet::Style::actionSheet, DeviceIdiom::mac)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The override has to stand before the panel opens and last until it is dismissed, because
        // the panel and the sheet both depend on the idiom.
        platform::ui::ScopedIdiomOverride idiom(c.idiom);
        ElementView* element = place(1);
        // The code is written straight into the element before opening, so values such as 2, which
        // no entry has, can be tried as well.
        element->ep->blendMode = c.code;
        ASSERT_TRUE(open());
        sheets->presented.clear();
        LayerCell* cell = panel->cellForRow(0);
        cell->blendModeButton->click();
        ASSERT_EQ(sheets->presented.size(), 1);
        // This refers into the recorder's list, so it is good only until that list is cleared in
        // the next round.
        const platform::ui::ActionSheetRecord& sheet = sheets->presented.first();
        EXPECT_EQ(sheet.title, QStringLiteral("BLEND MODE"));
        EXPECT_EQ(sheet.style, ActionSheet::Style::actionSheet);
        EXPECT_EQ(sheet.actionTitles, c.titles);
        EXPECT_EQ(sheet.form, c.form);
        EXPECT_EQ(sheet.tint, QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3));
        if (c.form == ActionSheet::Form::popover) {
            EXPECT_EQ(sheet.anchor.data(), cell->blendModeButton);
        }
        // Pressing the button makes this cell the selected one; the sheet's later choice is
        // applied to that cell's row.
        EXPECT_EQ(panel->selectedLayer.data(), cell);
        sheet.sheet->cancel();
        Presenter::dismiss(panel, false);
        clock().runAll();
        // The element goes only after the panel has closed and the clock has run out, and it must
        // go, so that row 0 of the next round is that round's own element.
        delete element;
    }
}

TEST_F(LayersPanelTest, ABlendModeChoiceSetsTheCodeAndCompositingAndRecordsOneStep)
{
    ElementView* element = place(1);
    ASSERT_TRUE(open());
    clearSteps();
    panel->cellForRow(0)->blendModeButton->click();
    ASSERT_EQ(sheets->presented.size(), 1);
    ASSERT_TRUE(sheets->presented.first().sheet->triggerAction(QStringLiteral("Multiply")));
    clock().runAll();
    // One choice has to reach four places: the element's code, its compositing filter, the panel's
    // record and the stored state. If one is left out, the canvas, the next sheet or undo
    // disagrees with the others.
    EXPECT_EQ(element->ep->blendMode, 3);
    EXPECT_EQ(element->compositingFilter(), QStringLiteral("multiplyBlendMode"));
    EXPECT_EQ(panel->layers.at(0)->blendMode, 3);
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(storedState(element)->ep.blendMode, 3);

    // The next sheet marks the new mode.
    sheets->presented.clear();
    panel->cellForRow(0)->blendModeButton->click();
    ASSERT_EQ(sheets->presented.size(), 1);
    EXPECT_EQ(sheets->presented.first().actionTitles.at(2), QStringLiteral("\u2022 Multiply"));
    sheets->presented.first().sheet->cancel();

    // Without a selected row, or once the row is gone, nothing changes.
    panel->layers.clear();
    // The selected cell is still set, but its row has left the list. Code 10 is a valid mode, so
    // only the lack of a row can keep it from being applied.
    panel->setBlendMode(10);
    EXPECT_EQ(element->ep->blendMode, 3);
    EXPECT_EQ(undoSteps(), 1);
}

TEST_F(LayersPanelTest, TheOptionsAlertDuplicatesTheRowsElementAFifthOfASecondLater)
{
    // The editor needs a catalogue entry to make the copy from, so this test can't use an
    // arbitrary ID as the others do.
    const qint64 catalogueID = catalogueElementID();
    ASSERT_GE(catalogueID, 0);
    ElementView* element = place(catalogueID);
    ASSERT_TRUE(open());
    LayerCell* cell = panel->cellForRow(0);
    cell->showMoreButton->click();
    ASSERT_TRUE(panel->optionsAlert());
    PDLAlertController* alert = panel->optionsAlert();
    EXPECT_EQ(alert->alertTitle->text(), QStringLiteral("OPTIONS"));
    EXPECT_TRUE(alert->dismissWithBackgroudTouch);
    EXPECT_DOUBLE_EQ(alert->alertView->borderWidth, 1.0);
    EXPECT_EQ(alert->alertView->borderColour, QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3));
    QStringList titles;
    for (QWidget* item : alert->arrangedSubviews())
        if (auto* button = qobject_cast<AlertActionBase*>(item))
            titles.append(button->text());
    EXPECT_EQ(titles, (QStringList{"Duplicate", "Delete", "Cancel"}));
    EXPECT_EQ(panel->selectedLayer.data(), cell);

    optionButton(QStringLiteral("Duplicate"))->click();
    // The delay is 0.2 s: at 0.19 there is still one row, and the next 0.02 brings the clock to
    // 0.21, past the moment of duplication.
    clock().advance(0.19);
    EXPECT_EQ(panel->layers.size(), 1);
    clock().advance(0.02);
    clock().runAll();
    ASSERT_EQ(panel->layers.size(), 2);
    EXPECT_EQ(editor->elementViews().size(), 2);
    EXPECT_TRUE(rowIDs().contains(element->ID));
    // The copy's position isn't fixed here, only that the rows, read again after the duplicate,
    // agree with the canvas.
    EXPECT_EQ(rowIDs(), canvasFrontToBack());
    // The editor leaves no history after a duplicate.
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_TRUE(ElementStore::shared().redoStack.isEmpty());
}

TEST_F(LayersPanelTest, DeletingRemovesTheRowOnlyWhenTheElementWentAndRunsOnAfterThePanelCloses)
{
    ElementView* kept = place(1);
    ElementView* doomed = place(2);
    ASSERT_TRUE(open());
    clearSteps();
    ASSERT_EQ(rowIDs(), (QStringList{doomed->ID, kept->ID}));

    // A locked row: the delete entry does nothing, element and row stay.
    LayerCell* lockedCell = panel->cellForRow(1);
    // Locking through the cell's button sets both the element and the panel's record, so the
    // delete entry meets a row that knows it is locked.
    lockedCell->lockedButton->click();
    lockedCell->showMoreButton->click();
    optionButton(QStringLiteral("Delete"))->click();
    clock().runAll();
    EXPECT_FALSE(kept->isDeleted);
    EXPECT_EQ(rowIDs(), (QStringList{doomed->ID, kept->ID}));
    // An element that refuses (locked on the canvas, not in the row) keeps its row too.
    kept->isLocked = true;
    // Record and element are made to disagree: the row counts as unlocked, so the refusal has to
    // come from the element, and the panel must look at the outcome before it drops the row.
    panel->layers.at(1)->isLocked = false;
    panel->deleteLayer(panel->cellForRow(1));
    EXPECT_FALSE(kept->isDeleted);
    EXPECT_EQ(panel->layers.size(), 2);

    // An unlocked row goes with its element.
    panel->cellForRow(0)->showMoreButton->click();
    optionButton(QStringLiteral("Delete"))->click();
    clock().runAll();
    EXPECT_TRUE(doomed->isDeleted);
    EXPECT_EQ(rowIDs(), (QStringList{kept->ID}));
    EXPECT_EQ(ElementStore::shared().undoStack.last().stateChangeType, StateChangeType::elementDelete);

    // The choice still runs when the panel was closed before its time came.
    kept->isLocked = false;
    // Both lock flags have to be cleared, as either one alone stops the deletion.
    panel->layers.at(0)->isLocked = false;
    panel->cellForRow(0)->showMoreButton->click();
    optionButton(QStringLiteral("Delete"))->click();
    QTest::keyClick(panel, Qt::Key_Escape);
    // This lets the dismissal proceed without using up the wait before the deletion, so the panel
    // is gone while the choice is still due.
    clock().runPending();
    flushDeletes();
    ASSERT_FALSE(panel);
    EXPECT_FALSE(kept->isDeleted);
    clock().runAll();
    // The deletion ran with the panel object already destroyed, so the delayed work must hold what
    // it needs itself and not reach it through the panel.
    EXPECT_TRUE(kept->isDeleted);
}

TEST_F(LayersPanelTest, EscapeAndThePhoneCloseButtonDismissWithoutAnimation)
{
    ASSERT_TRUE(open());
    // The record is emptied so that the single dismissal counted below is the one Escape causes.
    recorder->dismissals.clear();
    QTest::keyClick(panel, Qt::Key_Escape);
    clock().runAll();
    ASSERT_EQ(recorder->dismissals.size(), 1);
    EXPECT_FALSE(recorder->dismissals.first().animated);
    EXPECT_FALSE(Presenter::isPresented(editor->vc));

    // The override comes before the second opening, since the close button is there only on a
    // panel opened under the phone idiom.
    platform::ui::ScopedIdiomOverride phone(DeviceIdiom::phone);
    ASSERT_TRUE(open());
    ASSERT_TRUE(panel->closeButton());
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(panel->closeButton()), 0.5);
    recorder->dismissals.clear();
    panel->closeButton()->click();
    clock().runAll();
    // A dismissed panel is deleted by a posted event. Without this flush the guarded pointer would
    // still be set when it is checked below.
    flushDeletes();
    ASSERT_EQ(recorder->dismissals.size(), 1);
    EXPECT_FALSE(recorder->dismissals.first().animated);
    EXPECT_FALSE(panel);
}

TEST_F(LayersPanelTest, ImportClosesThePanelThenPutsTheSceneToolbarBack)
{
    ElementView* element = place(1);
    ASSERT_TRUE(open());
    // The handles are shown after the panel has opened, so that their being hidden at the end can
    // be put down to the import.
    element->setShowEditingHandlers(true);
    recorder->dismissals.clear();
    panel->importButton()->click();
    clock().runAll();
    flushDeletes();
    ASSERT_EQ(recorder->dismissals.size(), 1);
    EXPECT_FALSE(recorder->dismissals.first().animated);
    EXPECT_FALSE(panel);
    // The scene toolbar's showing hides every element's handles.
    EXPECT_FALSE(element->showEditingHandlers());
}

} // namespace
