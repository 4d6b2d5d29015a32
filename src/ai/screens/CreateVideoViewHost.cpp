/*
 * Shows one CreateVideoView edge to edge on a black page and floats a close button over it. The
 * constructor builds everything through viewDidLoad, so both child pointers are set before
 * setClosable or a resize uses them. The button lies outside the layout, so placeCloseButton
 * positions it by hand after a resize or a change of visibility.
 */
#include "ai/screens/CreateVideoViewHost.h"

#include "ai/screens/CreateVideoView.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/SystemSymbol.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kCloseInset = 16;

} // namespace

CreateVideoViewHost::CreateVideoViewHost(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CreateVideoViewHost"));
    viewDidLoad();
}

void CreateVideoViewHost::viewDidLoad()
{
    // A plain child widget does not paint its Window colour by itself; without this the black set
    // below would not show.
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new CreateVideoView(this);
    layout->addWidget(view_);

    closeButton_ = new QToolButton(this);
    closeButton_->setObjectName(QStringLiteral("createVideoCloseButton"));
    closeButton_->setAutoRaise(true);
    closeButton_->setIcon(platform::ui::systemSymbol(QStringLiteral("xmark"), QColor(255, 255, 255, 178)));
    closeButton_->setIconSize(QSize(24, 24));
    closeButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    closeButton_->setCursor(Qt::PointingHandCursor);
    closeButton_->setAccessibleName(platform::ui::localizedString(QStringLiteral("Close")));
    closeButton_->setToolTip(closeButton_->accessibleName());
    closeButton_->hide();
    connect(closeButton_, &QToolButton::clicked, this, [this] {
        if (platform::ui::Presenter::isPresented(this))
            platform::ui::Presenter::dismiss(this, false);
    });
}

void CreateVideoViewHost::setClosable(bool closable)
{
    closeButton_->setVisible(closable);
    placeCloseButton();
}

void CreateVideoViewHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCloseButton();
}

void CreateVideoViewHost::placeCloseButton()
{
    // The size has to be settled first, because x is counted back from the right edge: a host 400
    // wide and a button 30 wide give 400 - 16 - 30 = 354.
    closeButton_->adjustSize();
    closeButton_->move(width() - kCloseInset - closeButton_->width(), kCloseInset);
    closeButton_->raise();
}
