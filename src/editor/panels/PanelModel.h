// The values of one grading panel: one per slider row and, for the
// adjustments panel, the tone curve's five points with their change counter.
// Widget-free; the panel's view shows it and forwards input to it.
//
// A change does not write at once: it queues one flush on the main queue.
// The flush compares each row with what the previous flush left (or a load
// took from the properties), writes every changed row through the
// image-property setter with the row's raw kind name, writes the curve
// through the tone-curve setter when its counter moved, and then asks for one
// render, however many rows changed. A value changed and restored before the
// flush writes nothing. A row that a load took from the properties counts as
// written, so a load that only mirrors the properties never writes them back.
//
// Every change that reaches the properties is also one undo step of the
// base photo, as a change made on the editor's own slider is: a flush that
// changed them records one, except while a gesture (a slider or curve drag)
// is held, whose end records the one step of the whole drag.
//
// Every change that reaches the properties is kept in the last session: at
// once when asked (the end of a drag, a type choice), otherwise 0.5 s after
// the last change, on the dispatch clock. When the program quits, the
// application asks every live model to write and keep what is still waiting
// (`saveAllWaiting`) while the stores are there; the destructor writes
// nothing, since the stores it would reach may be gone by then.
#pragma once

#include "editor/panels/EditParameter.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class PanelModel {
public:
    // What a flush does with what it finds.
    struct Effects {
        std::function<void(const QString& key, float value)> writeValue;
        std::function<void(const QList<double>& points)> writeToneCurve;
        std::function<void()> render;
        std::function<void()> saveSession;
        // Records the properties as they are now as one undo step.
        std::function<void()> recordStep;
    };
    // The running program's: the setters on the shared render core's base
    // photo, the editor's render and image step (both skipped while there
    // is no editor) and the session store's saveImageProperties.
    static Effects editorEffects();

    // Seconds between the last change and the session save that keeps it.
    static constexpr double sessionSaveDelay = 0.5;
    static constexpr int tonePointCount = 5;
    // The straight curve: 0, 0.25, 0.5, 0.75, 1.
    static const QList<double>& identityCurve();

    explicit PanelModel(QList<EditParameter> parameters, Effects effects = editorEffects());
    ~PanelModel();
    PanelModel(const PanelModel&) = delete;
    PanelModel& operator=(const PanelModel&) = delete;

    // Rows -------------------------------------------------------------------------------
    const QList<EditParameter>& parameters() const { return parameters_; }
    int rowCount() const { return int(parameters_.size()); }
    const QList<double>& values() const { return values_; }
    double value(int i) const;
    // A change of row `i` (by the user or by the panel), written at the next
    // flush. Any finite value is taken as it is, inside the range or not;
    // a non-finite one is refused.
    void setValue(int i, double value);
    void stepUp(int i);
    void stepDown(int i);
    void resetRow(int i);
    // The row shows `value`, read from the properties: nothing is written for it.
    void loadValue(int i, double value);

    // Tone curve -------------------------------------------------------------------------
    const QList<double>& tonePoints() const { return tonePoints_; }
    // Rises with every change of the curve; the flush writes the curve when
    // it differs from the count the previous flush saw.
    quint64 toneCurveSignal() const { return toneCurveSignal_; }
    // Point `i` takes `value`; the counter rises when the point changed.
    void setTonePoint(int i, double value);
    // All five points at once (a curve reset); the counter always rises.
    void setTonePoints(const QList<double>& points);
    // The points shown, read from the properties; the counter stays.
    void loadTonePoints(const QList<double>& points);

    // Actions ----------------------------------------------------------------------------
    // The panel changed the properties itself (a reset, Enhance, a type
    // choice): the next flush renders once and the session save follows.
    void propertiesChanged();
    // The next flush renders once, even when it writes nothing.
    void requestRender();
    // The next flush stores the session at once, after its writes.
    void requestSessionSave();

    // A drag began: its flushes record no step until it ends.
    void beginGesture();
    // The drag ended: what is queued is written, and one step records the
    // drag when it changed the properties.
    void endGesture();
    bool gestureHeld() const { return gestureHeld_; }
    // Writes the changed rows and curve now, so that what reads the
    // properties next sees them; the render and the session save follow
    // at the next flush as usual.
    void writePending();

    // Runs the queued flush now; nothing when none is queued.
    void flush();
    // Writes what is waiting and keeps it in the session at once, without a
    // render; nothing when nothing is waiting. For the end of the program.
    void saveWaiting();
    // saveWaiting on every live model.
    static void saveAllWaiting();
    bool flushQueued() const { return flushQueued_; }
    bool sessionSavePending() const { return savePending_; }

    // Called after every change of a row's value or of the curve.
    std::function<void()> changed;

private:
    void scheduleFlush();
    // Writes what changed since the last flush; true when anything was written.
    bool writeChanges();
    void scheduleSessionSave();
    void saveSessionNow();
    void recordStep();
    void notifyChanged();

    QList<EditParameter> parameters_;
    Effects effects_;
    QList<double> values_;
    QList<double> written_;
    QList<double> tonePoints_;
    quint64 toneCurveSignal_ = 0;
    quint64 writtenToneSignal_ = 0;
    bool flushQueued_ = false;
    bool renderAsked_ = false;
    bool propertiesChanged_ = false;
    bool saveNowAsked_ = false;
    bool savePending_ = false;
    bool gestureHeld_ = false;
    // The properties changed during the held gesture.
    bool gestureChanged_ = false;
    quint64 saveGeneration_ = 0;
    // Lets queued tasks see that the model is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
