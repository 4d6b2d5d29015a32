// The adjustments sidebar on screen: the "ADJUSTMENTS" header with "Reset
// All", the RGB histogram of the canvas picture, and a scrolling column of
// the "Enhance" button, the fifteen slider rows and the tone-curve editor.
// It shows an AdjustmentsPanel and hands input to it.
//
// The histogram is counted once per refresh, from a copy of the canvas
// picture at most 512 pixels on its longer side; painting draws those
// counts. It is refreshed after a drag ends, a typed number, a step or a
// row's reset button changes a row, an edit of the curve ends, and after
// "Reset All" and "Enhance" (each once its render has reached the canvas), 0.2 s after every showing
// of the panel (with the rows and curve read back from the properties), and
// on "reset_image_properties" (with the new photo's properties read back).
#pragma once

#include "editor/panels/AdjustmentsPanel.h"
#include "render/histogram/Histogram.h"

#include <QList>
#include <QWidget>

#include <optional>

class ParameterRowView;
class QPushButton;
class QScrollArea;
class ToneCurveView;

class AdjustmentsView : public QWidget {
    Q_OBJECT
public:
    explicit AdjustmentsView(QWidget* parent = nullptr);
    ~AdjustmentsView() override;

    AdjustmentsPanel& panel() { return panel_; }
    PanelModel& model() { return panel_.model(); }

    // The buttons' actions.
    void resetAll();
    void enhance();
    // The end of a slider drag: the change is written and kept in the session.
    void editingEnded();
    // A number typed, a step taken, a row reset or a curve edit finished:
    // written and rendered at once, then the histogram counts the new picture.
    void valueEdited();
    // Shows the rows and curve from the properties 0.2 s from now.
    void scheduleReadBack();
    // Counts the canvas picture now, or once the render asked for has reached it.
    void refreshHistogram(bool afterRender = false);

    // The counts the histogram shows, and how many refreshes counted them.
    const std::optional<ImageHistogram>& histogramCounts() const { return histogramCounts_; }
    int histogramRefreshCount() const { return histogramRefreshes_; }
    // Counts `picture` (reduced) for the histogram.
    void setHistogramImage(const QImage& picture);

    QPushButton* resetAllButton() const { return resetAllButton_; }
    QPushButton* enhanceButton() const { return enhanceButton_; }
    QWidget* histogramWidget() const { return histogram_; }
    QScrollArea* scrollArea() const { return scrollArea_; }
    const QList<ParameterRowView*>& rowViews() const { return rows_; }
    ToneCurveView* toneCurveView() const { return toneCurve_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshRows();

    AdjustmentsPanel panel_;
    QPushButton* resetAllButton_ = nullptr;
    QPushButton* enhanceButton_ = nullptr;
    QWidget* histogram_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    QList<ParameterRowView*> rows_;
    ToneCurveView* toneCurve_ = nullptr;
    std::optional<ImageHistogram> histogramCounts_;
    int histogramRefreshes_ = 0;
};
