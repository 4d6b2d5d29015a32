// The video effects screen ("VIDEO FX"): one first frame (two for the
// "Transform" preset: first and last), an effect preset from the preset row
// or the presets grid, an optional camera movement, and "CREATE VIDEO",
// which hands the job to the shared video job model. While the job runs the
// frames are blurred under a dot cloud with a cancel button; a finished
// video loops in place of the frames, with "Import" to go back to them and
// "View Video" to open it in the generated-video viewer (to export or share).
//
// The screen keeps its own state (`CreateVideoViewLogic`) and otherwise
// reads only the shared job model, so a job started elsewhere or resumed at
// start-up shows here too. Other screens steer it through the model: a new
// `presetID` selects a preset (and centres it in the row), a new `tempImage`
// becomes the first frame with preset 0, and `showVideoPresets` opens the
// presets grid the next time the screen comes into view. Only changes are
// followed, never the model's values when the screen is made.
#pragma once

#include "ai/screens/CreateVideoViewLogic.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class DotGalaxy;
class ImportImageButton;
class ModelManager;
class QBoxLayout;
class CreateVideoViewFrameLook;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class VideoPresetButton;
class VideoPresetsView;

namespace platform::ui {
class LoopingPlayerView;
}

class CreateVideoView : public QWidget {
    Q_OBJECT
public:
    explicit CreateVideoView(QWidget* parent = nullptr);
    ~CreateVideoView() override;

    CreateVideoViewLogic& logic() { return logic_; }
    const CreateVideoViewLogic& logic() const { return logic_; }

    // Seconds after the result player comes into view until it plays.
    static constexpr double playbackDelay = 0.2;
    static constexpr double busyAnimationMaxHeight = 250;
    static constexpr double blurRadius = 3;

    // Operations -----------------------------------------------------------------
    // The screen came into view: the menu state, and a pending request for the grid.
    void prepareOnAppear();
    // A tap on a preset of the row.
    void selectPreset(const VideoPresetType& preset);
    // Fills the screen from the preset of the current `presetID`.
    void applyPreset();
    void createVideo();
    void appendCameraMovement(const QString& phrase);
    void clearPrompt();
    void copyPrompt();
    // Loads the finished video into the player and plays it in a loop.
    void startLoopingPlayback();
    // "Import" under the result: the frames come back as they were.
    void returnToFrames();
    // The grid button: the presets grid as a full-screen cover.
    void showPresets();
    // "View Video" under the result: the finished video in the
    // generated-video viewer, as a form sheet over this screen.
    void openViewer();

    // Outlets ----------------------------------------------------------------------
    QLabel* titleImage = nullptr;
    QScrollArea* scrollView = nullptr;
    QWidget* framesSection = nullptr;
    QList<ImportImageButton*> frameButtons;
    // The look of each frame button (blur while busy, dimming for veo3).
    CreateVideoViewFrameLook* frameLook(int index) const;
    QWidget* busyOverlay = nullptr;
    DotGalaxy* busyAnimation = nullptr;
    QPushButton* cancelButton = nullptr;
    QWidget* resultSection = nullptr;
    // Made when the first result shows.
    platform::ui::LoopingPlayerView* player = nullptr;
    QLabel* savedLabel = nullptr;
    QPushButton* importButton = nullptr;
    QPushButton* viewerButton = nullptr;
    QWidget* promptContainer = nullptr;
    QPlainTextEdit* promptField = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* createButton = nullptr;
    QPushButton* gridButton = nullptr;
    QScrollArea* presetScroll = nullptr;
    QList<VideoPresetButton*> presetButtons;
    // The camera-movement chips, even detailIDs first row, odd ones second.
    QList<QPushButton*> cameraChips[2];
    // The presets grid while it is shown.
    QPointer<VideoPresetsView> presetsView;

    // The preset button of `presetID` in the row (null when the row has none).
    VideoPresetButton* presetButton(qint64 presetID) const;
    // The state the sections show now.
    CreateVideoViewLogic::State state() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader(QVBoxLayout* outer);
    void buildFrames(QVBoxLayout* column);
    void buildResult(QVBoxLayout* column);
    void buildPrompt(QVBoxLayout* column);
    void buildCreate(QVBoxLayout* column);
    void buildPresetHeader(QVBoxLayout* column);
    void buildPresetRow(QVBoxLayout* column);
    void buildCameraMovements(QVBoxLayout* column);
    void rebuildPresetRow();
    void rebuildFrameButtons();

    // Follows the job model.
    void modelPresetIDChanged();
    void modelTempImageChanged();
    void jobStateChanged();
    void jobFailed();

    // Shows what the state says.
    void refresh();
    void refreshFrames();
    void refreshPromptText();
    void refreshPromptHeight();
    void refreshPresetSelection();
    void centrePresetRow(qint64 presetID);
    void layoutResultPlayer();
    void schedulePlayback();
    void pausePlayer();

    CreateVideoViewLogic logic_;
    QPointer<ModelManager> model_;
    QWidget* frameRow_ = nullptr;
    QHBoxLayout* frameRowLayout_ = nullptr;
    QList<CreateVideoViewFrameLook*> frameLooks_;
    QWidget* presetRowContent_ = nullptr;
    QHBoxLayout* presetRowLayout_ = nullptr;
    QList<qint64> presetButtonIDs_;
    qsizetype presetCatalogueSize_ = -1;
    // A preset to centre once the row has its real width (asked while hidden).
    std::optional<qint64> pendingCentre_;
    bool settingPrompt_ = false;
    bool visibleNow_ = false;
    CreateVideoViewLogic::State shownState_ = CreateVideoViewLogic::State::ready;
    // Counts result appearances, so a playback scheduled for an earlier one does nothing.
    unsigned playbackGeneration_ = 0;
};
