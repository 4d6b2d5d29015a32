// The layers command on the real editor with a registered panel that records
// what it was given: a popover on the layers button sized from the editor's
// bars, toggled by the same command, a new panel each time, nothing without
// a registered panel, and the editor answering the panel as its delegate.
#include "editor/selection/SelectionFixture.h"

#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

using selection_test::SelectionTest;

namespace {

class RecordingLayersPanel : public QWidget {
public:
    RecordingLayersPanel(LayersDelegate& delegate, CanvasImageView* imageView)
        : delegate(delegate),
          imageView(imageView)
    {
    }
    LayersDelegate& delegate;
    CanvasImageView* imageView;
};

class LayersPopoverTest : public SelectionTest {
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        MainViewController::setLayersPanelFactory([this](LayersDelegate& delegate, CanvasImageView* imageView) {
            auto* panel = new RecordingLayersPanel(delegate, imageView);
            made.append(panel);
            return panel;
        });
        recorder->presentations.clear();
        recorder->dismissals.clear();
    }
    void TearDown() override
    {
        MainViewController::setLayersPanelFactory(nullptr);
        SelectionTest::TearDown();
    }

    QList<QPointer<RecordingLayersPanel>> made;
};

TEST_F(LayersPopoverTest, OpensAPopoverOnTheLayersButtonAndTogglesIt)
{
    editor->setViewState(MainViewState::elementsMode);
    ElementView* element = place(1);
    editor->selectElement(element);

    editor->onLayers();
    ASSERT_EQ(made.size(), 1);
    ASSERT_EQ(recorder->presentations.size(), 1);
    const platform::ui::PresentationRecord& shown = recorder->presentations.first();
    EXPECT_EQ(shown.screen.data(), made.first().data());
    EXPECT_EQ(shown.style, platform::ui::PresentationStyle::popover);
    EXPECT_TRUE(shown.animated);
    const int height = editor->elementCategoryView->geometry().top() - editor->toolbarView->height() + 26;
    EXPECT_EQ(shown.preferredContentSize, QSize(244, height));
    EXPECT_EQ(&made.first()->delegate, static_cast<LayersDelegate*>(editor.get()));
    EXPECT_EQ(made.first()->imageView, editor->imageView.data());
    EXPECT_EQ(editor->vc.data(), made.first().data());
    // The selection and the slider tools are put away first.
    EXPECT_EQ(editor->selectedElement(), nullptr);
    EXPECT_TRUE(editor->elementToolsView->isHidden());
    EXPECT_DOUBLE_EQ(ViewHelpers::alpha(editor->slidersIcon), 0.3);

    // Shown at once (the Presenter's popover lies below the button).
    const QRect button(editor->layersIcon->mapTo(editor.get(), QPoint(0, 0)), editor->layersIcon->size());
    const QRect popover(made.first()->mapTo(editor.get(), QPoint(0, 0)), made.first()->size());
    EXPECT_GE(popover.top(), button.bottom());

    editor->onLayers();
    clock().runAll();
    EXPECT_EQ(made.size(), 1);
    ASSERT_EQ(recorder->dismissals.size(), 1);
    EXPECT_FALSE(recorder->dismissals.first().animated);
    EXPECT_FALSE(platform::ui::Presenter::isPresented(editor->vc));

    editor->layersIcon->click();
    EXPECT_EQ(made.size(), 2);
    EXPECT_EQ(recorder->presentations.size(), 2);
}

TEST_F(LayersPopoverTest, WithoutARegisteredPanelNothingShows)
{
    MainViewController::setLayersPanelFactory(nullptr);
    editor->onLayers();
    EXPECT_TRUE(recorder->presentations.isEmpty());
    EXPECT_EQ(editor->vc, nullptr);
}

TEST_F(LayersPopoverTest, ThePanelWorksTheCanvasThroughTheEditor)
{
    // A catalogue element, so that it can be duplicated.
    qint64 catalogueID = -1;
    for (const std::shared_ptr<OEElementType>& type : OELoadManager::shared().elementTypes)
        if (type->groupID == 1) {
            catalogueID = type->elementID;
            break;
        }
    ASSERT_GE(catalogueID, 0);
    ElementView* a = place(catalogueID);
    ElementView* b = place(2);
    editor->onLayers();
    ASSERT_EQ(made.size(), 1);
    LayersDelegate& delegate = made.first()->delegate;
    EXPECT_EQ(delegate.layersCanvasView(), editor->imageView.data());

    delegate.moveLayer(b->ID, a->ID);
    EXPECT_EQ(shownOrder(), (QStringList{b->ID, a->ID}));
    EXPECT_EQ(storedState(b)->index, 0);
    EXPECT_EQ(storedState(a)->index, 1);
    clock().runAll();
    EXPECT_TRUE(undoIconOn());

    delegate.duplicateElement(a->ID);
    EXPECT_EQ(editor->elementViews().size(), 3);
    clock().runAll();
    EXPECT_FALSE(undoIconOn());
}

} // namespace
