// The project detail pager: one project of the browser's list at a time,
// full screen, its photo (zoomable) or its generated video (with play/pause
// and a position slider) over a blurred, darkened copy of the photo, its
// prompt below (a click toggles 20 lines / 1 line, right-click copies), arrow
// buttons to the previous and next project of the list, share and close
// buttons, and Edit (image projects: the project goes to the editor) with
// Recreate, Upscale and Create Video beside it, or Get Last Frame (video
// projects: the video's last frame goes to the photo library).
//
// The pager reads each project from its package on a global queue; only the
// latest load is shown. It pages through the browser's own store and keeps
// the store's selection on the row it shows. It writes nothing to the library.
#pragma once

#include "storage/DocumentStore.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QMediaPlayer;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QToolButton;
class ZoomableModifier;

namespace platform::ui {
class VideoSurface;
}

// The axis of a drag; the pagers hold it, no gesture changes it.
enum class DragDirection { horizontal, vertical, none };

class ProjectDetailView2 : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;
    // Sets the presenting browser's flag; false closes the pager.
    using PresentedBinding = std::function<void(bool)>;

    ProjectDetailView2(Action onRecreate, Action onEditProject, Action onCreateVideo, Action onUpscale,
                       PresentedBinding isPresented, DocumentStore& documentStore, QWidget* parent = nullptr);
    ~ProjectDetailView2() override;

    // The host's actions, called by Edit, Recreate, Create Video and Upscale.
    Action onRecreate, onEditProject, onCreateVideo, onUpscale;
    PresentedBinding isPresented;
    DocumentStore& documentStore;

    // The shown project's video file; none for an image project.
    std::optional<QUrl> videoURL;
    QImage image;
    double dragX = 0, dragY = 0;
    DragDirection dragDirection = DragDirection::none;
    double opacityAmount = 1.0;
    QString prompt;
    double fontSize;
    double fontSize2;
    bool expandPrompt = true;
    DocumentRow prevDocument;
    DocumentRow nextDocument;
    bool isLoading = false;
    QString alertMessage;
    bool showAlert = false;

    bool isVideoProject() const { return videoURL.has_value(); }
    // The shown package could not be read or holds no photo: the page stays
    // on the dark backdrop with a note, and Edit is disabled (the editor
    // would open nothing).
    bool isDamaged() const { return damaged_; }
    QLabel* damagedNote() const { return damagedNote_; }
    // The package whose contents are on screen (empty before the first load).
    const QString& shownFileURL() const { return shownFileURL_; }

    // Reads the package and shows it when it is still the latest load.
    void loadProject(const QString& fileURL);
    // The arrows: select the neighbour row and load it; nothing without one.
    void showPrevious();
    void showNext();
    // Hands the shown project to the editor through the host, then closes.
    void edit();
    // Pauses the video and saves its last frame to the photo library.
    void getLastFrame();
    void saveLastFrame();
    // Recreate, Upscale and Create Video: the shown picture becomes the
    // shared temporary image and its prompt the last prompt, then the host's
    // action runs (Recreate then closes the pager, as Edit does; the other
    // two open their screens over it). Nothing happens while no picture is
    // shown (a video project, or a project still loading).
    void recreate();
    void upscale();
    void createVideo();
    void share();
    void close();
    void togglePrompt();
    void copyPrompt();

    // Null until the first video project is shown.
    QMediaPlayer* player() const { return player_; }
    // Play requests made so far (each starts the video 0.2 s after a load).
    int playRequests() const { return playRequests_; }
    QToolButton* leftArrow() const { return left_; }
    QToolButton* rightArrow() const { return right_; }
    QToolButton* shareButton() const { return share_; }
    QToolButton* closeButton() const { return close_; }
    QLabel* promptBox() const { return promptBox_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* lastFrameButton() const { return lastFrame_; }
    QPushButton* recreateButton() const { return recreate_; }
    QPushButton* upscaleButton() const { return upscale_; }
    QPushButton* createVideoButton() const { return createVideo_; }
    QScrollArea* editRow() const { return editRow_; }
    QWidget* videoPanel() const { return videoPanel_; }
    // Where the video is drawn (an ordinary widget, so overlays stay on top);
    // null until the first video project is shown.
    platform::ui::VideoSurface* videoSurface() const { return videoSurface_; }
    ZoomableModifier* imageZoom() const { return zoom_; }
    QToolButton* playButton() const { return play_; }
    QSlider* positionSlider() const { return slider_; }
    // Lines the prompt box shows at most.
    int promptLineLimit() const { return expandPrompt ? 20 : 1; }

    static constexpr double playDelay = 0.2;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ImageView;
    void build();
    void applyLoad(const QString& fileURL, const QImage& photo, const std::optional<QString>& loadedPrompt,
                   const QString& videoFilename, bool readable);
    void updateNeighbours();
    void updateMedia();
    void updatePrompt();
    void ensurePlayer();
    void startVideo();
    void pauseVideo();
    void presentAlert();
    bool handOnShownProject();

    QString shownFileURL_;
    QImage backdrop_;
    int loadGeneration_ = 0;
    int playGeneration_ = 0;
    int playRequests_ = 0;
    bool loadedOnce_ = false;
    bool damaged_ = false;
    bool tablet_;

    QMediaPlayer* player_ = nullptr;
    ImageView* imageView_ = nullptr;
    ZoomableModifier* zoom_ = nullptr;
    QWidget* videoPanel_ = nullptr;
    platform::ui::VideoSurface* videoSurface_ = nullptr;
    QToolButton* play_ = nullptr;
    QSlider* slider_ = nullptr;
    QToolButton* left_ = nullptr;
    QToolButton* right_ = nullptr;
    QLabel* promptBox_ = nullptr;
    QLabel* damagedNote_ = nullptr;
    QPushButton* lastFrame_ = nullptr;
    QScrollArea* editRow_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* recreate_ = nullptr;
    QPushButton* upscale_ = nullptr;
    QPushButton* createVideo_ = nullptr;
    QToolButton* share_ = nullptr;
    QToolButton* close_ = nullptr;
};
