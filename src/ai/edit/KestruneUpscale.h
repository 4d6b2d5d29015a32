// The upscale screen: a picture handed over by the opener or imported by the
// user is sent with a creativity (slider) and a fixed resemblance to the
// upscaler, and the doubled result, already in the photo library, opens in
// the before/after viewer beside the picture it came from.
//
// It is a member of the prompt-screen family that takes no prompt: the
// prompt view, copy, clear, history, inspiration, styles, ideas and aspect
// controls are hidden and do nothing. While a request runs, the image view
// is blurred under a loader with the cancel button in its middle; the create
// button shows its spinner and one of the screen's own busy titles.
#pragma once

#include "ai/edit/UpscaleRequest.h"
#include "ai/image/KestruneImageDelegate.h"
#include "ai/image/KestrunePromptScreen.h"

#include <QImage>
#include <QString>

class QLabel;
class QSlider;

class KestruneUpscale : public KestrunePromptScreen, public KestruneImageDelegate {
    Q_OBJECT
public:
    static const char* const errorMessage;
    // The slider runs over 0 … 1 in hundredths.
    static constexpr int sliderSteps = 100;

    explicit KestruneUpscale(QWidget* parent = nullptr);
    ~KestruneUpscale() override;

    // Sent as "creativity": 0.3 until the slider moves, then within 0.2 … 0.9.
    float creativity = UpscaleRequest::defaultCreativity;
    // Sent as "resemblance"; never changed by the user.
    float resemblance = UpscaleRequest::defaultResemblance;
    // The picture to upscale; a placeholder until `imageLoaded`.
    QImage image;
    // A real picture is present: set by the opener (before the screen is
    // shown) or by an import.
    bool imageLoaded = false;

    QSlider* slider = nullptr;
    QLabel* sliderLabel = nullptr;

    // The busy titles of the create button.
    static QStringList busyTitles();

    // The slider moved: `creativity` follows it within the service's range.
    void onSlider();
    // Fits the picture into 1024 × 1024 and makes it the source; creativity,
    // resemblance and the slider go back to their defaults (the label stays).
    void setImportedImage(const QImage& picture);
    // The image the image view shows now.
    QImage shownImage() const { return shown_; }
    // True while the upscaler's request runs.
    bool isRequestRunning() const { return request_.isRunning(); }

    // Prompt-screen hooks.
    void startCreate() override;
    void startRequest() override;
    void finishGeneration() override;
    void cancelCreate() override;
    void busyTitleShown() override;
    void createTitleRestored() override;
    void importImage(const QImage& picture) override;
    void onInspiration() override {}
    void demoImagesUsePrompt(const QString& prompt) override;

    // KestruneImageDelegate: what a viewer hands back goes on to the owner
    // once this screen is dismissed; upscaling again here does nothing.
    void editImage(const QImage& picture, const QString& prompt) override;
    void openProject(const std::shared_ptr<PDLEntry>& entry) override;
    void createVideo(const QImage& picture) override;

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showImage(const QImage& picture);
    void showResult(const UpscaleRequest::Result& result);
    void presentErrorAlert();

    UpscaleRequest request_;
    QImage shown_;
};
