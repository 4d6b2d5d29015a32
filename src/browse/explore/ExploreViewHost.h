// The host of the explore screen: it builds the screen over its whole area
// when its view loads and carries out the screen's requests. It opens the
// generative tool screens and the picture picker over itself as 1500 × 1200
// form sheets (without animation) and is their owner: a prompt to generate
// from, an image for the editor or a video to create go on to its own
// delegate; an image for the editor also closes the tool screen first.
//
// Nothing in the program presents the host yet; whoever does sets
// `delegate` and presents it. Main thread only (picked pictures may arrive
// on any thread and are moved to the main queue).
#pragma once

#include "ai/image/KestruneDelegate.h"
#include "media/KestrunePicker.h"

#include <QImage>
#include <QWidget>

class ExploreView;
class KestruneRemix;

class ExploreViewHost : public QWidget, public KestruneDelegate, public KestrunePickerDelegate {
    Q_OBJECT
public:
    // The delay of the remix style's preselection after the sheet is up (seconds).
    static constexpr double remixPreselectionDelay = 0.2;

    explicit ExploreViewHost(QWidget* parent = nullptr);
    ~ExploreViewHost() override;

    // The owner of generate, use-image and create-video requests; not owned.
    KestruneDelegate* delegate = nullptr;

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

    // The view loads the first time the host is shown: the explore screen is made.
    bool isViewLoaded() const { return exploreView_ != nullptr; }
    void loadViewIfNeeded();
    ExploreView* exploreView() const { return exploreView_; }

    // The screen's callbacks.
    void onRecreate();
    void onCreateImage();
    void onCreateVideo();
    void onRemix();
    void onAudio();
    void onAnalyze();
    void onUpscale();
    void onExpand();
    void onEdit();
    void onClose();

    // KestruneDelegate, for the tool screens the host opens.
    void createImage(const QString& prompt) override;
    // On the main queue the image goes to the delegate; before that, at
    // once, the menu goes back to the editor and the tool screen closes.
    void useImage(const QImage& image, const QString& prompt) override;
    void openProject(const std::shared_ptr<PDLEntry>& entry) override;
    void createVideo(const QImage& image) override;
    // Always the popup size; nothing changes.
    QSize toggleWindowSize() override;

    // KestrunePickerDelegate: a picked picture (any thread). On the main
    // queue: the menu back to the editor and the picture to the delegate
    // with no prompt; then the picker closes.
    void importPhoto(const QImage& image) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Closes what the host presents, or the host itself when it presents nothing.
    void dismissRequest();
    void preselectRemixStyle(KestruneRemix* remix);

    ExploreView* exploreView_ = nullptr;
};
