/*
 * Shows the ad picture full screen and turns mouse events on it into a logged click, an opened
 * link and a dismissal. The display is logged during construction, before the widget is shown.
 * Clicks reach the screen through an event filter on the picture view, while the close button has
 * its own signal.
 */
#include "settings/AdViewController.h"

#include "platform/ui/LinkOpener.h"
#include "settings/AdManager.h"
#include "settings/InfoScreenParts.h"
#include "settings/onboarding/OnboardImageView.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

AdViewController::AdViewController(AdManager& manager, QWidget* parent) : QWidget(parent), adManager(manager)
{
    setObjectName(QStringLiteral("AdViewController"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    promoImageView = new OnboardImageView(this);
    promoImageView->setObjectName(QStringLiteral("promoImageView"));
    promoImageView->setCursor(Qt::PointingHandCursor);
    promoImageView->installEventFilter(this);
    closeButton = InfoScreenParts::makeCloseButton(this);
    connect(closeButton, &QPushButton::clicked, this, [this] { onClose(); });

    // Without a picture nothing is logged, so an empty screen does not count as a display.
    if (!adManager.image.isNull()) {
        promoImageView->setImage(adManager.image);
        adManager.logAdDisplay();
    }
}

void AdViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    promoImageView->setGeometry(rect());
    closeButton->move(width() - closeButton->width() - 20, 20);
    // The picture fills the whole screen, so the button must stay above it to be seen and clicked.
    closeButton->raise();
}

bool AdViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == promoImageView) {
        if (event->type() == QEvent::MouseButtonPress)
            return true;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A click counts on release, and only if the left button is let go inside the picture;
            // dragging off it cancels. Other releases are swallowed without effect.
            if (mouse->button() == Qt::LeftButton && promoImageView->rect().contains(mouse->position().toPoint()))
                ClickEventOnImage();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AdViewController::ClickEventOnImage()
{
    adManager.logAdClicked();
    platform::ui::openLink(QUrl(adManager.URL.trimmed(), QUrl::StrictMode));
    onClose();
}

void AdViewController::onClose() { InfoScreenParts::dismissScreen(this, false); }
