// Putting the last editing session back at start-up: the stored photo, its
// image properties and sky mask, the open project's name, and every layer
// rebuilt from the saved element states in layer order. The restore runs in
// three stages: the photo and properties at once, the rendered photo on the
// next main-queue turn, the layers 0.3 s later; it ends with empty undo and
// redo stacks. Also the hand-over of the live image properties to the
// session store, which image steps and project loading use too.
#include "editor/MainViewController.h"

#include "model/ElementStore.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"
#include "model/SessionManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/LogCategories.h"
#include "platform/ui/DeviceIdiom.h"
#include "render/KestruneCore.h"
#include "storage/DocumentManager.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

KestruneCore* renderCore() { return dynamic_cast<KestruneCore*>(RenderCoreInterface::shared()); }

// Width over height in single precision, as the mask rule compares them;
// 1 when either side is not positive.
float aspectRatio(QSizeF size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return 1.f;
    return float(size.width()) / float(size.height());
}

MainViewState startState()
{
    return platform::ui::currentIdiom() == platform::ui::DeviceIdiom::phone ? MainViewState::sceneMode
                                                                             : MainViewState::adjustMode;
}

} // namespace

QList<ElementState> MainViewController::statesInIndexOrder(const ElementStateSet& states)
{
    QList<ElementState> ordered;
    ordered.reserve(states.size());
    for (const ElementState& state : states)
        ordered.append(state);
    // Equal indexes keep the order the set gave them.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ElementState& a, const ElementState& b) { return a.index < b.index; });
    return ordered;
}

bool MainViewController::sessionMaskFitsPhoto(QSizeF mask, QSizeF photo)
{
    return std::fabs(aspectRatio(mask) - aspectRatio(photo)) < 0.0333f;
}

void MainViewController::storeImageProperties()
{
    SessionManager::shared().saveImageProperties();
}

void MainViewController::restoreSession()
{
    SessionManager& session = SessionManager::shared();
    if (session.projectFilename)
        DocumentManager::sharedDocumentManager().currentDocName = session.projectFilename;
    else
        qCInfo(lcEditor).noquote() << "restoreSession projectFilename == nil  ************* ALERT *************";

    // Elements and history stay; the photo is not stored again and nothing saves.
    if (!session.image.isNull())
        setBaseImage(session.image, false, false, false);

    KestruneCore* core = renderCore();
    const std::shared_ptr<OEImage> base = core ? core->image() : nullptr;
    if (base && session.imageProperties)
        base->ip = session.imageProperties;

    if (!imageState)
        initImageState();
    const std::shared_ptr<OEImageProperties> copy =
        session.imageProperties ? session.imageProperties->copy() : nullptr;
    imageState->ip = copy ? *copy : OEImageProperties();
    ElementStore::shared().update(*imageState, false, StateChangeType::imageData);

    if (!session.maskImage.isNull() && core &&
        sessionMaskFitsPhoto(session.maskImage.deviceIndependentSize(), session.image.deviceIndependentSize()))
        core->setMaskImage(session.maskImage);

    QPointer<MainViewController> self(this);
    platform::Dispatch::main([self] {
        if (self)
            self->restoreSessionImage();
    });
    platform::Dispatch::mainAfter(0.3, [self] {
        if (self)
            self->restoreSessionElements();
    });
}

void MainViewController::restoreSessionImage()
{
    KestruneCore* core = renderCore();
    if (core && core->image() && core->image()->ip)
        core->selectPreset(core->image()->ip->presetID);
    restoreImageView();
    if (imageView)
        imageView->setHidden(false);
    if (imageView2)
        imageView2->setHidden(false);
    clearUndoHistory();
}

void MainViewController::restoreSessionElements()
{
    rebuildElementsFromStates();
    setViewState(startState());
    clearUndoHistory();
}

void MainViewController::rebuildElementsFromStates()
{
    SessionManager& session = SessionManager::shared();
    // The session's own image properties are stored on every image step,
    // its element set only when an element changes: the image state of the
    // set can be older than the properties, never newer. They are taken
    // before the layers come back, since a rebuilt sky sets its colour on
    // the live record.
    const std::shared_ptr<OEImageProperties> stored =
        session.imageProperties ? session.imageProperties->copy() : nullptr;
    // Each rebuild writes the store's whole set into the session, so the
    // second pass reads the set the first one left behind.
    for (const ElementState& state : statesInIndexOrder(session.elements)) {
        if (state.stateType == StateType::element)
            restoreElement(state);
    }
    bool rendered = false;
    for (ElementState state : statesInIndexOrder(session.elements)) {
        if (state.stateType != StateType::image)
            continue;
        // The state's identity stays; the newest properties win.
        if (stored)
            state.ip = *stored;
        restoreImageState(state);
        rendered = true;
    }
    // A set without an image state (nothing but the photo was ever edited:
    // the set is written only when a layer changes) still gets the full
    // render: the photo's own render above leaves the water out, and the
    // canvas, its exports and thumbnails show it only after this one.
    if (!rendered)
        renderImage();
}
