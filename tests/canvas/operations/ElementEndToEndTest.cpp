// An element on the real canvas host, wired as the editor wires it: added
// with its first state and an addition step in the shared element store,
// dragged by its rotate handle with the mouse, edited, recorded, and brought
// back by undo through restores; a lost mouse grab cancels the drag; the
// close and flip handles answer clicks; the editor's duplicate command makes
// an offset copy through the real element view.
#include "canvas/element/ElementDelegate.h"
#include "canvas/element/ElementHandleView.h"
#include "canvas/element/ElementView.h"
#include "canvas/operations/ElementLayer.h"
#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasImageView.h"
#include "catalogue/OEElementType.h"
#include "catalogue/OELoadManager.h"
#include "editor/MainViewController.h"
#include "model/ElementStore.h"
#include "model/OEElementProperties.h"
#include "model/SessionManager.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

class Recorder : public ElementDelegate {
public:
    QStringList calls;
    void elementDidBeginMoving(ElementView*) override { calls << "beginMoving"; }
    void elementDidChangeMoving(ElementView*) override { calls << "changeMoving"; }
    void elementDidEndMoving(ElementView*) override { calls << "endMoving"; }
    void elementDidBeginRotating(ElementView*) override { calls << "beginRotating"; }
    void elementDidChangeRotating(ElementView*) override { calls << "changeRotating"; }
    void elementDidEndRotating(ElementView*) override { calls << "endRotating"; }
    void elementDidClose(ElementView*) override { calls << "close"; }
    void elementDidTap(ElementView*) override { calls << "tap"; }
    void elementDidBeginShadow(ElementView*) override { calls << "beginShadow"; }
    void elementDidChangeShadow(ElementView*) override { calls << "changeShadow"; }
    void elementDidEndShadow(ElementView*) override { calls << "endShadow"; }
};

class ElementEndToEnd : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        ElementStore::resetShared();
        SessionManager::resetShared();
        OELoadManager::resetShared();
        auto type = std::make_shared<OEElementType>();
        type->elementID = 101;
        type->hasShadow = true;
        type->category = QStringLiteral("Birds");
        OELoadManager::shared().elementTypes = {type};

        host.resize(800, 600);
        host.show();
    }
    void TearDown() override
    {
        ElementStore::resetShared();
        SessionManager::resetShared();
        OELoadManager::resetShared();
    }

    // Adds an element as the editor does: placed, selected, blend mode,
    // first state, then one addition step.
    ElementView* addElement(const QPointF& centre)
    {
        QImage picture(100, 50, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(30, 160, 220));
        auto* element = new ElementView(new CanvasImageView(picture), 101);
        element->delegate = &recorder;
        host.rootView()->addSubview(element);
        element->setCenter(centre);
        element->setShowEditingHandlers(true);
        element->applyBlendMode(0);
        element->applyFilters();
        element->initElementState();
        element->updateElementState();
        ElementStore::shared().update(*element->elementState, false, StateChangeType::elementAdd);
        return element;
    }

    QPoint viewportPoint(const CanvasView* view, const QPointF& local)
    {
        return host.mapFromScene(view->mapToScene(local));
    }
    QPoint handlePoint(ElementView* element, ElementHandler handler)
    {
        const ElementHandleView* handle = element->handleView(handler);
        return viewportPoint(handle, handle->bounds().center());
    }

    void mouse(QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(at), host.viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(host.viewport(), &event);
    }
    void drag(const QPoint& from, const QPoint& to, bool release = true)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        if (release)
            mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    void click(const QPoint& at)
    {
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }

    // The store's state after an undo or redo, applied to the view as the editor does.
    void restoreFromStore(ElementView* element)
    {
        ElementStore& store = ElementStore::shared();
        ASSERT_TRUE(store.lastStateID.has_value());
        element->restoreElementState(store.state.value(*store.lastStateID));
    }

    CanvasHost host;
    Recorder recorder;
};

} // namespace

TEST_F(ElementEndToEnd, elementIsAddedDraggedEditedRecordedAndRestored)
{
    ElementStore& store = ElementStore::shared();
    ElementView* element = addElement(QPointF(400, 300));
    ASSERT_EQ(store.undoStack.size(), 1);
    EXPECT_EQ(store.undoStack.last().stateChangeType, StateChangeType::elementAdd);

    // The canvas shows the picture where the element sits.
    const QImage shot = host.rootView()->snapshotImage(1.0, host.rootView()->bounds());
    const QColor shown = shot.pixelColor(400, 300);
    EXPECT_NEAR(shown.red(), 30, 2);
    EXPECT_NEAR(shown.green(), 160, 2);
    EXPECT_NEAR(shown.blue(), 220, 2);
    EXPECT_EQ(shot.pixelColor(100, 100).alpha(), 0);

    // Drag the rotate handle (bottom right, 50 by 25 from the centre) twice as far out.
    const QPoint rotate = handlePoint(element, ElementHandler::rotate);
    EXPECT_EQ(rotate, QPoint(450, 325));
    drag(rotate, QPoint(500, 350));
    EXPECT_NEAR(element->bounds().width(), 244, 0.5);
    EXPECT_NEAR(element->bounds().height(), 144, 0.5);
    EXPECT_EQ(recorder.calls.first(), QStringLiteral("beginRotating"));
    EXPECT_EQ(recorder.calls.mid(recorder.calls.size() - 2), QStringList({"endRotating", "tap"}));
    ASSERT_EQ(store.undoStack.size(), 2);
    EXPECT_NEAR(store.state.value(element->elementState->id).bounds.width(), 244, 0.5);

    // An edit of the properties, rendered and recorded.
    element->ep->opacity = 0.5f;
    element->applyFilters();
    element->captureElementState(false);
    EXPECT_DOUBLE_EQ(element->contentView->alpha(), 0.5);
    ASSERT_EQ(store.undoStack.size(), 3);

    // Undo the edit: the opacity comes back, the size stays; restores add no step.
    store.undo();
    restoreFromStore(element);
    EXPECT_FLOAT_EQ(element->ep->opacity, 1.0f);
    EXPECT_DOUBLE_EQ(element->contentView->alpha(), 1.0);
    EXPECT_NEAR(element->bounds().width(), 244, 0.5);
    // Undo the drag: back to the added size.
    store.undo();
    restoreFromStore(element);
    EXPECT_EQ(element->bounds(), QRectF(0, 0, 122, 72));
    EXPECT_EQ(store.undoStack.size(), 1);
    EXPECT_EQ(store.redoStack.size(), 2);
    // Redo both.
    store.redo();
    store.redo();
    restoreFromStore(element);
    EXPECT_FLOAT_EQ(element->ep->opacity, 0.5f);
    EXPECT_NEAR(element->bounds().width(), 244, 0.5);

    // The session holds what the store holds.
    EXPECT_EQ(SessionManager::shared().elements.value(element->elementState->id).ep.opacity, 0.5f);
}

TEST_F(ElementEndToEnd, lostMouseGrabCancelsTheDrag)
{
    ElementStore& store = ElementStore::shared();
    ElementView* element = addElement(QPointF(300, 200));
    drag(handlePoint(element, ElementHandler::rotate), QPoint(420, 300), false);
    const QSizeF during = element->bounds().size();
    EXPECT_GT(during.width(), 122);
    QGraphicsItem* grabber = host.scene()->mouseGrabberItem();
    ASSERT_EQ(grabber, element->handleView(ElementHandler::rotate));
    grabber->ungrabMouse();
    mouse(QEvent::MouseButtonRelease, QPoint(420, 300), Qt::NoButton);
    EXPECT_EQ(element->bounds().size(), during);
    EXPECT_EQ(store.undoStack.size(), 1);
    EXPECT_FALSE(recorder.calls.contains(QStringLiteral("endRotating")));
}

TEST_F(ElementEndToEnd, handlesAnswerClicksAndTheBodyTakesNoPress)
{
    ElementStore& store = ElementStore::shared();
    ElementView* element = addElement(QPointF(300, 200));

    // A press on the picture is not the element's: nothing reported.
    click(viewportPoint(element, element->bounds().center()));
    EXPECT_TRUE(recorder.calls.isEmpty());

    click(handlePoint(element, ElementHandler::flip));
    EXPECT_TRUE(element->isFlipped);
    EXPECT_EQ(recorder.calls, QStringList({"tap"}));
    EXPECT_EQ(store.undoStack.size(), 2);

    // A press that leaves the handle before the release is not a tap.
    mouse(QEvent::MouseButtonPress, handlePoint(element, ElementHandler::close), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(20, 20), Qt::NoButton);
    EXPECT_FALSE(element->isHidden());

    click(handlePoint(element, ElementHandler::close));
    EXPECT_TRUE(element->isHidden());
    EXPECT_TRUE(element->isDeleted);
    EXPECT_EQ(store.undoStack.last().stateChangeType, StateChangeType::elementDelete);
    EXPECT_TRUE(buildLayerRows(*host.rootView()).isEmpty());

    // Hidden handles take no press.
    ElementView* other = addElement(QPointF(600, 400));
    other->setShowEditingHandlers(false);
    click(handlePoint(other, ElementHandler::flip));
    EXPECT_FALSE(other->isFlipped);
}

TEST_F(ElementEndToEnd, editorDuplicatesTheSelectedElement)
{
    MainViewController editor;
    editor.canvasView = host.rootView();
    // The editor builds the copy from the catalogue type's picture.
    OELoadManager::shared().elementTypes.first()->imagePath = QStringLiteral("blankMask100x100");
    ElementView* source = addElement(QPointF(300, 200));
    source->setScale(0, 1);
    source->setScale(3, 2);
    source->captureElementState(false);
    editor._selectedElement = source;
    editor.onDuplicate();

    const QList<ElementView*> elements = editor.elementViews();
    ASSERT_EQ(elements.size(), 2);
    ElementView* copy = elements.last();
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->center(), QPointF(310, 210));
    EXPECT_EQ(copy->bounds(), source->bounds());
    EXPECT_NE(copy->elementState->id, source->elementState->id);
    EXPECT_EQ(ElementStore::shared().state.value(copy->elementState->id).center, QPointF(310, 210));
    EXPECT_TRUE(ElementStore::shared().undoStack.isEmpty());
    EXPECT_TRUE(ElementStore::shared().redoStack.isEmpty());
}
