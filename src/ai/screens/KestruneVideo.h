// The image-to-video screen: a start image and an optional motion prompt
// become a 5 s video (pixverse, through the shared job model) or a 10 s
// video (runway, a job this screen runs itself). While the job runs the
// start image shows blurred under a dot cloud with a cancel button beside
// the create button; the finished video loops in place of the image and can
// be shared, or extended: its last frame becomes the next start image.
//
// It is a member of the prompt-screen family: the prompt view with its
// limit, font fit, copy, clear, history, inspiration and idea cloud, and the
// create button's busy look are the frame's. The screen adds the two
// lengths, the two image-model buttons, a second create button that hands
// the prompt to the owner, the prompt guide link, extend and share. The
// decisions live in `KestruneVideoLogic`.
//
// A start image comes from the picker (the import button or a click on the
// image), from a dropped picture file, or from the opener (`setImageIfIdle`,
// which keeps the present image while the screen's stored job status says a
// runway job is under way).
#pragma once

#include "ai/image/KestruneImageDelegate.h"
#include "ai/image/KestrunePromptScreen.h"
#include "ai/screens/KestruneVideoLogic.h"
#include "ai/video/RunwayVideoJob.h"
#include "platform/ui/Presenter.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class DotGalaxy;
class QGridLayout;

namespace platform::ui {
class LoopingPlayerView;
}

class KestruneVideo : public KestrunePromptScreen, public KestruneImageDelegate, public RunwayVideoJobDelegate {
    Q_OBJECT
public:
    explicit KestruneVideo(QWidget* parent = nullptr);
    ~KestruneVideo() override;

    // Set by the presenter before the screen shows; the close button also
    // shows whenever the screen is presented.
    bool showCloseButton = false;
    // The current start image: the placeholder picture until one is loaded.
    QImage image;
    bool imageLoaded = false;
    // The video shown last.
    std::optional<QUrl> videoURL;
    // The chosen length in seconds, 5 or 10.
    int duration = 5;
    // The runway job of the last 10 s create (it outlives the screen).
    std::shared_ptr<RunwayVideoJob> runwayJob;

    const KestruneVideoLogic& logic() const { return logic_; }

    // Outlets beyond the frame's ------------------------------------------------
    // Where the result plays; holds `player1` once the first video came.
    QWidget* videoView = nullptr;
    // The looping result player, made for the first video.
    platform::ui::LoopingPlayerView* player1 = nullptr;
    QPushButton* extendButton = nullptr;
    QPushButton* shareButton = nullptr;
    QPushButton* duration1Button = nullptr;
    QPushButton* duration2Button = nullptr;
    QPushButton* DALLE_button = nullptr;
    QPushButton* SDXL_button = nullptr;
    QPushButton* createButton2 = nullptr;
    QPushButton* promptGuideButton = nullptr;
    // The dot cloud over the image while busy.
    QPointer<DotGalaxy> uiHostController;

    // Entry points --------------------------------------------------------------
    // Hands the screen a start image unless the stored job status says a job
    // is under way ("PENDING", "RUNNING" or "Generating").
    void setImageIfIdle(const QImage& image);
    // On the main queue: fills the image into 768 × 1280 (portrait) or
    // 1280 × 768 (anything else), shows it in place of a video, enables
    // create and disables extend.
    void setImage(const QImage& image);
    // As `setImage`, but a video being shown stays and the create button is
    // left as it is.
    void setDroppedImage(const QImage& image);

    // Actions -------------------------------------------------------------------
    void onExtend();
    void onShare();
    void onDuration1() { setDuration(5); }
    void onDuration2() { setDuration(10); }
    void onDALLE() { setImageModel(0); }
    void onSDXL() { setImageModel(1); }
    void onCreate2();
    void onPromptGuide();
    void setDuration(int seconds);
    void setImageModel(int model);

    // Job flow ------------------------------------------------------------------
    void startVideoJob();
    // The busy state: the start image blurred under the dot cloud, the
    // player hidden, create disabled and the cancel button beside it.
    // `onJobModel` when the shared job model runs the job.
    void startRendering(bool onJobModel);
    void renderVideoUpdated();
    // The end of a player item: only the current item's end restarts it.
    void playerItemDidReachEnd1(const QUrl& item);

    // RunwayVideoJobDelegate (and the screen's own ends of the busy state).
    void cancelRenderingOnMain() override;
    void endRendering() override;
    void playVideo() override;
    void presentAlert(const QString& title, const QString& message) override;

    // Prompt-screen hooks.
    void startCreate() override;
    void startRequest() override;
    void finishGeneration() override;
    void cancelCreate() override;
    void importImage(const QImage& picture) override;
    void importPhoto(const QImage& picture) override;
    void loadIdeas() override;
    void didSelectItemAtIndexPath(CollectionView* view, IndexPath indexPath) override;
    void demoImagesUsePrompt(const QString& prompt) override;

    // KestruneImageDelegate: the owner acts once this screen is gone.
    void editImage(const QImage& picture, const QString& prompt) override;
    void openProject(const std::shared_ptr<PDLEntry>& entry) override;

    // The stored status of the screen's own (runway) job.
    static constexpr const char* generationStatusKey = RunwayVideoJob::generationStatusKey;
    // Setting holding the address of the provider's prompting guide.
    static constexpr const char* promptGuideSetting = "prompt_guide_url";

protected:
    void viewDidLoad() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildVideoViews();
    void onSendVideo();
    void checkJobModel();
    void jobModelLoadingChanged();
    // The body of `setImage` and, when `dropped`, of `setDroppedImage`.
    void placeStartImage(const QImage& newImage, bool dropped);
    void updateCloseButton();
    void showStartImage(bool blurredForBusy);
    void showVideo();
    void restoreStartImage();
    void hidePlayer();
    void pausePlayer();
    void updateDurationButtons();
    void updateModelButtons();
    void updateExtendButton();
    void placeCancelButton();
    void applyBusyLook();

    KestruneVideoLogic logic_;
    bool renderObserverAdded_ = false;
    int renderObserver_ = 0;
    bool shownBlurred_ = false;
};
