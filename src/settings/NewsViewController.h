// The what's-new sheet: the latest news text of the cloud database under the
// title "WHAT'S NEW", with the looping introduction video above it. A click
// on the text opens the news link (web links only); "TRY NOW" and the close
// button both just close the sheet. The text follows every news update that
// arrives while the sheet is open.
#pragma once

#include <QRect>
#include <QWidget>

class QLabel;
class QMediaPlayer;
class QPlainTextEdit;
class QPushButton;

namespace platform::ui {
class LoopingPlayerView;
}

class NewsViewController : public QWidget {
    Q_OBJECT
public:
    explicit NewsViewController(QWidget* parent = nullptr);
    ~NewsViewController() override;

    static constexpr const char* videoResource = "vistaloom_splash2_1";
    // The video view's height; on the tablet idiom it is made as wide.
    static int videoHeight(bool tablet) { return tablet ? 420 : 260; }
    static constexpr double videoCornerRadius = 26;

    QLabel* newsLabel = nullptr;  // present, not used
    QLabel* newsTitle = nullptr;
    QLabel* newsImage = nullptr;  // the still, hidden once the video shows
    QPlainTextEdit* textView = nullptr;
    QMediaPlayer* player1 = nullptr;
    platform::ui::LoopingPlayerView* playerLayer1 = nullptr;
    QWidget* videoView = nullptr;
    QPushButton* continueButton = nullptr;
    QPushButton* closeButton = nullptr;

    void onClose();
    void onContinue();
    // "NEWS_UPDATED": shows the current news text (on the main queue).
    void newsUpdate();
    // The click on the text: opens the current news link when it is a web link.
    void tapNews();

    bool prefersStatusBarHidden() const { return true; }
    bool prefersHomeIndicatorAutoHidden() const { return true; }

    // The square video frame of the tablet idiom: `frame`'s origin and
    // height, the height as width, centred horizontally on `centreX`.
    static QRect squareVideoFrame(const QRect& frame, int centreX);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initVideos();
    void makeVideoSquare();

    bool tablet_;
    QWidget* videoRow_ = nullptr;
};
