/*
 * Collects edits to a panel's rows and tone curve and turns them into batched effects. Setters
 * change the shown value, notify the view and queue one flush on the main queue; flush() writes
 * what differs from the last written state, renders at most once, records a step and saves the
 * session or schedules a save. Loads change the shown values without asking for a write. The
 * effects are passed in as functions, and an empty one is skipped. Live models are also kept in a
 * shared list so that saveAllWaiting() can reach them.
 */
#include "editor/panels/PanelModel.h"

#include "editor/EditorHost.h"
#include "editor/MainViewController.h"
#include "model/ImagePropertyOperations.h"
#include "model/RenderCoreInterface.h"
#include "model/SessionManager.h"
#include "platform/dispatch/Dispatch.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The models alive now, for the save at quit.
std::vector<PanelModel*>& livePanelModels()
{
    static std::vector<PanelModel*> models;
    return models;
}

} // namespace

PanelModel::Effects PanelModel::editorEffects()
{
    Effects effects;
    // The core is looked up on every call, so the effect does nothing while there is no core and
    // works once there is one.
    effects.writeValue = [](const QString& key, float value) {
        if (RenderCoreInterface* core = RenderCoreInterface::shared())
            setImagePropertyValue(*core, key, value);
    };
    effects.writeToneCurve = [](const QList<double>& points) {
        if (RenderCoreInterface* core = RenderCoreInterface::shared())
            setToneCurvePoints(*core, points);
    };
    effects.render = [] {
        if (MainViewController* editor = EditorHost::shared().mainViewController)
            editor->renderImage();
    };
    effects.saveSession = [] { SessionManager::shared().saveImageProperties(); };
    effects.recordStep = [] {
        if (MainViewController* editor = EditorHost::shared().mainViewController)
            editor->recordImageState();
    };
    return effects;
}

const QList<double>& PanelModel::identityCurve()
{
    static const QList<double> identity = {0, 0.25, 0.5, 0.75, 1};
    return identity;
}

PanelModel::PanelModel(QList<EditParameter> parameters, Effects effects)
    : parameters_(std::move(parameters)), effects_(std::move(effects)), tonePoints_(identityCurve())
{
    for (const EditParameter& row : parameters_)
        values_ << row.defaultValue;
    // Equal from the start, so the defaults are not written until a row changes.
    written_ = values_;
    livePanelModels().push_back(this);
}

PanelModel::~PanelModel()
{
    std::vector<PanelModel*>& live = livePanelModels();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// writeChanges() stands first in the test so that it runs whichever flags are set. Clearing
// flushQueued_ makes a flush already on the queue return without doing anything.
void PanelModel::saveWaiting()
{
    // No render: the editor may be going too.
    const bool waiting = writeChanges() || propertiesChanged_ || saveNowAsked_ || savePending_;
    flushQueued_ = false;
    renderAsked_ = propertiesChanged_ = saveNowAsked_ = false;
    if (waiting)
        saveSessionNow();
}

void PanelModel::saveAllWaiting()
{
    for (PanelModel* model : livePanelModels())
        model->saveWaiting();
}

double PanelModel::value(int i) const { return values_.value(i); }

void PanelModel::setValue(int i, double value)
{
    // NaN and infinity are refused; NaN would never equal the written value, so each flush would
    // write it again.
    if (i < 0 || i >= rowCount() || !std::isfinite(value))
        return;
    if (values_[i] == value)
        return;
    values_[i] = value;
    scheduleFlush();
    notifyChanged();
}

void PanelModel::stepUp(int i)
{
    if (i >= 0 && i < rowCount())
        setValue(i, parameters_[i].steppedUp(values_[i]));
}

void PanelModel::stepDown(int i)
{
    if (i >= 0 && i < rowCount())
        setValue(i, parameters_[i].steppedDown(values_[i]));
}

void PanelModel::resetRow(int i)
{
    if (i >= 0 && i < rowCount())
        setValue(i, parameters_[i].defaultValue);
}

void PanelModel::loadValue(int i, double value)
{
    if (i < 0 || i >= rowCount() || !std::isfinite(value))
        return;
    // Recorded as written even when the shown value already matches, so an edit still waiting for
    // its write is dropped.
    written_[i] = value;
    if (values_[i] == value)
        return;
    values_[i] = value;
    notifyChanged();
}

void PanelModel::setTonePoint(int i, double value)
{
    if (i < 0 || i >= tonePoints_.size() || !std::isfinite(value) || tonePoints_[i] == value)
        return;
    tonePoints_[i] = value;
    ++toneCurveSignal_;
    scheduleFlush();
    notifyChanged();
}

void PanelModel::setTonePoints(const QList<double>& points)
{
    if (points.size() != tonePointCount)
        return;
    tonePoints_ = points;
    // A count, not a comparison, tells writeChanges() about the curve, so setting the same points
    // again still writes them.
    ++toneCurveSignal_;
    scheduleFlush();
    notifyChanged();
}

void PanelModel::loadTonePoints(const QList<double>& points)
{
    if (points.size() != tonePointCount || points == tonePoints_)
        return;
    tonePoints_ = points;
    notifyChanged();
}

void PanelModel::propertiesChanged()
{
    propertiesChanged_ = true;
    renderAsked_ = true;
    scheduleFlush();
}

void PanelModel::requestRender()
{
    renderAsked_ = true;
    scheduleFlush();
}

void PanelModel::requestSessionSave()
{
    saveNowAsked_ = true;
    scheduleFlush();
}

void PanelModel::scheduleFlush()
{
    // Requests made before the queued flush runs share it, so several changed rows cost one
    // render.
    if (flushQueued_)
        return;
    flushQueued_ = true;
    // The weak pointer tells whether the model still exists when the queue runs.
    std::weak_ptr<int> alive = alive_;
    platform::Dispatch::main([this, alive] {
        if (!alive.expired())
            flush();
    });
}

bool PanelModel::writeChanges()
{
    bool wrote = false;
    for (int i = 0; i < rowCount(); ++i) {
        if (values_[i] == written_[i])
            continue;
        written_[i] = values_[i];
        if (effects_.writeValue)
            effects_.writeValue(rawValue(parameters_[i].name), float(values_[i]));
        wrote = true;
    }
    if (toneCurveSignal_ != writtenToneSignal_) {
        writtenToneSignal_ = toneCurveSignal_;
        if (effects_.writeToneCurve)
            effects_.writeToneCurve(tonePoints_);
        wrote = true;
    }
    return wrote;
}

void PanelModel::writePending()
{
    if (!writeChanges())
        return;
    // The values now count as written, so the later flush would find no change; these flags make
    // it render and record a step all the same.
    propertiesChanged_ = true;
    renderAsked_ = true;
    scheduleFlush();
}

void PanelModel::flush()
{
    if (!flushQueued_)
        return;
    flushQueued_ = false;
    const bool wrote = writeChanges();
    const bool changedProperties = wrote || propertiesChanged_;
    const bool render = wrote || renderAsked_;
    const bool saveNow = saveNowAsked_;
    // Cleared before the effects run, so that a request made from inside one queues a new flush
    // and is not lost.
    renderAsked_ = propertiesChanged_ = saveNowAsked_ = false;
    if (render && effects_.render)
        effects_.render();
    if (changedProperties) {
        // During a drag the renders go on but the step waits: ten changing flushes in one drag
        // give ten renders and one step from endGesture().
        if (gestureHeld_)
            gestureChanged_ = true;
        else
            recordStep();
    }
    if (saveNow)
        saveSessionNow();
    else if (changedProperties)
        scheduleSessionSave();
}

void PanelModel::beginGesture()
{
    // What changed before the drag is a step of its own.
    if (flushQueued_)
        flush();
    gestureHeld_ = true;
    gestureChanged_ = false;
}

void PanelModel::endGesture()
{
    if (!gestureHeld_)
        return;
    // Flushed while the gesture is still held, so the last change joins the drag's single step.
    if (flushQueued_)
        flush();
    gestureHeld_ = false;
    if (gestureChanged_)
        recordStep();
    gestureChanged_ = false;
}

void PanelModel::recordStep()
{
    if (effects_.recordStep)
        effects_.recordStep();
}

void PanelModel::scheduleSessionSave()
{
    savePending_ = true;
    const quint64 generation = ++saveGeneration_;
    std::weak_ptr<int> alive = alive_;
    // Only the newest timer saves. If generations 5 and 6 are both waiting, the first finds 6 in
    // saveGeneration_ and does nothing, so a run of changes ends in one save.
    platform::Dispatch::mainAfter(sessionSaveDelay, [this, alive, generation] {
        if (!alive.expired() && generation == saveGeneration_)
            saveSessionNow();
    });
}

void PanelModel::saveSessionNow()
{
    ++saveGeneration_; // a save still waiting has nothing left to keep
    savePending_ = false;
    if (effects_.saveSession)
        effects_.saveSession();
}

void PanelModel::notifyChanged()
{
    if (changed)
        changed();
}
