// What the Replace, Portrait and Expand screens share: a prompt-screen
// member that imports a picture (Replace and Portrait square it to 1024
// points with transparent bands and let the user mark the part to change in
// the mask editor), sends it with the prompt to an image edit callable, and
// opens the result in the edit-result viewer with the prompt as typed.
//
// None of them offers aspect buttons, styles or idea chips. While a
// request runs, a tinted loader covers the screen with a cancel button at
// three quarters of its height; the create button shows a busy title. A
// reply that arrives after cancel, or for an older create, changes nothing.
#pragma once

#include "ai/edit/ImageEditRequest.h"
#include "ai/edit/KestruneImageEdit.h"
#include "ai/edit/KestruneImageEditDelegate.h"
#include "ai/image/KestruneImageDelegate.h"
#include "ai/image/KestrunePromptScreen.h"

#include <QColor>
#include <QRect>
#include <QImage>
#include <QString>

class QPushButton;

class ImageEditScreen : public KestrunePromptScreen,
                         public KestruneImageEditDelegate,
                         public KestruneImageDelegate {
    Q_OBJECT
public:
    // The screen's own texts and colours.
    struct Look {
        QString title;
        QString missingPrompt;
        QString infoTitle;
        QString infoMessage;
        // Loader spinner pair and overlay tint.
        QColor accent;
        QColor accentEnd;
        QColor overlay;
        QString errorMessage = QStringLiteral("Unable to process request.");
        ImageEditRequest::Service service = ImageEditRequest::replaceService();
        ImageEditMode editMode = ImageEditMode::replace;
        // The edit button opens the mask editor.
        bool editsMask = true;
        // The inspiration button opens the demo portraits.
        bool offersDemos = true;
        // The demo picker keeps its buttons.
        bool demoButtons = true;
        // A reply whose result is no dictionary ends with the error alert
        // (otherwise the busy state ends quietly).
        bool alertOnUnusableReply = false;
    };

    static constexpr double squareSide = 1024;
    // Where the inset toggle puts the shown picture inside its area.
    static constexpr QRect insetFrame{59, 59, 150, 150};
    static constexpr int promptLimit = 995;
    static const char* const limitText;

    ImageEditScreen(KestrunePromptFrame::Settings settings, Look look, QWidget* parent = nullptr);
    ~ImageEditScreen() override;

    // The imported picture fitted and padded to the square; the mask editor
    // always starts from it.
    QImage originalImage;
    // The mask the mask editor returned (or the segmentation's); cleared on import.
    QImage maskImage;
    // What create sends: the imported square, or the mask editor's snapshot;
    // null until a picture is imported.
    QImage image;
    bool imageLoaded = false;

    QPushButton* editButton = nullptr;
    QPushButton* infoButton = nullptr;

    // `picture` fitted into 1024 × 1024 points, centred on a transparent
    // square of that side when it is narrower or shorter.
    static QImage squared(const QImage& picture);
    // `picture` redrawn at its size in points, one pixel a point.
    static QImage atOnePixelAPoint(const QImage& picture);
    // Import: the squared picture becomes the original and the picture to
    // send; the mask is dropped.
    virtual void setImportedImage(const QImage& picture);
    // The picture the image view shows now.
    QImage shownImage() const { return shown_; }
    // What create sends: `image` itself here.
    virtual QImage pictureToSend() const { return image; }
    bool isRequestRunning() const { return request_.isRunning(); }
    const Look& look() const { return look_; }

    // Actions.
    void onEditImage();
    void onInfo();
    void onInspiration() override;

    // Prompt-screen hooks.
    void startCreate() override;
    void startRequest() override;
    void finishGeneration() override;
    void cancelCreate() override;
    void importImage(const QImage& picture) override;

    // A chosen demo's prompt goes into the view as it is (no limit cut).
    void demoImagesUsePrompt(const QString& prompt) override;
    void demoImagesEdit(const QImage& image, const QString& prompt) override;
    void demoImagesOpenEntry(const std::shared_ptr<PDLEntry>& entry) override;

    // The mask editor's answers.
    void imageEditDidFinish(const QImage& snapshot, const QImage& mask) override;
    void imageEditDidCancel() override;

    // The result viewer's answers: the owner acts once this screen is gone.
    void editImage(const QImage& picture, const QString& prompt) override;
    void openProject(const std::shared_ptr<PDLEntry>& entry) override;
    void upscaleImage(const QImage& picture) override;

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void showImage(const QImage& picture);
    // Keeps `picture` as the shown one and puts `display` into the image view.
    void showComposed(const QImage& picture, const QImage& display);
    // The inset toggle of Replace and Portrait: a checkable "INSET" button
    // under the import button, and what it shows. With the inset on, the
    // picture shrinks into a 150-point square 59 points in from the picture
    // area's top left corner; off, it fills the area. Only the view changes.
    QPushButton* addInsetButton();
    void setPictureInset(bool inset);

private:
    void showResult(const ImageEditRequest::Result& result);
    void presentErrorAlert();
    void presentLoadImageAlert();
    void scrollToTop();

    Look look_;
    ImageEditRequest request_;
    QImage shown_;
    QImage display_;
    bool pictureInset_ = false;
};
