// The prompt-to-image screen: the user types a prompt, picks one of the image
// models, an aspect and optionally a style, and creates. While the request
// runs the output view shows a placeholder under a sphere of the prompt's
// words; the picture that comes back replaces it, goes to the photo library
// with its prompt and becomes a new project when the autosave settings say
// so, and a click on it opens the generated-image viewer. From a result the
// user goes on to a video or to the upscale screen. AI Magic turns a short
// idea in the prompt view into a fuller prompt.
//
// The requests themselves live in an `ImageGenerator` (ai/image/requests):
// each create or resume is one request with its own token, and a cancelled,
// replaced or closed request reaches this screen no more. A Leonardo or Luma
// job still running when the screen goes away stays stored and is resumed
// 0.75 s after the next screen loads.
//
// A member of the prompt-screen family (`KestrunePromptScreen`): the frame
// accepts the prompt, keeps the create button's look and calls
// `startRequest` 0.3 s after an accepted create.
#pragma once

#include "ai/image/KestruneImageDelegate.h"
#include "ai/image/KestrunePromptScreen.h"
#include "ai/image/KestruneUser.h"
#include "ai/image/requests/ImageRequestDelegate.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class ImageGenerator;
class KestruneControllerOutputView;
class PromptMagic;
class QPushButton;
class WordSphere;

class KestruneController : public KestrunePromptScreen,
                           public ImageRequestDelegate,
                           public KestruneImageDelegate {
    Q_OBJECT
public:
    static constexpr double resumeDelay = 0.75;
    static constexpr double magicWiggleDelay = 2.0;
    static constexpr double reviewDelay = 1.0;
    static const char* const startText;
    static const char* const placeholderImage;

    explicit KestruneController(QWidget* parent = nullptr);
    ~KestruneController() override;

    static QStringList busyTitles();

    // Outlets of this screen ------------------------------------------------
    KestruneControllerOutputView* outputView = nullptr;
    QPushButton* createVideoButton = nullptr;
    QPushButton* upscaleButton = nullptr;
    QPushButton* aiMagicButton = nullptr;
    QPushButton* styleDemosButton = nullptr;
    QPushButton* DALLE_button = nullptr;
    QPushButton* SDXL_button = nullptr;
    QPushButton* Leonardo_button = nullptr;
    QPushButton* fast_button = nullptr;
    QPushButton* anime_button = nullptr;
    QPushButton* flux_button = nullptr;

    // The DALLE endpoint setting ("openai_image_url"), read when a request
    // starts; the DALLE request checks it.
    QString urlString;
    // The project made from the last result; none when that result was not
    // made a project.
    std::optional<QUrl> fileURL;
    // An imported picture, fitted and padded to 1024 × 1024.
    QImage image;
    bool imageLoaded = false;
    // The busy view while a request runs.
    QPointer<WordSphere> uiHostController;

    // The limit in force for the chosen model.
    int promptLimit() const;
    // True while the generator holds a request that has not ended.
    bool isRequestRunning() const;
    // The picture of the last result (null before the first).
    QImage resultImage() const { return result_; }

    // Model actions and the choice they make.
    void onDALLE() { selectModel(IMAGE_MODELS::dalle); }
    void onSDXL() { selectModel(IMAGE_MODELS::sdxl); }
    void onLeonardo() { selectModel(IMAGE_MODELS::leonardo); }
    void onLeonardoFast() { selectModel(IMAGE_MODELS::leonardo_fast); }
    void onLeonardoAnime() { selectModel(IMAGE_MODELS::leonardo_anime); }
    void onFLUX() { selectModel(IMAGE_MODELS::flux); }
    void onLuma() { selectModel(IMAGE_MODELS::luma); }
    void selectModel(IMAGE_MODELS model);

    void onCreateVideo();
    void onUpscale();
    void onAIMagic();
    void onStyleDemos();
    void recreatePrompt();
    void handleOutputImageTapped();

    // Puts a handed prompt into the view and the history (force); nothing
    // for an empty prompt.
    void applyPrompt(const QString& prompt);
    // When another screen handed a prompt (`KestruneUser::updatePrompt`), the
    // flag is cleared and the last prompt goes into the view and to the top
    // of the history. Runs on every appearance; an owner that shows this
    // screen already on screen calls it itself.
    void takeHandedPrompt();
    // Resumes a stored Leonardo or Luma job; otherwise shows the last prompt.
    void resumeGeneration();
    void generateImage();
    void showBusy();

    // ImageRequestDelegate (and the frame's end of the busy state).
    void showResult(const QImage& picture) override;
    void finishGeneration() override;
    void presentError(const QString& message) override;
    void promptComposed(const QString& composed) override;

    // Prompt-screen hooks.
    void startRequest() override;
    void cancelCreate() override;
    void importImage(const QImage& picture) override;
    void demoImagesUsePrompt(const QString& prompt) override;

    // KestruneImageDelegate: the viewer's answers.
    void editImage(const QImage& picture, const QString& prompt) override;
    void openProject(const std::shared_ptr<PDLEntry>& entry) override;
    void createVideo(const QImage& picture) override;
    void upscaleImage(const QImage& picture) override;

protected:
    void viewDidLoad() override;
    void showEvent(QShowEvent* event) override;

private:
    void buildOwnViews();
    void showBusyView();
    void removeBusyView();
    void addCancelButtonNextToCreate();
    void requestReviewIfDue();
    void setMagicWorking(bool working);
    void presentUpscale(const QImage& picture);
    void scrollToTop();

    std::unique_ptr<ImageGenerator> generator_;
    std::unique_ptr<PromptMagic> magic_;
    QImage result_;
    // The model of the request running or last run, whatever button is
    // chosen meanwhile: its result's project is labelled with it.
    IMAGE_MODELS requestModel_ = IMAGE_MODELS::flux;
    // The busy placeholder is in the output view (no result since the busy state).
    bool showingPlaceholder_ = false;
    QList<QPushButton*> modelButtons_;
};
