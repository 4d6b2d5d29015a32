/*
 * Shows a greeting with an optional looping clip and reports back through onDone when either
 * button is pressed. The constructor builds the dark column and its buttons; showEvent calls
 * initVideos, which creates the player once and starts it on each show that finds the clip.
 * onClose and onContinue both run finish, which stops the clip, takes the screen down in the way
 * that suits how it was shown, and then calls onDone if one is set.
 */
#include "settings/WelcomeViewController.h"

#include "platform/log/LogCategories.h"
#include "platform/resources/Resources.h"
#include "platform/ui/LoopingPlayerView.h"
#include "platform/ui/Presenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

WelcomeViewController::WelcomeViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName("WelcomeViewController");
    // A child widget does not paint its palette's Window colour unless auto-fill is on, so without
    // this the parent's background would show through.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x0E, 0x0E, 0x10));
    p.setColor(QPalette::WindowText, QColor(0xF2, 0xF2, 0xF7));
    setPalette(p);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 40);
    layout->setSpacing(18);

    auto* top = new QHBoxLayout;
    top->addStretch(1);
    closeButton = new QPushButton(QStringLiteral("\u2715"), this);
    closeButton->setObjectName("closeButton");
    closeButton->setFixedSize(40, 40);
    closeButton->setFlat(true);
    closeButton->setStyleSheet("QPushButton { color: #F2F2F7; font-size: 18px; border-radius: 20px;"
                               " background: rgba(255,255,255,0.08); }");
    top->addWidget(closeButton);
    layout->addLayout(top);

    videoView = new QWidget(this);
    videoView->setObjectName("videoView");
    videoView->setMinimumSize(480, 270);
    auto* videoLayout = new QVBoxLayout(videoView);
    videoLayout->setContentsMargins(0, 0, 0, 0);
    // Spare height goes to the video area, which keeps its place, empty, when there is no clip.
    layout->addWidget(videoView, 1);

    auto* title = new QLabel(QStringLiteral("Welcome to Vistaloom"), this);
    QFont titleFont = title->font();
    // The title is scaled from the default font: a 10 point default gives 24 points.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* subtitle = new QLabel(
        QStringLiteral("Layer skies, reflections, flares and text over your photos, grade them with presets "
                       "and lens blur, and create new images and videos from a prompt."),
        this);
    subtitle->setWordWrap(true);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setStyleSheet("color: #AEAEB2;");
    layout->addWidget(subtitle);

    continueButton = new QPushButton(QStringLiteral("Continue"), this);
    continueButton->setObjectName("continueButton");
    continueButton->setFixedHeight(48);
    continueButton->setMinimumWidth(280);
    continueButton->setStyleSheet("QPushButton { background: #F2F2F7; color: #0E0E10; border-radius: 12px;"
                                  " font-weight: 600; font-size: 16px; padding: 0 24px; }");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(continueButton);
    bottom->addStretch(1);
    layout->addLayout(bottom);

    connect(closeButton, &QPushButton::clicked, this, [this] { onClose(); });
    connect(continueButton, &QPushButton::clicked, this, [this] { onContinue(); });
}

WelcomeViewController::~WelcomeViewController()
{
    qCInfo(lcSettings, "welcome deinit");
}

void WelcomeViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    initVideos();
}

void WelcomeViewController::initVideos()
{
    qCInfo(lcSettings, "welcome initVideos");
    const QString path = platform::Resources::shared().path(videoResource, "mp4");
    if (path.isEmpty())
        return;
    // playerView1 and player1 are set together here, so one check covers both, and the play call
    // below has a view to work with. Later shows skip this block and reuse the same view.
    if (!player1) {
        auto* loop = new platform::ui::LoopingPlayerView(videoView);
        videoView->layout()->addWidget(loop);
        playerView1 = loop;
        player1 = loop->player();
        loop->setSource(QUrl::fromLocalFile(path));
        // The handler only logs; it does not restart the clip.
        connect(loop, &platform::ui::LoopingPlayerView::reachedEnd, this,
                [] { qCInfo(lcSettings, "welcome welcomeDidReachEnd1"); });
    }
    playerView1->play();
}

void WelcomeViewController::onClose() { finish(); }
void WelcomeViewController::onContinue() { finish(); }

void WelcomeViewController::finish()
{
    // Through the looping view, so a late end of the clip restarts nothing.
    if (playerView1)
        playerView1->stop();
    // A presented screen (the settings' "Welcome Video") is dismissed through
    // the presenter and `onDone` follows the dismissal; the screen is gone by
    // then, so the callback is held by value. As the window's root there is
    // nothing to dismiss and `onDone` replaces the root at once.
    auto done = onDone;
    if (platform::ui::Presenter::isPresented(this)) {
        platform::ui::Presenter::dismiss(this, true, [done] {
            if (done)
                done();
        });
        // Returning here keeps done from also being called below, ahead of the end of the
        // dismissal.
        return;
    }
    // Only a screen that is its own window closes itself. One embedded in another window stays
    // where it is, and removing it is left to onDone.
    if (isWindow())
        close();
    if (done)
        done();
}
