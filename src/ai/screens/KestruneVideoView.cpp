/*
 * Builds the viewer for one finished video and runs its playback, export, sharing and closing.
 * Each show event leads to playback and a timed status line, with the player built once and
 * reused. An export opens a save picker and queues a HUD on the main dispatcher; the picker's
 * callbacks then turn that HUD into a saved message or hide it. Delayed work reaches the viewer
 * through a QPointer, since it can outlive the widget. The video's address has to be set before
 * the first appearance for playback to start then.
 */
#include "ai/screens/KestruneVideoView.h"

#include "common/Coordinator.h"
#include "common/SharedConstants.h"
#include "media/DocumentSaveViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/LoopingPlayerView.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/ShareSheet.h"
#include "platform/ui/SystemSymbol.h"
#include "widgets/feedback/hud/PDLProgressHUD.h"
#include "widgets/feedback/hud/ProgressHUDMessages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Builds only the look of a button; the caller has to place it in a layout and connect its click.
QPushButton* actionButton(const QString& symbol, const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(platform::ui::systemSymbol(symbol, Qt::white), title, parent);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: #1c1c1e; border: 1px solid #333; border-radius: 10px;"
        " padding: 0 16px; font-size: 14px; }"
        "QPushButton:pressed { background: #2c2c2e; }"));
    return button;
}

} // namespace

KestruneVideoView::KestruneVideoView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KestruneVideoView"));
    // The view loads: black background, the text view styled, save shown.
    setAutoFillBackground(true);
    // Starts from a copy of the current palette, so only the window colour changes and the other
    // roles keep their values.
    QPalette black = palette();
    black.setColor(QPalette::Window, screenBackgroundColor());
    setPalette(black);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);

    auto* top = new QHBoxLayout;
    closeButton = new QPushButton(platform::ui::systemSymbol(QStringLiteral("xmark"), Qt::white), QString(), this);
    closeButton->setIconSize(QSize(22, 22));
    closeButton->setFlat(true);
    closeButton->setCursor(Qt::PointingHandCursor);
    closeButton->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
    closeButton->setAccessibleName(QStringLiteral("Close"));
    closeButton->setToolTip(closeButton->accessibleName());
    top->addWidget(closeButton);
    statusLabel = new QLabel(this);
    statusLabel->setAlignment(Qt::AlignCenter);
    statusLabel->setFont(platform::ui::fontNamed(QStringLiteral("Avenir-Medium"), 15));
    statusLabel->setStyleSheet(QStringLiteral("color: white;"));
    statusLabel->setHidden(true);
    // The line keeps its room when it goes, so the close button beside it
    // stays where the user aims at it.
    QSizePolicy keepRoom = statusLabel->sizePolicy();
    // A layout normally gives a hidden widget no room, and the row would then shift each time the
    // status line came or went.
    keepRoom.setRetainSizeWhenHidden(true);
    statusLabel->setSizePolicy(keepRoom);
    top->addWidget(statusLabel, 1);
    // Blank room as wide as the close button balances the row, so the stretched status line is
    // centred in the view and not just in what the button leaves.
    top->addSpacing(closeButton->sizeHint().width());
    column->addLayout(top);

    videoView = new QWidget(this);
    videoView->setObjectName(QStringLiteral("videoView"));
    videoView->setMinimumHeight(240);
    // This layout starts empty; playVideo() looks it up through videoView to add the player, so it
    // has to exist before the first appearance.
    auto* videoLayout = new QVBoxLayout(videoView);
    videoLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(videoView, 1);

    textView = new QTextEdit(this);
    textView->setReadOnly(true);
    // The font name, size, inset and colour are read once, here. Changing those public fields
    // after construction does not restyle the text view.
    textView->setFont(platform::ui::fontNamed(fontName, fontSize));
    textView->setFrameShape(QFrame::NoFrame);
    textView->document()->setDocumentMargin(textInset);
    textView->setFixedHeight(60);
    textView->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; color: %1; }").arg(fontColor.name()));
    column->addWidget(textView);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    saveButton = actionButton(QStringLiteral("square.and.arrow.down"), QStringLiteral("Save"), this);
    shareButton = actionButton(QStringLiteral("square.and.arrow.up"), QStringLiteral("Share"), this);
    editButton = actionButton(QStringLiteral("square.and.pencil"), QStringLiteral("Edit"), this);
    againButton = actionButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Again"), this);
    expandButton = actionButton(QStringLiteral("arrow.up.left.and.down.right.and.arrow.up.right.and.down.left"),
                                QStringLiteral("Expand"), this);
    copyButton = actionButton(QStringLiteral("doc.on.doc"), QStringLiteral("Copy"), this);
    // The stretches at both ends keep the visible buttons centred, however many of the row are
    // hidden.
    actions->addStretch(1);
    for (QPushButton* button : {saveButton, shareButton, againButton, editButton, expandButton, copyButton})
        actions->addWidget(button);
    actions->addStretch(1);
    column->addLayout(actions);
    saveButton->setHidden(false);
    // Again, Edit, Expand and Copy have nothing to do for a video: they stay
    // out of sight rather than offer a press that does nothing.
    for (QPushButton* inert : {againButton, editButton, expandButton, copyButton})
        inert->setHidden(true);

    connect(saveButton, &QPushButton::clicked, this, &KestruneVideoView::onSave);
    connect(shareButton, &QPushButton::clicked, this, &KestruneVideoView::onShare);
    connect(closeButton, &QPushButton::clicked, this, &KestruneVideoView::onClose);
    connect(againButton, &QPushButton::clicked, this, &KestruneVideoView::onAgain);
    connect(editButton, &QPushButton::clicked, this, &KestruneVideoView::onEdit);
    connect(expandButton, &QPushButton::clicked, this, &KestruneVideoView::onExpand);
    connect(copyButton, &QPushButton::clicked, this, &KestruneVideoView::onCopy);
}

// Qt can deliver a show event more than once in a widget's life, so what viewDidAppear() starts
// has to bear being repeated.
void KestruneVideoView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    viewDidAppear();
}

void KestruneVideoView::viewDidAppear()
{
    if (videoURL)
        playVideo();
    // On every appearance, with or without a video.
    statusLabel->setText(QStringLiteral("Video Saved to Library"));
    statusLabel->setHidden(false);
    // The viewer may be closed and destroyed before the four seconds are up; the QPointer is then
    // null and the callback does nothing.
    QPointer<KestruneVideoView> self(this);
    platform::Dispatch::mainAfter(statusSeconds, [self] {
        if (self)
            self->statusLabel->setHidden(true);
    });
}

void KestruneVideoView::playVideo()
{
    if (!videoURL)
        return;
    // A later appearance resumes the existing player, which avoids stacking a second one in the
    // layout. The source is not set again on this path, so a changed videoURL is not picked up
    // once a player exists.
    if (player1) {
        player1->play();
        return;
    }
    // videoView is the parent and therefore owns the player; the raw pointer is never deleted
    // here.
    player1 = new platform::ui::LoopingPlayerView(videoView);
    videoView->layout()->addWidget(player1);
    player1->setSource(*videoURL);
    player1->play();
}

void KestruneVideoView::onSave()
{
    if (videoURL)
        exportVideo(*videoURL);
}

void KestruneVideoView::exportVideo(const QUrl& url)
{
    // Shared state outside this viewer: the mode is set before the picker opens, and nothing in
    // this class sets it back.
    Coordinator::shared().menuState = MenuState::popupMode;
    // The picker's callbacks and the queued calls share this guarded pointer, and each tests it
    // before using the viewer.
    QPointer<KestruneVideoView> self(this);
    platform::Dispatch::main([self] {
        if (self)
            self->showSavingHUD();
    });
    auto* picker = new DocumentSaveViewController(
        url.isLocalFile() ? url.toLocalFile() : url.toString(),
        [self](const QString& destination) {
            platform::debugLog(QStringLiteral("Video save url : ") + destination);
            // The status change goes through the main dispatcher, as the HUD's creation did, while
            // the cancel callback hides the HUD directly.
            platform::Dispatch::main([self] {
                if (self)
                    self->showSavedStatus();
            });
        },
        [self] {
            if (self && self->hud2)
                self->hud2->hide(false);
            platform::debugLog(QStringLiteral("video save dismiss"));
        },
        this);
    picker->allowsMultipleSelection = false;
    picker->present(this, false);
}

void KestruneVideoView::showSavingHUD()
{
    // Sized to the whole viewer and raised, so the HUD lies above the widgets that the layout
    // placed.
    auto* hud = new PDLProgressHUD(rect(), this);
    hud->removeFromSuperViewOnHide = true;
    hud->raise();
    hud->label->setText(ProgressHUDMessages::saving);
    hud->show(true);
    // Stored in a QPointer, which turns null when the HUD is destroyed. showSavedStatus() and
    // hideHUD() rely on that to tell whether there is still a HUD to change. A further export
    // replaces the pointer.
    hud2 = hud;
}

void KestruneVideoView::showSavedStatus()
{
    // Without a HUD there is nothing to turn into a saved message, and no hide is scheduled
    // either.
    if (!hud2)
        return;
    const QImage check = platform::ui::systemSymbolImage(
        ProgressHUDMessages::savedSymbol, ProgressHUDMessages::statusSymbolSize * 2, Qt::white,
        platform::ui::SymbolWeight::thin);
    hud2->showStatus(platform::ui::localizedString(ProgressHUDMessages::videoSaved), check);
    QPointer<KestruneVideoView> self(this);
    platform::Dispatch::mainAfter(savedStatusSeconds, [self] {
        if (self)
            self->hideHUD();
    });
}

void KestruneVideoView::hideHUD()
{
    // Tested again because the HUD may have gone during the delay before this call.
    if (hud2)
        hud2->hide(false);
}

void KestruneVideoView::onShare()
{
    if (!videoURL)
        return;
    platform::ui::ShareSheet::present(
        platform::ui::ShareItem::file(*videoURL, videoURL->fileName(), QStringLiteral("film")), shareButton);
}

// Closing goes through the presenter that shows the viewer, not through QWidget::close().
void KestruneVideoView::onClose() { platform::ui::Presenter::dismiss(this, true); }
