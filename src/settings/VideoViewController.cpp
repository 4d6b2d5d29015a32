/*
 * Lays out a fixed-height help page inside a scroll area and keeps its contents centred as the
 * width changes. The constructor places the views at fixed vertical positions, lists them in
 * centred_, and then starts the videos it finds. resizeEvent and eventFilter both lead to
 * layoutPage, which changes only horizontal positions. The close button and Escape meet in
 * onClose, which stops whichever players exist before it dismisses the screen.
 */
#include "settings/VideoViewController.h"

#include "platform/resources/Resources.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/LoopingPlayerView.h"
#include "settings/InfoScreenParts.h"
#include "settings/onboarding/OnboardImageView.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>

using platform::ui::localizedString;

namespace {

// Vertical places on the page (points from its top); the widths are fixed.
constexpr int pictureTop = 70;
constexpr QSize pictureSize(560, 300);
constexpr QSize videoSize(560, 315);

} // namespace

VideoViewController::VideoViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VideoViewController"));
    InfoScreenParts::paintDark(this);

    scrollView = new QScrollArea(this);
    scrollView->setObjectName(QStringLiteral("scrollView"));
    scrollView->setFrameShape(QFrame::NoFrame);
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area must leave the page's size alone: layoutPage sets the width and the fixed
    // pageHeight, and a height above the viewport's is what makes the page scroll.
    scrollView->setWidgetResizable(false);
    scrollView->viewport()->setAutoFillBackground(false);
    scrollView->viewport()->installEventFilter(this);
    scrollView->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: rgba(255,255,255,0.25); border-radius: 4px;"
                       " min-height: 40px; margin: 2px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));

    page_ = new QWidget;
    page_->setObjectName(QStringLiteral("page"));
    auto* heading = InfoScreenParts::makeHeading(localizedString(QStringLiteral("GETTING STARTED")), 24, page_);
    heading->setGeometry(0, 20, pictureSize.width(), 40);

    imageView1 = new OnboardImageView(page_);
    imageView1->setObjectName(QStringLiteral("imageView1"));
    imageView1->setImage(platform::Resources::shared().image(QStringLiteral("onboarding0.jpg")));
    imageView1->setGeometry(QRect(QPoint(0, pictureTop), pictureSize));

    auto* shadowTitle = InfoScreenParts::makeHeading(localizedString(QStringLiteral("SHADOWS")), 18, page_);
    // Both video sections use the same offsets: the text starts 32 below the title's top and the
    // video 86 below it. Here that gives 400, 432 and 486; the video ends at 486 + 315 = 801, 49
    // above the next title at 850.
    shadowTitle->setGeometry(0, 400, videoSize.width(), 30);
    auto* shadowText = InfoScreenParts::makeBody(
        localizedString(QStringLiteral("Cut a person out of a photo and drag the shadow where the light falls.")),
        page_);
    shadowText->setGeometry(0, 432, videoSize.width(), 44);
    videoView1 = new QWidget(page_);
    videoView1->setObjectName(QStringLiteral("videoView1"));
    videoView1->setGeometry(QRect(QPoint(0, 486), videoSize));

    auto* maskTitle = InfoScreenParts::makeHeading(localizedString(QStringLiteral("MASKING")), 18, page_);
    maskTitle->setGeometry(0, 850, videoSize.width(), 30);
    auto* maskText = InfoScreenParts::makeBody(
        localizedString(QStringLiteral("Paint with your finger or the mouse to hide or bring back parts of a layer.")),
        page_);
    maskText->setGeometry(0, 882, videoSize.width(), 44);
    videoView2 = new QWidget(page_);
    videoView2->setObjectName(QStringLiteral("videoView2"));
    videoView2->setGeometry(QRect(QPoint(0, 936), videoSize));

    centred_ = {heading, imageView1, shadowTitle, shadowText, videoView1, maskTitle, maskText, videoView2};
    // The last video ends at 936 + 315 = 1251, so the page height of 1300 leaves 49 below it.
    // Content placed lower than 1300 would be cut off.
    page_->resize(videoSize.width(), pageHeight);
    scrollView->setWidget(page_);

    closeButton = InfoScreenParts::makeCloseButton(this);
    // The button is connected before the videos are looked up, because the constructor can return
    // early below.
    connect(closeButton, &QPushButton::clicked, this, [this] { onClose(); });

    // Without the first video there is no video at all; without the second
    // only the second view stays empty.
    const QString shadow = platform::Resources::shared().path(QString::fromLatin1(shadowDemoResource), "mp4");
    if (shadow.isEmpty())
        return;
    playerLayer1 = startVideo(shadow, videoView1);
    player1 = playerLayer1->player();
    const QString mask = platform::Resources::shared().path(QString::fromLatin1(maskDemoResource), "mp4");
    if (mask.isEmpty())
        return;
    playerLayer2 = startVideo(mask, videoView2);
    player2 = playerLayer2->player();
}

// Each view restarts only at the end of its own video, so one demo ending
// (or any other player of the program) never rewinds the other.
platform::ui::LoopingPlayerView* VideoViewController::startVideo(const QString& path, QWidget* videoView)
{
    // The view gets its size here once, with no layout to follow later changes. That is enough
    // because layoutPage moves videoView without resizing it, and a child moves with its parent.
    auto* view = new platform::ui::LoopingPlayerView(videoView);
    view->setGeometry(QRect(QPoint(0, 0), videoView->size()));
    view->setSource(QUrl::fromLocalFile(path));
    view->play();
    return view;
}

// A view's left edge is half the leftover width: on a page 700 wide a view of 560 starts at 70,
// and on one 690 wide at 65. On a page narrower than 560 the result is negative and the view is
// cut off at both sides.
void VideoViewController::layoutPage(int width)
{
    page_->resize(width, pageHeight);
    for (QWidget* view : centred_) {
        QRect frame = view->geometry();
        frame.moveLeft((width - frame.width()) / 2);
        view->setGeometry(frame);
    }
}

void VideoViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The scroll area has to be sized first, since the viewport width read below depends on it.
    scrollView->setGeometry(rect());
    closeButton->move(width() - closeButton->width() - 16, 16);
    closeButton->raise();
    layoutPage(scrollView->viewport()->width());
}

bool VideoViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport narrows when the vertical scroll bar appears.
    if (watched == scrollView->viewport() && event->type() == QEvent::Resize)
        layoutPage(scrollView->viewport()->width());
    return QWidget::eventFilter(watched, event);
}

void VideoViewController::onClose()
{
    for (QMediaPlayer* player : {player1, player2})
        if (player)
            player->stop();
    InfoScreenParts::dismissScreen(this, true);
}

void VideoViewController::onEscape() { onClose(); }

void VideoViewController::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is masked out, so it does not stop Escape from closing, while Escape with
    // Shift, Ctrl or Alt goes to the base class.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        onEscape();
        return;
    }
    QWidget::keyPressEvent(event);
}
