// What the lens-blur sidebar does, without its widgets: its two rows ("Blur
// Amount" writes `blur`, "Grain" writes `filmGrain`), the blur type shown as
// chosen, the choice of a type from the blur-type catalogue, and the loads
// and reset over its PanelModel (which writes the rows into the properties,
// renders once per flush and keeps the session).
//
// The properties are those of the shared render core's base photo; with no
// base photo installed the operations change only what the panel shows.
#pragma once

#include "editor/panels/PanelModel.h"

#include <QtGlobal>

#include <functional>

class LensBlurPanel {
public:
    // "Blur Amount" (blur, 0 to 1, default 0) and "Grain" (grain, 0 to 1, default 0).
    static QList<EditParameter> rows();

    explicit LensBlurPanel(PanelModel::Effects effects = PanelModel::editorEffects());

    PanelModel& model() { return model_; }
    const PanelModel& model() const { return model_; }

    // The blur type shown as chosen: 0 (the catalogue's first) until a choice
    // or a read-back says otherwise.
    qint64 blurTypeID() const { return blurTypeID_; }

    // The type at `position` in the catalogue's list: its settings go into
    // the properties (the type is taken by its position, which the shipped
    // table keeps equal to its ID), grain kept; it is marked, its blur shown;
    // the next flush renders once and stores the session at once. Nothing
    // for a position outside the list.
    void selectBlurType(qsizetype position);
    // The rows and the marked type show the properties; nothing is written back.
    void syncValuesFromProperties();
    // Both rows to their defaults and the properties' lens-blur fields reset
    // (their blur type kept); the marked type stays. One render follows.
    void resetValues();
    // "Reset All".
    void resetAll();
    // A new base photo was installed ("reset_image_properties"): the rows and
    // the marked type show its properties (a project's or the session's lens
    // blur, or the defaults of a new photo), nothing is reset.
    void handleResetNotification();

    // Called when the marked type changes.
    std::function<void()> blurTypeChanged;

private:
    void setBlurTypeID(qint64 id);

    PanelModel model_;
    qint64 blurTypeID_ = 0;
};
