/*
 * Builds a landing page whose buttons open other screens over it, and keeps its promotion button
 * in step with what can be promoted. The constructor lays out the widgets, connects them, sets the
 * button's first visibility, subscribes to the ad manager's text notification and may start an ad
 * load. From then on each notification runs updateAdButton again, and a click on the button
 * repeats the same choice between ad and link.
 */
#include "settings/InfoViewController.h"

#include "platform/Services.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/settings/Settings.h"
#include "platform/resources/Resources.h"
#include "platform/ui/LinkOpener.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/ReviewRequest.h"
#include "settings/AdManager.h"
#include "settings/AdViewController.h"
#include "settings/InfoScreenParts.h"
#include "settings/PDLHelpViewController.h"
#include "settings/SettingsViewController.h"
#include "settings/VideoViewController.h"
#include "settings/onboarding/OnboardImageView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using platform::ui::localizedString;

namespace {

// Reads the setting afresh on each call, so a changed link counts from the next check. Spaces
// around the value are trimmed, and strict parsing turns a malformed address into an invalid QUrl
// instead of repairing it.
QUrl crossPromotionUrl()
{
    return QUrl(platform::Services::current().settings().value(
                    QString::fromLatin1(InfoViewController::crossPromotionSetting)).trimmed(),
                QUrl::StrictMode);
}

// Shared by the video, help and settings buttons, so these sheets have one size and differ only in
// content and animation.
void presentSheet(QWidget* screen, QWidget* presenter, bool animated)
{
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    options.preferredContentSize = QSize(700, 890);
    options.animated = animated;
    platform::ui::Presenter::present(screen, presenter, options);
}

} // namespace

InfoViewController::InfoViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InfoViewController"));
    InfoScreenParts::paintDark(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 40);
    layout->setSpacing(14);

    auto* top = new QHBoxLayout;
    top->addStretch(1);
    closeButton = InfoScreenParts::makeCloseButton(this);
    top->addWidget(closeButton);
    layout->addLayout(top);

    infoScreen = new OnboardImageView(this);
    infoScreen->setObjectName(QStringLiteral("infoScreen"));
    infoScreen->setImage(platform::Resources::shared().image(QStringLiteral("onboarding1.jpg")));
    // The picture takes the height the rest leaves: on a short screen it
    // shrinks rather than let the heading and buttons run over it.
    infoScreen->setMinimumHeight(120);
    layout->addWidget(infoScreen, 1);

    layout->addWidget(InfoScreenParts::makeHeading(QStringLiteral("Vistaloom"), 30, this));
    layout->addWidget(InfoScreenParts::makeBody(
        localizedString(QStringLiteral("Layer skies, water reflections, flares and text over your photos, shape them "
                                       "with masks and shadows, and create new pictures and videos from a prompt.")),
        this));
    layout->addSpacing(10);

    gettingStartedButton =
        InfoScreenParts::makeTextButton(QString(), QStringLiteral("gettingStartedButton"), true, this);
    gettingStartedButton->setText(localizedString(QStringLiteral("GETTING STARTED")));
    helpButton = InfoScreenParts::makeTextButton(localizedString(QStringLiteral("HELP")),
                                                 QStringLiteral("helpButton"), false, this);
    settingsButton = InfoScreenParts::makeTextButton(localizedString(QStringLiteral("SETTINGS")),
                                                     QStringLiteral("settingsButton"), false, this);
    rateButton = InfoScreenParts::makeTextButton(localizedString(QStringLiteral("RATE VISTALOOM")),
                                                 QStringLiteral("rateButton"), false, this);
    adButton = InfoScreenParts::makeTextButton(localizedString(QStringLiteral("MORE FROM US")),
                                               QStringLiteral("adButton"), false, this);
    // The order of this list is the order on the page; centring lets each button keep its own
    // width instead of stretching across.
    for (QPushButton* button : {gettingStartedButton, helpButton, settingsButton, rateButton, adButton})
        layout->addWidget(button, 0, Qt::AlignHCenter);

    connect(closeButton, &QPushButton::clicked, this, [this] { onClose(); });
    connect(gettingStartedButton, &QPushButton::clicked, this, [this] { onGettingStarted(); });
    connect(helpButton, &QPushButton::clicked, this, [this] { onHelp(); });
    connect(settingsButton, &QPushButton::clicked, this, [this] { onSettings(); });
    connect(rateButton, &QPushButton::clicked, this, [this] { onRate(); });
    connect(adButton, &QPushButton::clicked, this, [this] { onAd(); });

    // The button needs a state before any notification arrives; the observer then only repeats the
    // check.
    updateAdButton();
    platform::NotificationCenter::shared().observe(QString::fromLatin1(AdManager::promoTextUpdated), this,
                                                   [this](const QString&, const QVariantMap&) { updateAdButton(); });
    AdManager& ads = AdManager::sharedAdManager();
    // A load starts only when a database is set, no image is held yet and no load is under way, so
    // reopening the screen neither reloads a held ad nor starts a second load beside the first.
    const bool adDatabase =
        !platform::Services::current().settings().value(QString::fromLatin1(AdManager::databaseSetting)).isEmpty();
    if (adDatabase && ads.image.isNull() && !ads.isLoading())
        ads.load();
}

// The observer's lambda captures a plain `this`; left registered, it would call into a deleted
// screen at the next notification.
InfoViewController::~InfoViewController() { platform::NotificationCenter::shared().removeAll(this); }

// Either source is enough to show the button; the link is looked at only when there is no ad to
// display.
void InfoViewController::updateAdButton()
{
    adButton->setVisible(AdManager::sharedAdManager().shouldDisplayAd()
                         || platform::ui::isOpenableLink(crossPromotionUrl()));
}

void InfoViewController::onGettingStarted() { presentSheet(new VideoViewController, this, true); }

void InfoViewController::onHelp() { presentSheet(new PDLHelpViewController, this, true); }

void InfoViewController::onSettings() { presentSheet(new SettingsViewController, this, false); }

// Asks every time; whether a prompt shows is the platform's decision, and the
// review schedule of the generator is not consulted.
void InfoViewController::onRate() { platform::ui::requestReview(this); }

// Decides again at the click instead of relying on the state that made the button visible, since
// that state may have changed in the meantime. The ad wins over the link, and the early return
// keeps the link from opening as well.
void InfoViewController::onAd()
{
    AdManager& ads = AdManager::sharedAdManager();
    if (ads.shouldDisplayAd()) {
        platform::ui::PresentationOptions options;
        options.style = platform::ui::PresentationStyle::fullScreen;
        options.animated = false;
        platform::ui::Presenter::present(new AdViewController(ads), this, options);
        return;
    }
    platform::ui::openLink(crossPromotionUrl());
}

void InfoViewController::onClose() { InfoScreenParts::dismissScreen(this, true); }

void InfoViewController::onEscape() { onClose(); }

void InfoViewController::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is masked out, so Escape counts with or without it. Shift+Escape still
    // carries ShiftModifier after the mask, fails the comparison and goes to the base class.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        onEscape();
        return;
    }
    QWidget::keyPressEvent(event);
}
