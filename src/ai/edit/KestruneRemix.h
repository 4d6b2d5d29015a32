// The remix screen: the user imports a picture (picker, a click on the
// picture or a drop), picks a remix style from the styles bar or the style
// picker, may add details to the prompt and an aspect ratio, and taps
// REMIX. The picture, the prompt with the style's instruction and the ratio
// go to the remix service (`RemixRequest`); the result is saved as the
// autosave settings say and opens in the generated-image viewer.
//
// A member of the prompt-screen family with its own styles bar (wide chips of
// the remix styles, the one the style picker chose highlighted each time the
// screen comes into view), its own import (the aspect follows the picture's
// orientation and the picture is redrawn to that aspect's fixed size), a
// loader over the picture while busy, and no idea cloud, window-size button
// or prompt history entries. Of the two model buttons only SDXL acts.
#pragma once

#include "ai/edit/RemixRequest.h"
#include "ai/image/KestruneImageDelegate.h"
#include "ai/image/KestrunePromptScreen.h"
#include "ai/image/KestruneUser.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <optional>

class RemixStyleType;

class KestruneRemix : public KestrunePromptScreen, public KestruneImageDelegate {
    Q_OBJECT
public:
    static const char* const errorMessage;
    // Style 3 fills the prompt view with this text instead of its name: a
    // line to edit and a comment that is blanked before sending.
    static const char* const hairColourPrompt;
    static constexpr int hairColourStyleID = 3;
    static constexpr int remixPromptLimit = 1995;

    // The busy titles of the create button.
    static QStringList busyTitles();

    explicit KestruneRemix(QWidget* parent = nullptr);
    ~KestruneRemix() override;

    // The picture to remix: a placeholder (never sent) until `imageLoaded`.
    QImage image;
    bool imageLoaded = false;
    // The project made from the last result; none when none was made.
    std::optional<QUrl> fileURL;

    QPushButton* DALLE_button = nullptr;
    QPushButton* SDXL_button = nullptr;
    // Opens the style picker.
    QPushButton* stylesButton = nullptr;

    // The style's prompt view text for `id`: the hair-colour text for style
    // 3, else the name of the first style with that id and " style" (only
    // " style" when none has it).
    static QString stylePrompt(int id, const QList<RemixStyleType>& styles);
    // The instruction text of the first style with that id; empty when none has it.
    static QString styleInstruction(int id, const QList<RemixStyleType>& styles);

    // Styles bar: one chip per remix style, tagged with its id.
    void setupStylesBar();
    void highlightStyleIcon(int id);
    // Puts the style's prompt into the view and keeps its instruction as the
    // style keys; `frame().styleID` is not changed.
    void selectStyle(int id);
    void onStyleType(QPushButton* chip);
    void selectModel(IMAGE_MODELS model);
    void onSDXL();
    void onDALLE() {}
    // Presents the style picker over this screen (form sheet, popup size, not
    // animated). A style picked there is taken as when the screen comes
    // into view: highlighted, put into the prompt and scrolled to.
    void showStylesView();

    // The aspect follows the picture's orientation; the picture is redrawn
    // to that aspect's size (see RemixRequest::importedPicture).
    void setImportedImage(const QImage& picture);
    // The image the image view shows now.
    QImage shownImage() const { return shown_; }
    bool isRequestRunning() const { return request_.isRunning(); }

    // Prompt-screen hooks.
    void startCreate() override;
    void startRequest() override;
    void finishGeneration() override;
    void cancelCreate() override;
    void busyTitleShown() override;
    void createTitleRestored() override;
    void importImage(const QImage& picture) override;
    void demoImagesUsePrompt(const QString& prompt) override;

    // KestruneImageDelegate.
    void editImage(const QImage& picture, const QString& prompt) override;
    void openProject(const std::shared_ptr<PDLEntry>& entry) override;
    void createVideo(const QImage& picture) override;
    void upscaleImage(const QImage& picture) override;

protected:
    void viewDidLoad() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutRemix();
    // The style the picker published, as the screen takes it on appearing.
    void takePickedStyle();
    void showImage(const QImage& picture);
    void putPromptText(const QString& text);
    void showResult(const RemixRequest::Result& result);
    void presentResult(const QImage& picture);
    void presentErrorAlert();

    RemixRequest request_;
    QImage shown_;
};
