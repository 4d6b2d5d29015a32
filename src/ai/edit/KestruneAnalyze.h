// Turns a picture into a prompt: the imported picture goes to the describing
// service, and its description lands in the prompt view, where the user may
// edit it before handing it to the owner to create a picture from it. Two
// model buttons choose the image model for that creation.
//
// A member of the prompt-screen family without styles, idea chips, prompt
// count or clear; the camera button stays disabled (this program takes no
// pictures). While the service works, the image view is blurred under a
// loader with the cancel button in its middle.
#pragma once

#include "ai/edit/AnalyzeRequest.h"
#include "ai/image/KestrunePromptScreen.h"
#include "ai/image/KestruneUser.h"

#include <QImage>
#include <QString>

class QPushButton;

class KestruneAnalyze : public KestrunePromptScreen {
    Q_OBJECT
public:
    static const char* const startText;
    static const char* const errorMessage;
    static constexpr int promptLimit = 1995;

    explicit KestruneAnalyze(QWidget* parent = nullptr);
    ~KestruneAnalyze() override;

    static QStringList busyTitles();

    // What create sends once `imageLoaded` is set.
    QImage image;
    bool imageLoaded = false;
    RENDER_ASPECT_RATIO renderAspect = RENDER_ASPECT_RATIO::landscape;

    QPushButton* cameraButton = nullptr;
    QPushButton* aspectButton = nullptr;
    QPushButton* createButton2 = nullptr;
    QPushButton* DALLE_button = nullptr;
    QPushButton* SDXL_button = nullptr;

    // A picked picture filled into 1344 × 768, 768 × 1344 or 1024 × 1024 by
    // its orientation; a dropped one fitted into 1024 × 1024.
    static QImage pickedSize(const QImage& picture);
    static QImage droppedSize(const QImage& picture);
    void setImportedImage(const QImage& picture);
    void setDroppedImage(const QImage& picture);
    QImage shownImage() const { return shown_; }
    bool isRequestRunning() const { return request_.isRunning(); }

    // Actions.
    void setRenderAspect(RENDER_ASPECT_RATIO aspect);
    void selectImageModel(IMAGE_MODELS model);
    void handOverPrompt();
    void showDescription(const QString& text);

    // Prompt-screen hooks.
    void startCreate() override;
    void startRequest() override;
    void finishGeneration() override;
    void cancelCreate() override;
    void importImage(const QImage& picture) override;
    void importPhoto(const QImage& picture) override;
    void demoImagesUsePrompt(const QString& prompt) override;
    void demoImagesEdit(const QImage& image, const QString& prompt) override;
    void demoImagesOpenEntry(const std::shared_ptr<PDLEntry>& entry) override;

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showImage(const QImage& picture);
    void showResult(const AnalyzeRequest::Result& result);
    void presentErrorAlert();

    AnalyzeRequest request_;
    QImage shown_;
};
