// The lens-blur sidebar on screen: the "LENS BLUR" header with "Reset All",
// the "Blur Amount" and "Grain" rows, and a scrolling column of one picture
// button per blur type of the catalogue, the chosen one framed in teal. It
// shows a LensBlurPanel and hands input to it.
//
// 0.2 s after every showing (the split view showing it again included) the
// rows and the chosen type are read back from the properties; on
// "reset_image_properties" they show the new photo's properties.
#pragma once

#include "editor/panels/LensBlurPanel.h"

#include <QList>
#include <QString>
#include <QWidget>

class LensTypeButton;
class ParameterRowView;
class QPushButton;
class QScrollArea;

class LensBlurView : public QWidget {
    Q_OBJECT
public:
    explicit LensBlurView(QWidget* parent = nullptr);
    ~LensBlurView() override;

    LensBlurPanel& panel() { return panel_; }
    PanelModel& model() { return panel_.model(); }

    // The buttons' actions: the type at `position` of the list; "Reset All".
    void selectBlurType(qsizetype position);
    void resetAll();
    // The end of a slider drag: the change is written and kept in the session.
    void editingEnded();
    // Shows the rows and the chosen type from the properties 0.2 s from now.
    void scheduleReadBack();

    QPushButton* resetAllButton() const { return resetAllButton_; }
    QScrollArea* scrollArea() const { return scrollArea_; }
    const QList<ParameterRowView*>& rowViews() const { return rows_; }
    const QList<LensTypeButton*>& typeButtons() const { return typeButtons_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshRows();
    void refreshTypeButtons();

    LensBlurPanel panel_;
    QPushButton* resetAllButton_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    QList<ParameterRowView*> rows_;
    QList<LensTypeButton*> typeButtons_;
    // The blur-type IDs of the buttons, in list order.
    QList<qint64> typeIDs_;
    // The catalogue the buttons were made from.
    QString typeListKey_;
};
