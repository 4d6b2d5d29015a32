// The export options sheet: output format (video file, Live Photo, GIF),
// repetitions, direction, boomerang, frame rate and frame count, a still
// preview of the canvas and the length of the video that will be written.
// Its export command closes the sheet and hands a new VideoProperties to its
// delegate; its close command only closes it. The rules live in ExportOptions.
#pragma once

#include "media/ExportOptions.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;

// A row of exclusive buttons with one selected segment.
class ExportSegmentedControl : public QWidget {
    Q_OBJECT
public:
    ExportSegmentedControl(const QStringList& titles, QWidget* parent = nullptr);
    int selectedSegmentIndex() const;
    void setSelectedSegmentIndex(int index);
    std::function<void()> onValueChanged;
    // Simulates a click on a segment (tests).
    void clickSegment(int index);

private:
    QButtonGroup* group_;
};

class ExportViewController : public QWidget {
    Q_OBJECT
public:
    explicit ExportViewController(QWidget* parent = nullptr);

    std::optional<QImage> videoPreview;
    ExportVideoDelegate* delegate = nullptr;

    const ExportOptions& options() const { return options_; }

    QPointer<QLabel> repetitionsLabel;
    QPointer<QSpinBox> repetitionsStepper;
    QPointer<ExportSegmentedControl> directionControl;
    QPointer<QCheckBox> boomerangSwitch;
    QPointer<ExportSegmentedControl> frameRateControl;
    QPointer<QLabel> durationLabel;
    QPointer<ExportSegmentedControl> frameCountControl;
    QPointer<QToolButton> videoIcon;
    QPointer<QToolButton> livePhotoIcon;
    QPointer<QToolButton> gifExportIcon;
    QPointer<QLabel> videoExportLabel;
    QPointer<QLabel> livePhotoLabel;
    QPointer<QLabel> gifExportLabel;
    QPointer<QLabel> videoPreviewView;
    QPointer<QPushButton> exportButton;
    QPointer<QToolButton> closeButton;

    void onRepetitionStepper();
    void onDirection();
    void onBoomerang();
    void onFrameRateControl();
    void onFrameCountControl();
    void onVideo();
    void onLivePhoto();
    void onGif();
    void onExportVideo();
    void onClose();

    // The opacity a format icon is shown with.
    static double iconAlpha(const QToolButton* icon);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildLayout();
    // Puts the state of `options_` into the controls.
    void refresh();

    ExportOptions options_;
    bool refreshing_ = false;
};
