/*
 * Fills a settings table with sections of rows and carries out what the rows ask for. viewDidLoad
 * builds the table once from the values held by SessionManager; after that a changed format or
 * sound switch is written to the session and saved at once. Link rows look up their address in the
 * deployment settings when tapped, and two rows open further screens as sheets over this one.
 * viewDidAppear places the done button and takes the keyboard focus, so that Escape reaches
 * keyPressEvent.
 */
#include "settings/SettingsViewController.h"

#include "common/SharedConstants.h"
#include "model/SessionManager.h"
#include "platform/Services.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/LinkOpener.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/Presenter.h"
#include "settings/NewsViewController.h"
#include "settings/WelcomeViewController.h"
#include "widgets/controls/settings-table/OptionRow.h"
#include "widgets/controls/settings-table/RadioSection.h"
#include "widgets/controls/settings-table/SettingsCellSetup.h"
#include "widgets/controls/settings-table/SwitchRow.h"
#include "widgets/controls/settings-table/TapActionRow.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QUrl>

namespace {

using platform::ui::localizedString;

Icon iconNamed(const char* name)
{
    return Icon(Icon::Image{platform::Services::current().resources().image(QString::fromLatin1(name))});
}

// The address is read at the tap, not when the row is built. With no address configured the tap
// does nothing; otherwise the opener is told to expect a web link.
void openSettingLink(const char* setting)
{
    const QString address = platform::Services::current().settings().value(QString::fromLatin1(setting));
    if (address.isEmpty())
        return;
    platform::ui::openLink(QUrl(address), platform::ui::LinkKind::web);
}

// The support link goes out only as a mail link: a setting that turned it
// into a web or file address would otherwise open that instead.
void openSupportMail()
{
    const QUrl link(supportMailLink());
    // QUrl stores the scheme in lower case, so an address written with "MAILTO:" passes this test
    // too. An empty or malformed link has no such scheme and ends in the log line.
    if (link.scheme() != QLatin1String("mailto")) {
        platform::platformLog(QStringLiteral("Settings: the support link is not a mail link"));
        return;
    }
    platform::ui::openLink(link, platform::ui::LinkKind::mail);
}

// The closure keeps the bare `setting` pointer, so the name must outlive the row: pass a string
// literal or a static constant, not a temporary buffer.
std::shared_ptr<Row> linkRow(const QString& title, const char* icon, const char* setting)
{
    return std::make_shared<TapActionRow<TapActionCell>>(title, iconNamed(icon), RowCustomization(),
                                                         [setting](Row&) { openSettingLink(setting); });
}

} // namespace

SettingsViewController::SettingsViewController(QWidget* parent) : QuickTableViewController(parent)
{
    setObjectName(QStringLiteral("SettingsViewController"));
    // Lets the screen accept the focus that viewDidAppear gives it; without a focus it would
    // receive no key presses of its own.
    setFocusPolicy(Qt::StrongFocus);
}

// The base class is not called here because buildSections does so itself, after setting the fonts
// and the title.
void SettingsViewController::viewDidLoad() { buildSections(); }

void SettingsViewController::buildSections()
{
    tableView()->setTintColor(settingsAccentColor());
    tableView()->setBackgroundColor(QColor::fromRgbF(0.07f, 0.07f, 0.07f, 1.0f));

    // These fields and the title are set ahead of the base class's viewDidLoad, so it finds them
    // in place when it runs; keep that order.
    defaultFont = platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 15);
    defaultTitleFont = platform::ui::fontNamed(QStringLiteral("Avenir-Light"), 20);
    defaultTitleColor = QColor::fromRgbF(1, 1, 1, 0.5);
    customTitle = localizedString(QStringLiteral("SETTINGS"));

    QuickTableViewController::viewDidLoad();

    // A copy for the first selection only. Later choices go to the session through
    // selectImageFormat and do not touch this value.
    const qint64 format = SessionManager::shared().defaultImageFormat;
    // The row closures hold this guarded pointer instead of `this`, so a row that fires after the
    // controller is gone does nothing.
    QPointer<SettingsViewController> self(this);

    // Empties the table first, so running this method again replaces the sections instead of
    // adding a second set.
    setTableContents({});

    appendSection(std::make_shared<Section>(
        localizedString(QStringLiteral("GETTING STARTED")),
        QList<std::shared_ptr<Row>>{
            std::make_shared<TapActionRow<TapActionCell>>(localizedString(QStringLiteral("What's New")),
                                                          iconNamed("settings-globe"), RowCustomization(),
                                                          [self](Row&) {
                                                              if (self)
                                                                  self->onWhatsNew();
                                                          }),
            linkRow(localizedString(QStringLiteral("Tutorial")), "settings-video", tutorialSetting),
            linkRow(localizedString(QStringLiteral("FAQ")), "settings-help", faqSetting),
            std::make_shared<TapActionRow<TapActionCell>>(localizedString(QStringLiteral("Welcome Video")),
                                                          iconNamed("settings-video"), RowCustomization(),
                                                          [self](Row&) {
                                                              if (self)
                                                                  self->onWelcomeVideo();
                                                          }),
        }));

    // Makes one option, ticked when its value equals the stored format. With 2 stored, PNG (2)
    // starts selected and JPG (1) does not; a stored value other than 1 or 2 leaves both unticked.
    auto formatOption = [self, format](const QString& title, qint64 value) {
        return std::make_shared<OptionRow<TapActionCell>>(
            title, std::nullopt, format == value, iconNamed("settings-image"), RowCustomization(),
            [self, value](Row& row) {
                // A cast to a reference throws std::bad_cast on a row of another kind. That cannot
                // occur here, since the closure belongs to an OptionRow, which the section below
                // takes as an OptionRowCompatible.
                if (self)
                    self->selectImageFormat(dynamic_cast<OptionRowCompatible&>(row), value);
            });
    };
    auto formats = std::make_shared<RadioSection>(
        localizedString(QStringLiteral("IMAGE FORMAT")),
        QList<std::shared_ptr<OptionRowCompatible>>{formatOption(QStringLiteral("PNG"), 2),
                                                    formatOption(QStringLiteral("JPG"), 1)},
        QStringLiteral("Use PNG for highest quality lossless files though this uses more storage space. "
                       "Use JPG for medium quality files that save faster."));
    appendSection(formats);

    // The switch starts from the stored value. Its closure needs no guarded pointer, because
    // setInterfaceSounds is called without an object and works on the shared session.
    appendSection(std::make_shared<Section>(
        localizedString(QStringLiteral("SOUNDS")),
        QList<std::shared_ptr<Row>>{std::make_shared<SwitchRow<>>(
            localizedString(QStringLiteral("Interface Sounds")), std::nullopt,
            SessionManager::shared().defaultPlaySounds, iconNamed("settings-video"), RowCustomization(),
            [](Row& row) { setInterfaceSounds(dynamic_cast<SwitchRowCompatible&>(row).switchValue()); })}));

    appendSection(std::make_shared<Section>(
        localizedString(QStringLiteral("LINKS")),
        QList<std::shared_ptr<Row>>{
            linkRow(localizedString(QStringLiteral("More Apps")), "settings-more", moreAppsSetting),
            linkRow(localizedString(QStringLiteral("Get our Newsletter")), "settings-newsletter", newsletterSetting),
        }));

    appendSection(std::make_shared<Section>(
        localizedString(QStringLiteral("SUPPORT")),
        QList<std::shared_ptr<Row>>{
            linkRow(localizedString(QStringLiteral("Privacy Policy")), "settings-info", privacySetting),
            linkRow(localizedString(QStringLiteral("Terms of Use")), "settings-tos", termsSetting),
            std::make_shared<TapActionRow<TapActionCell>>(localizedString(QStringLiteral("Contact Us")),
                                                          iconNamed("settings-mail"), RowCustomization(),
                                                          [](Row&) { openSupportMail(); }),
        }));

    appendSection(std::make_shared<Section>(
        localizedString(QStringLiteral("GET INSPIRED")),
        QList<std::shared_ptr<Row>>{
            linkRow(QStringLiteral("Instagram"), "settings-instagram", instagramSetting),
            linkRow(QStringLiteral("Twitter"), "settings-twitter", twitterSetting),
            linkRow(QStringLiteral("Facebook"), "settings-facebook", facebookSetting),
        }));

    // This row gets no action, so a tap on the version has nothing to run.
    appendSection(std::make_shared<Section>(
        localizedString(QStringLiteral("APP INFO")),
        QList<std::shared_ptr<Row>>{
            std::make_shared<TapActionRow<TapActionCell>>(versionText(), iconNamed("settings-build")),
        }));
}

// An application version of "2.1" gives "Version 2.1"; when the application has set none, the
// fallback constant takes its place.
QString SettingsViewController::versionText()
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QString::fromLatin1(versionFallback);
    return QStringLiteral("Version ") + version;
}

void SettingsViewController::selectImageFormat(const OptionRowCompatible& option, qint64 format)
{
    // A call for an option that is not selected leaves the stored format alone. If picking JPG
    // reports both options, only JPG's call gets through and stores 1, whichever comes first.
    if (!option.isSelected())
        return;
    SessionManager& session = SessionManager::shared();
    session.defaultImageFormat = format;
    session.save();
}

void SettingsViewController::setInterfaceSounds(bool on)
{
    SessionManager& session = SessionManager::shared();
    session.defaultPlaySounds = on;
    // Saved on each flip of the switch, so the choice does not depend on how the screen is closed.
    session.save();
}

// The done button is 42 px wide and starts 55 px from the right edge, which leaves a margin of 13
// px. On a sheet 700 px wide it spans 645 to 687.
void SettingsViewController::viewDidAppear(bool)
{
    // The sheet has its final width now.
    if (doneButton)
        doneButton->setGeometry(width() - 55, 40, 42, 42);
    // Escape arrives here only while the screen, or a child that passes the key on, has the focus.
    setFocus(Qt::OtherFocusReason);
}

void SettingsViewController::onClose()
{
    // The session is written before the dismissal starts, on the button's path and on Escape
    // alike.
    SessionManager::shared().save();
    dismissScreen(true);
}

void SettingsViewController::onEscape() { onClose(); }

void SettingsViewController::keyPressEvent(QKeyEvent* event)
{
    // Escape must come with no modifier whatever; a combination such as Shift+Escape is left to
    // the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        onEscape();
        return;
    }
    QuickTableViewController::keyPressEvent(event);
}

void SettingsViewController::onWhatsNew() { presentSheet(new NewsViewController()); }

void SettingsViewController::onWelcomeVideo()
{
    // No completion: the welcome screen's buttons only close it.
    presentSheet(new WelcomeViewController());
}

// Used for both the news and the welcome screen, so they open at the same size, animated, with
// this screen as their presenter.
void SettingsViewController::presentSheet(QWidget* screen)
{
    platform::ui::PresentationOptions options;
    options.style = platform::ui::PresentationStyle::formSheet;
    options.preferredContentSize = sheetSize;
    options.animated = true;
    platform::ui::Presenter::present(screen, this, options);
}
