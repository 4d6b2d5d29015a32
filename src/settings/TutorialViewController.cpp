/*
 * Builds a dark column of close button, heading, video area and continue button, and plays a
 * bundled clip in the middle of it. The constructor leaves the video area empty; showEvent calls
 * initVideos, which creates the looping view on the first show that finds the clip. Both buttons
 * end in onClose, which stops the player before the screen is dismissed.
 */
#include "settings/TutorialViewController.h"

#include "platform/log/LogCategories.h"
#include "platform/resources/Resources.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/LoopingPlayerView.h"
#include "settings/InfoScreenParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TutorialViewController::TutorialViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TutorialViewController"));
    InfoScreenParts::paintDark(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 40);
    layout->setSpacing(18);

    auto* top = new QHBoxLayout;
    top->addStretch(1);
    closeButton = InfoScreenParts::makeCloseButton(this);
    top->addWidget(closeButton);
    layout->addLayout(top);

    layout->addWidget(InfoScreenParts::makeHeading(platform::ui::localizedString(QStringLiteral("TUTORIAL")), 24, this));

    videoView = new QWidget(this);
    videoView->setObjectName(QStringLiteral("videoView"));
    videoView->setMinimumSize(480, 270);
    auto* videoLayout = new QVBoxLayout(videoView);
    videoLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 hands spare height to the video area, while the other rows keep their own
    // height.
    layout->addWidget(videoView, 1);

    continueButton = InfoScreenParts::makeTextButton(platform::ui::localizedString(QStringLiteral("CONTINUE")),
                                                     QStringLiteral("continueButton"), true, this);
    layout->addWidget(continueButton, 0, Qt::AlignHCenter);

    connect(closeButton, &QPushButton::clicked, this, [this] { onClose(); });
    connect(continueButton, &QPushButton::clicked, this, [this] { onContinue(); });
}

TutorialViewController::~TutorialViewController()
{
    qCInfo(lcSettings, "tutorial deinit");
}

void TutorialViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    initVideos();
}

// An empty path ends the call early; if the clip is never found, the screen shows only its heading
// and buttons. The null check on player1 keeps later shows from adding a second view to the layout
// and connecting the log handler twice.
void TutorialViewController::initVideos()
{
    qCInfo(lcSettings, "tutorial initVideos");
    const QString path = platform::Resources::shared().path(QString::fromLatin1(videoResource), "mp4");
    if (path.isEmpty())
        return;
    if (!player1) {
        playerLayer1 = new platform::ui::LoopingPlayerView(videoView);
        videoView->layout()->addWidget(playerLayer1);
        player1 = playerLayer1->player();
        playerLayer1->setSource(QUrl::fromLocalFile(path));
        // The view restarts only the end of its own video.
        connect(playerLayer1, &platform::ui::LoopingPlayerView::restarted, this,
                [] { qCInfo(lcSettings, "tutorial tutorialDidReachEnd1"); });
    }
    player1->play();
}

void TutorialViewController::onClose()
{
    // player1 is null if no show so far has found the clip.
    if (player1)
        player1->stop();
    InfoScreenParts::dismissScreen(this, true);
}

void TutorialViewController::onContinue() { onClose(); }
