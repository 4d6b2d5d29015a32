// The generated-image viewer that the prompt-to-image and Remix screens
// present: it holds the picture, its prompt and the project made from it,
// hosts `OrvineImageView`, and carries out what needs more than the view:
// saving to a file, opening the project (reported to the presenting screen
// as a library row) and handing the picture on to video making.
#pragma once

#include "ai/image/ResultSaving.h"

#include <QImage>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class KestruneImageDelegate;
class OrvineImageView;

class OrvineImageHost : public QWidget {
    Q_OBJECT
public:
    explicit OrvineImageHost(QWidget* parent = nullptr);

    // Set by the presenting screen before the host is shown.
    QImage image;
    QString prompt;
    // The project package made from the picture; none when no project was made.
    std::optional<QUrl> fileURL;
    KestruneImageDelegate* delegate = nullptr;

    // The file-name stem of the latest save.
    QString prompt_path;
    // The save flow; its `hud2` is the HUD of the latest save.
    ResultFileSaving saving;

    // Builds the view from the fields once (the first showing does it).
    void loadViewIfNeeded();
    // Null before the view is built.
    OrvineImageView* view() const { return view_; }

    // Opens the project of `KestruneUser::tempFileURL`, closes the viewer and
    // reports the project's library row; nothing when it cannot be read.
    void editProject();
    // Closes the viewer and hands `KestruneUser::tempImage` on for a video.
    void createVideo();
    // Offers `picture` as a PNG file named from the prompt.
    void saveImageToMac(const QImage& picture);
    void updatePromptPath();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void viewDidLoad();

    OrvineImageView* view_ = nullptr;
};
