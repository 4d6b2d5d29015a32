// The viewer of one finished generated video: it plays `videoURL` in a loop,
// says "Video Saved to Library" for four seconds each time it appears, and
// offers to export the file (a HUD "Saving..." that turns into "Video Saved"
// with a check mark and goes 1.5 s later, or goes at once on a cancel), to
// share it, and to close. The again, edit, expand and copy buttons do
// nothing and are hidden. The viewer itself saves nothing to the photo library. The owner
// sets `videoURL` (and, if it likes, `delegate`) before presenting it.
#pragma once

#include <QColor>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class KestruneImageDelegate;
class PDLProgressHUD;
class QLabel;
class QPushButton;
class QTextEdit;

namespace platform::ui {
class LoopingPlayerView;
}

class KestruneVideoView : public QWidget {
    Q_OBJECT
public:
    explicit KestruneVideoView(QWidget* parent = nullptr);

    std::optional<QUrl> videoURL;
    QString fontName = QStringLiteral("Avenir-Light");
    QColor fontColor = QColor(170, 170, 170);
    double fontSize = 16;
    double textInset = 6;
    // The owner; the viewer calls none of its operations. Not owned.
    KestruneImageDelegate* delegate = nullptr;
    // The HUD of the latest export.
    QPointer<PDLProgressHUD> hud2;

    QLabel* statusLabel = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* shareButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* againButton = nullptr;
    QPushButton* expandButton = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* closeButton = nullptr;
    QWidget* videoView = nullptr;
    QTextEdit* textView = nullptr;
    // The looping player, made on the first appearance with a video.
    platform::ui::LoopingPlayerView* player1 = nullptr;

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

    // Seconds the status line stays and the saved status stays.
    static constexpr double statusSeconds = 4.0;
    static constexpr double savedStatusSeconds = 1.5;

    void onSave();
    void onShare();
    void onClose();
    // Kept for the layout; they do nothing.
    void onAgain() {}
    void onEdit() {}
    void onExpand() {}
    void onCopy() {}

protected:
    void showEvent(QShowEvent* event) override;

private:
    void viewDidAppear();
    void playVideo();
    void exportVideo(const QUrl& url);
    void showSavingHUD();
    void showSavedStatus();
    void hideHUD();
};
