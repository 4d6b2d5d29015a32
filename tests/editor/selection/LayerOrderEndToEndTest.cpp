// From the user's side: elements added, one moved in the layer order, the
// move undone and redone with the editor's icons, the project saved; the
// saved states, put in the order a reopen uses (skies first, then by index),
// name the layers in the order the canvas shows them.
#include "editor/selection/SelectionFixture.h"

#include "model/SessionManager.h"
#include "storage/DocumentManager.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"

#include <algorithm>

using selection_test::SelectionTest;

namespace {

class LayerOrderEndToEndTest : public SelectionTest {
protected:
    // The element IDs of a saved project in the order a reopen rebuilds them.
    static QStringList reopenedOrder(const QString& package)
    {
        PDLDocument document(package);
        if (!document.open() || !document.data() || !document.data()->stateData)
            return {QStringLiteral("<unreadable>")};
        const std::optional<ElementStateSet> states = decodeElementStateSet(*document.data()->stateData);
        if (!states)
            return {QStringLiteral("<undecodable>")};
        QList<ElementState> elements;
        for (const ElementState& state : *states)
            if (state.stateType == StateType::element && !state.isDeleted)
                elements.append(state);
        std::stable_sort(elements.begin(), elements.end(), [](const ElementState& a, const ElementState& b) {
            if (a.ep.skyLayer != b.ep.skyLayer)
                return a.ep.skyLayer;
            return a.index < b.index;
        });
        QStringList ids;
        for (const ElementState& state : elements)
            ids.append(state.ID);
        return ids;
    }
};

TEST_F(LayerOrderEndToEndTest, SavedOrderEqualsTheShownOrderAfterUndoAndRedo)
{
    editor->setViewState(MainViewState::elementsMode);
    clock().runAll();
    ElementView* sky = place(5, 0, true);
    ElementView* a = place(1, 1, false, true);
    ElementView* b = place(2, 1, false, true);
    ElementView* c = place(3, 1, false, true);

    editor->moveLayer(c->ID, a->ID);
    const QStringList moved = shownOrder();
    ASSERT_EQ(moved, (QStringList{sky->ID, c->ID, b->ID, a->ID}));
    clock().runAll();
    ASSERT_TRUE(editor->undoIcon->isEnabled());

    // The move recorded one step per element; take all of them back.
    for (int i = 0; i < 4; ++i) {
        editor->undoIcon->click();
        clock().runAll();
    }
    EXPECT_EQ(shownOrder(), (QStringList{sky->ID, a->ID, b->ID, c->ID}));
    for (int i = 0; i < 4; ++i) {
        editor->redoIcon->click();
        clock().runAll();
    }
    ASSERT_EQ(shownOrder(), moved);

    ASSERT_EQ(editor->saveNewProject(), MainViewController::SaveResult::saved);
    const std::optional<QString> name = SessionManager::shared().projectFilename;
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(reopenedOrder(DocumentManager::sharedDocumentManager().getDocURL(*name)), shownOrder());
}

} // namespace
