// The sound-effects screen: the user brings in one video (drop, the video
// picker, or a picker delegate call), may describe the wanted sound, and
// creates; the video comes back with a generated soundtrack, is added to the
// photo library and plays in a loop in place of the video's first frame.
// Share hands the current video (the imported one before any result) to the
// share sheet.
//
// A member of the prompt-screen family: the frame keeps the prompt limit
// (1995 characters), the font fit and the busy state. The aspect, style,
// idea, history and inspiration controls are hidden: this screen has none.
// While a request runs, the shown picture (or player) is blurred under a
// loader with the cancel button in its middle. The request is its own
// object (`KestruneAudioRequest`), so closing the screen does not stop it:
// its result still reaches the library.
#pragma once

#include "ai/image/KestruneImageDelegate.h"
#include "ai/image/KestrunePromptScreen.h"
#include "ai/screens/KestruneAudioFlow.h"
#include "ai/screens/KestruneAudioRequest.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QLabel;
class QSlider;

namespace platform::ui {
class LoopingPlayerView;
}

class KestruneAudio : public KestrunePromptScreen, public KestruneImageDelegate {
    Q_OBJECT
public:
    static const char* const errorMessage;
    // The slider runs over 0 … 1 in hundredths.
    static constexpr int sliderSteps = 100;

    explicit KestruneAudio(QWidget* parent = nullptr);
    ~KestruneAudio() override;

    KestruneAudioFlow& flow() { return flow_; }
    const KestruneAudioFlow& flow() const { return flow_; }

    // Shown by the slider's label only; never sent.
    float creativity = KestruneAudioFlow::defaultCreativity;

    // Outlets of this screen.
    QLabel* importedVideoURL = nullptr;
    QWidget* videoView = nullptr;
    QSlider* slider = nullptr;
    QLabel* sliderLabel = nullptr;
    QPushButton* shareButton = nullptr;
    // The looping result player, made with the first result.
    QPointer<platform::ui::LoopingPlayerView> player1;

    // The picture the image view shows now.
    QImage shownImage() const { return shown_; }
    // The request running or last run (null before the first create).
    const std::shared_ptr<KestruneAudioRequest>& currentRequest() const { return request_; }

    // Actions.
    void onImport();
    void onShare();
    void onSlider();

    // A video from the video picker or a drop: copied into the temporary
    // folder (the copy becomes the video sent), then shown. Main thread.
    void importVideoCopy(const QUrl& url);
    // Copies each movie file of a drop off the main thread; the last to
    // finish becomes the video. Answers whether the drop holds a movie.
    bool loadDroppedVideos(const QList<QUrl>& urls);
    // KestrunePickerDelegate: a picked video file is used where it lies. Any thread.
    void importVideo(const QUrl& url) override;

    // Prompt-screen hooks.
    void startCreate() override;
    void startRequest() override;
    void finishGeneration() override;
    void cancelCreate() override;
    void busyTitleShown() override;
    void createTitleRestored() override;
    void onInspiration() override {}
    void demoImagesUsePrompt(const QString& prompt) override;

    // KestruneImageDelegate: passed on to the owner once this screen is dismissed.
    void editImage(const QImage& picture, const QString& prompt) override;
    void openProject(const std::shared_ptr<PDLEntry>& entry) override;
    void createVideo(const QImage& picture) override;

protected:
    void viewDidLoad() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The video picker, with the library's videos and movie files as its
    // two tabs; a second press while it is up opens no second one.
    void presentVideoPicker();
    // Re-encodes a picked movie into the temporary folder off the main
    // thread, then imports the copy.
    void importPickedVideo(const QString& file);
    void showImage(const QImage& picture);
    // The label shows `url`'s file name, the image view the first frame of the video sent.
    void showImportedVideo(const QUrl& url);
    void requestEnded(const KestruneAudioRequest::Result& result);
    void resultSaved(const QUrl& fileURL);
    void playVideo();
    void presentErrorAlert();
    // Where the busy state shows: the image view, or the player once a
    // result replaced it.
    QWidget* busyHost() const;

    KestruneAudioFlow flow_;
    std::shared_ptr<KestruneAudioRequest> request_;
    QImage shown_;
    bool appeared_ = false;
    QPointer<QWidget> videoPicker_;
};
