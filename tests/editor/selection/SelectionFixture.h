// The real editor after its first load over the render core the program
// installs, with element views placed on its canvas the way an addition
// places them: the editor as their delegate, a first state in the shared
// element store and, for a new element, one recorded addition.
#pragma once

#include "editor/EditorSingletons.h"

#include "canvas/element/ElementView.h"
#include "canvas/view/CanvasImageView.h"
#include "model/ElementStore.h"
#include "model/OEElementProperties.h"
#include "model/RenderCoreInterface.h"
#include "render/KestruneCore.h"

#include <QCoreApplication>
#include <QToolButton>

namespace selection_test {

class SelectionTest : public editor_test::EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The render core the program installs at start.
        KestruneCore::resetShared();
        KestruneCore::installAsRenderCore();
        editor = std::make_unique<MainViewController>();
        editor->resize(1200, 800);
        editor->show();
        clock().runAll();
        // The tab bar the editor brings up at launch is closed.
        for (const platform::ui::PresentationRecord& record : recorder->presentations)
            if (record.screen)
                platform::ui::Presenter::dismiss(record.screen, false);
        clock().runAll();
        ElementStore& store = ElementStore::shared();
        store.undoStack.clear();
        store.redoStack.clear();
    }

    void TearDown() override
    {
        EditorTest::TearDown();
        RenderCoreInterface::setSharedProvider(nullptr);
        KestruneCore::resetShared();
    }

    // An element of `groupID` on top of the canvas (a sky at the bottom).
    // `recorded` adds the addition step a catalogue element records.
    ElementView* place(qint64 elementID, qint64 groupID = 1, bool sky = false, bool recorded = false)
    {
        QImage picture(60, 40, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
        auto* element = new ElementView(new CanvasImageView(picture), elementID);
        element->ep->groupID = groupID;
        element->ep->skyLayer = sky;
        element->setTag(ElementView::elementTag);
        element->delegate = editor.get();
        if (sky)
            editor->imageView->insertSubview(element, 0);
        else
            editor->imageView->addSubview(element);
        element->setCenter(QPointF(300, 200));
        element->initElementState();
        if (recorded) {
            element->updateElementState();
            ElementStore::shared().update(*element->elementState, false, StateChangeType::elementAdd);
        }
        return element;
    }

    // A drag of the element by the canvas pan, which reports its end.
    void drag(ElementView* element, QPointF by)
    {
        editor->elementDidBeginMoving(element);
        element->setCenter(element->center() + by);
        editor->elementDidEndMoving(element);
    }

    QStringList shownOrder() const
    {
        QStringList ids;
        for (ElementView* element : editor->elementViews())
            ids.append(element->ID);
        return ids;
    }

    const ElementState* storedState(const ElementView* element) const
    {
        for (const ElementState& state : ElementStore::shared().state)
            if (state.ID == element->ID)
                return &state;
        return nullptr;
    }

    bool undoIconOn() const { return editor->undoIcon->isEnabled(); }
    bool redoIconOn() const { return editor->redoIcon->isEnabled(); }
};

} // namespace selection_test
