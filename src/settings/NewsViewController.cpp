/*
 * Shows the news text held by CloudManager below a looping video. The constructor copies the
 * current text once, and each news notification makes newsUpdate copy it again on the main queue;
 * a click reads the link from the same manager at that moment. The video waits for the first show
 * event, which swaps the still for the video view and builds the player; later show events only
 * start it again. Both buttons end in onClose, which stops the player before the sheet goes away.
 */
#include "settings/NewsViewController.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/log/LogCategories.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LinkOpener.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/LoopingPlayerView.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"
#include "settings/CloudManager.h"
#include "widgets/controls/ViewStyling.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString newsUpdatedName = QStringLiteral("NEWS_UPDATED");

// The rounded outline a view with `radius` corners clips its contents to.
QRegion roundedRegion(const QSize& size, double radius)
{
    // QRegion takes integer polygons, so the curved outline is flattened to one. The result is a
    // hard-edged shape: a pixel is either inside or outside, with no soft corner.
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace

// The idiom is read once here; it fixes both the video height and whether the video is made square
// later.
NewsViewController::NewsViewController(QWidget* parent)
    : QWidget(parent), tablet_(platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad)
{
    setObjectName(QStringLiteral("NewsViewController"));
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::white);
    setPalette(dark);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 32);
    column->setSpacing(16);

    auto* top = new QHBoxLayout;
    top->addStretch(1);
    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setAccessibleName(QStringLiteral("Close"));
    closeButton->setToolTip(QStringLiteral("Close"));
    closeButton->setIcon(platform::ui::systemSymbol(QStringLiteral("xmark"), QColor(255, 255, 255, 153)));
    closeButton->setIconSize(QSize(22, 22));
    closeButton->setFixedSize(44, 44);
    closeButton->setFlat(true);
    closeButton->setCursor(Qt::PointingHandCursor);
    closeButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    top->addWidget(closeButton);
    column->addLayout(top);

    newsTitle = new QLabel(this);
    newsTitle->setObjectName(QStringLiteral("newsTitle"));
    newsTitle->setFont(platform::ui::fontNamed(QStringLiteral("PirulenRg-Regular"), 22));
    newsTitle->setAlignment(Qt::AlignCenter);
    newsTitle->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(newsTitle);

    // The video and, until the video shows, the still in the same place.
    videoRow_ = new QWidget(this);
    videoRow_->setObjectName(QStringLiteral("videoRow"));
    auto* videoGrid = new QGridLayout(videoRow_);
    videoGrid->setContentsMargins(0, 0, 0, 0);
    videoView = new QWidget(videoRow_);
    videoView->setObjectName(QStringLiteral("videoView"));
    videoView->setFixedHeight(videoHeight(tablet_));
    videoView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* videoLayout = new QVBoxLayout(videoView);
    videoLayout->setContentsMargins(0, 0, 0, 0);
    videoView->hide();
    newsImage = new QLabel(videoRow_);
    newsImage->setObjectName(QStringLiteral("newsImage"));
    newsImage->setFixedHeight(videoHeight(tablet_));
    newsImage->setAlignment(Qt::AlignCenter);
    newsImage->setPixmap(platform::ui::systemSymbolPixmap(QStringLiteral("sparkles"), 96, QColor(255, 255, 255, 90)));
    videoGrid->addWidget(newsImage, 0, 0);
    videoGrid->addWidget(videoView, 0, 0);
    column->addWidget(videoRow_);

    newsLabel = new QLabel(this);
    newsLabel->setObjectName(QStringLiteral("newsLabel"));
    newsLabel->hide();

    textView = new QPlainTextEdit(this);
    textView->setObjectName(QStringLiteral("textView"));
    textView->setReadOnly(true);
    // Switching text interaction off removes selection and the text cursor, so a press on the text
    // has no meaning but the click handled in eventFilter.
    textView->setTextInteractionFlags(Qt::NoTextInteraction);
    textView->setFrameShape(QFrame::NoFrame);
    textView->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 20));
    textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: white; }"));
    // In a scroll area the mouse acts on the viewport, not on the text edit around it, so both the
    // hand cursor and the event filter have to be set there.
    textView->viewport()->setCursor(Qt::PointingHandCursor);
    textView->viewport()->installEventFilter(this);
    column->addWidget(textView, 1);

    continueButton = new QPushButton(this);
    continueButton->setObjectName(QStringLiteral("continueButton"));
    continueButton->setFixedSize(280, 48);
    continueButton->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Heavy"), 16));
    continueButton->setCursor(Qt::PointingHandCursor);
    continueButton->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent;"
                                                 " border: 1px solid rgba(255,255,255,102); border-radius: 24px; }"
                                                 "QPushButton:hover { background: rgba(255,255,255,20); }"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(continueButton);
    bottom->addStretch(1);
    column->addLayout(bottom);

    connect(closeButton, &QPushButton::clicked, this, &NewsViewController::onClose);
    connect(continueButton, &QPushButton::clicked, this, &NewsViewController::onContinue);

    // What the sheet shows from the start.
    newsTitle->setText(platform::ui::localizedString(QStringLiteral("WHAT'S NEW")));
    continueButton->setText(platform::ui::localizedString(QStringLiteral("TRY NOW")));
    platform::NotificationCenter::shared().observe(newsUpdatedName, this,
                                                   [this](const QString&, const QVariantMap&) { newsUpdate(); });
    // Text fetched before the sheet opened sends no new notification, so it is taken over here.
    textView->setPlainText(CloudManager::shared().newsDescription);
}

NewsViewController::~NewsViewController()
{
    qCInfo(lcSettings, "news deinit");
    // The observer's lambda captures a plain `this` and must not outlive the sheet.
    platform::NotificationCenter::shared().removeAll(this);
}

void NewsViewController::newsUpdate()
{
    // The block runs later on the main queue, and the sheet may be deleted by then; the QPointer
    // turns null in that case and the block does nothing. The text is read inside the block, so
    // two updates in quick succession both end with the text that is current when they run.
    QPointer<NewsViewController> self(this);
    platform::Dispatch::main([self] {
        if (self)
            self->textView->setPlainText(CloudManager::shared().newsDescription);
    });
}

void NewsViewController::tapNews()
{
    // The link is looked up at the click, so it matches the latest news; without one the click
    // does nothing.
    const QString link = CloudManager::shared().newsUrl;
    if (link.isEmpty())
        return;
    // Only a web link opens; the opener refuses and logs any other scheme.
    platform::ui::openLink(QUrl(link, QUrl::StrictMode), platform::ui::LinkKind::web);
}

bool NewsViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Reacts to the release of the left button anywhere in the viewport, the empty area below the
    // text included. Returning true ends the event here; everything else takes the normal route.
    if (watched == textView->viewport() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        tapNews();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Can run more than once for one sheet, for instance when it is hidden and shown again, so the
// steps below have to bear repeating.
void NewsViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    newsImage->hide();
    videoView->show();
    initVideos();
}

void NewsViewController::initVideos()
{
    qCInfo(lcSettings, "NEWS initVideos");
    // An empty path means the video resource was not found. The player is then not created and
    // player1 stays null, which is why onClose tests it before use.
    const QString path = platform::Resources::shared().path(QString::fromLatin1(videoResource), QStringLiteral("mp4"));
    if (path.isEmpty())
        return;
    // Only the first call builds the view, connects it and squares it; a second build would stack
    // another video view in the layout.
    if (!player1) {
        playerLayer1 = new platform::ui::LoopingPlayerView(videoView);
        playerLayer1->setObjectName(QStringLiteral("playerLayer1"));
        videoView->layout()->addWidget(playerLayer1);
        player1 = playerLayer1->player();
        playerLayer1->setSource(QUrl::fromLocalFile(path));
        connect(playerLayer1, &platform::ui::LoopingPlayerView::restarted, this,
                [] { qCInfo(lcSettings, "news tutorialDidReachEnd1"); });
        if (tablet_)
            makeVideoSquare();
    }
    player1->play();
}

// Only the top edge and the height of `frame` count; its width is ignored. With a frame at (10,
// 20) of 600 × 420 and centreX 300, the left edge is 300 - 210 = 90, giving a 420 × 420 square at
// (90, 20). An odd height is halved rounding down.
QRect NewsViewController::squareVideoFrame(const QRect& frame, int centreX)
{
    QRect square(frame.topLeft(), QSize(frame.height(), frame.height()));
    square.moveLeft(centreX - frame.height() / 2);
    return square;
}

void NewsViewController::makeVideoSquare()
{
    // The row spans the sheet's width, so a view centred in the row is
    // centred on the sheet.
    const int side = videoView->height();
    // Just the size of this rectangle is used below; the position on screen is left to the centred
    // layout item. On the tablet idiom the fixed height of 420 gives a 420 × 420 view.
    const QRect square = squareVideoFrame(QRect(videoView->pos(), QSize(videoView->width(), side)),
                                          videoRow_->width() / 2);
    videoView->setFixedSize(square.size());
    ViewStyling::setCornerRadius2(videoView, videoCornerRadius);
    // The mask is cut for exactly this size. It stays right because the size has just been fixed;
    // a later change of size would need a new mask.
    videoView->setMask(roundedRegion(square.size(), videoCornerRadius));
    videoRow_->layout()->setAlignment(videoView, Qt::AlignHCenter);
    // Applies the new size and alignment at once instead of on a later pass of the event loop.
    videoRow_->layout()->activate();
}

void NewsViewController::onClose()
{
    // Stopping comes first, so the video does not play on while the sheet is animated away. The
    // player is null when the sheet was never shown or the video was not found.
    if (player1)
        player1->stop();
    // A sheet that is neither presented nor a window of its own stays visible, with its video
    // stopped.
    if (platform::ui::Presenter::isPresented(this))
        platform::ui::Presenter::dismiss(this, true);
    else if (isWindow())
        close();
}

void NewsViewController::onContinue() { onClose(); }
