// The settings screen opened the way the user opens it (Preferences over the
// editor): its sections, the image format it stores, the links and sheets
// its rows open, the version row, and closing by button or Escape.
#include "app/coordinator/CoordinatorFixture.h"

#include "app/KestruneManager.h"
#include "app/MenuCommands.h"
#include "platform/defaults/UserDefaults.h"
#include "common/SharedConstants.h"
#include "platform/settings/Settings.h"
#include "settings/NewsViewController.h"
#include "settings/WelcomeViewController.h"
#include "settings/SettingsViewController.h"
#include "widgets/controls/TapActionCell.h"
#include "widgets/controls/settings-table/RadioSection.h"
#include "widgets/controls/settings-table/SwitchCell.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Drives the settings sheet with mouse and key events and reads the results from its widgets, the
// session, the stored defaults and the recorded presentations and links. open() goes through the
// menu command and takes the screen from the recorder; cellTitled() finds a row by its label, and
// click() and checked() build on that lookup. Time-driven work waits on the test clock, so a step
// that presents, taps or dismisses is followed by clock().runAll() before its outcome is read.
// Session state outlives one sheet, so tests that reopen it per case set what they rely on first
// and close the sheet before the next pass.
class SettingsScreenTest : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        // The lines below use the fixture's app, editor and clock, so the base set-up comes first.
        CoordinatorFixture::SetUp();
        app->mvc = editor.get();
        // Room for the whole 700 × 890 sheet.
        editor->resize(1300, 1000);
        // Work queued by the set-up and the resize is finished here, so open() starts from an idle
        // clock.
        clock().runAll();
    }

    // Opens the screen from the Preferences command.
    SettingsViewController* open()
    {
        app->perform(MenuAction::onAppSettings);
        clock().runAll();
        // Null means that nothing was presented or, through the cast below, that the latest screen
        // is of another class. Callers assert the result before using it.
        if (recorder->presentations.isEmpty())
            return nullptr;
        // The recorder keeps earlier presentations of the same test, so the one just made is the
        // last entry, not the first.
        return qobject_cast<SettingsViewController*>(recorder->presentations.last().screen);
    }

    TableViewCell* cellTitled(SettingsViewController* screen, const QString& title)
    {
        // Searches section by section and row by row for an exact match of the label text. The
        // first match wins, and a title without a row gives null.
        TableView* table = screen->tableView();
        for (int s = 0; s < table->numberOfSections(); ++s)
            for (int r = 0; r < table->numberOfRows(s); ++r)
                if (TableViewCell* cell = table->cellForRow(TableIndexPath{s, r}); cell->textLabel()->text() == title)
                    return cell;
        return nullptr;
    }

    // Returns void because ASSERT_TRUE leaves by a bare return. A failed lookup therefore ends
    // this helper only, and the calling test runs on with the failure recorded.
    void click(SettingsViewController* screen, const QString& title)
    {
        TableViewCell* cell = cellTitled(screen, title);
        ASSERT_TRUE(cell) << title.toStdString();
        // The point is in the cell's own coordinates: 40 pixels from its left edge and halfway
        // down.
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(40, cell->height() / 2));
        clock().runAll();
    }

    bool checked(SettingsViewController* screen, const QString& title)
    {
        TableViewCell* cell = cellTitled(screen, title);
        // A title without a row reads as unchecked instead of dereferencing null.
        return cell && cell->accessoryType() == TableViewCell::AccessoryType::checkmark;
    }

    // The optional separates "no value stored" from a stored number. Tests remove the key first
    // and then use has_value() to tell whether a tap or a close wrote it.
    std::optional<qint64> storedFormat() { return services().defaults().integerIfPresent("SessionDefaultImageFormat"); }
};

TEST_F(SettingsScreenTest, PreferencesEmptiesTheUndoHistoryAndPresentsTheSevenSections)
{
    // One element is added so that the undo stack has something to lose; the assertion below
    // confirms that before the screen opens.
    ElementState state;
    state.id = QUuid::createUuid();
    ElementStore::shared().update(state, false, StateChangeType::elementAdd);
    ASSERT_FALSE(ElementStore::shared().undoStack.isEmpty());

    SettingsViewController* screen = open();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(ElementStore::shared().undoStack.isEmpty());
    EXPECT_TRUE(ElementStore::shared().redoStack.isEmpty());
    const auto& shown = recorder->presentations.last();
    EXPECT_EQ(shown.style, platform::ui::PresentationStyle::formSheet);
    EXPECT_EQ(shown.preferredContentSize, QSize(700, 890));
    EXPECT_TRUE(shown.animated);

    struct Expected {
        const char* header;
        QStringList rows;
    };
    // The position in this array is the section number in the table, so the order matters as much
    // as the texts. The last row is computed because it depends on the application version.
    const Expected sections[] = {
        {"GETTING STARTED", {"What's New", "Tutorial", "FAQ", "Welcome Video"}},
        {"IMAGE FORMAT", {"PNG", "JPG"}},
        {"SOUNDS", {"Interface Sounds"}},
        {"LINKS", {"More Apps", "Get our Newsletter"}},
        {"SUPPORT", {"Privacy Policy", "Terms of Use", "Contact Us"}},
        {"GET INSPIRED", {"Instagram", "Twitter", "Facebook"}},
        {"APP INFO", {SettingsViewController::versionText()}},
    };
    TableView* table = screen->tableView();
    // Fatal on a mismatch, because the loop indexes the seven expected entries by section number.
    // The row count below is fatal for the same reason: it bounds sections[s].rows[r].
    ASSERT_EQ(table->numberOfSections(), 7);
    for (int s = 0; s < 7; ++s) {
        SCOPED_TRACE(sections[s].header);
        EXPECT_EQ(table->headerLabel(s)->text(), QString::fromLatin1(sections[s].header));
        ASSERT_EQ(table->numberOfRows(s), sections[s].rows.size());
        for (int r = 0; r < table->numberOfRows(s); ++r) {
            TableViewCell* cell = table->cellForRow(TableIndexPath{s, r});
            EXPECT_EQ(cell->textLabel()->text(), sections[s].rows[r]);
            // The sounds row is a switch; every other row is tapped.
            if (QLatin1String(sections[s].header) == QLatin1String("SOUNDS")) {
                EXPECT_TRUE(qobject_cast<SwitchCell*>(cell));
            } else {
                EXPECT_EQ(cell->reuseIdentifier(), QStringLiteral("TapActionCell"));
                EXPECT_TRUE(qobject_cast<TapActionCell*>(cell));
            }
            // Image icons: the picture, and no highlighted form.
            EXPECT_FALSE(cell->imageView()->image().isNull());
            EXPECT_TRUE(cell->imageView()->highlightedImage().isNull());
        }
    }
    // Section 1 is IMAGE FORMAT, the section whose rows exclude one another.
    EXPECT_TRUE(dynamic_cast<RadioSection*>(screen->tableContents()[1].get()));
    EXPECT_EQ(table->footerLabel(1)->text(),
              QStringLiteral("Use PNG for highest quality lossless files though this uses more storage space. "
                             "Use JPG for medium quality files that save faster."));
    EXPECT_FALSE(table->footerLabel(0));
    EXPECT_EQ(table->headerView(0)->height(), 130);
    EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("SETTINGS"));
    EXPECT_EQ(screen->tableView()->tintColor(), indigoColor());
}

TEST_F(SettingsScreenTest, TheImageFormatIsCheckedFromTheSessionAndStoredOnChange)
{
    struct Case {
        const char* name;
        qint64 stored;
        bool pngChecked;
        bool jpgChecked;
        const char* tap;
        qint64 storedAfter;
        bool savedByTap;
    };
    // Format 2 checks PNG, 1 checks JPG, and 0 matches neither, so both rows start unchecked. In
    // the third case PNG is already current: the tap leaves the session at 2 and writes nothing,
    // hence savedByTap is false.
    const Case cases[] = {
        {"PNG stored, JPG tapped", 2, true, false, "JPG", 1, true},
        {"JPG stored, PNG tapped", 1, false, true, "PNG", 2, true},
        {"PNG stored, PNG tapped again", 2, true, false, "PNG", 2, false},
        {"nothing valid stored, PNG tapped", 0, false, false, "PNG", 2, true},
        {"nothing valid stored, JPG tapped", 0, false, false, "JPG", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the key gone, a value found after the tap must have been written since. The
        // starting format is set in the session alone, so the check marks are shown to come from
        // there and not from the defaults.
        services().defaults().remove("SessionDefaultImageFormat");
        SessionManager::shared().defaultImageFormat = c.stored;
        SettingsViewController* screen = open();
        ASSERT_TRUE(screen);
        EXPECT_EQ(checked(screen, "PNG"), c.pngChecked);
        EXPECT_EQ(checked(screen, "JPG"), c.jpgChecked);

        click(screen, QString::fromLatin1(c.tap));
        EXPECT_EQ(SessionManager::shared().defaultImageFormat, c.storedAfter);
        EXPECT_EQ(storedFormat().has_value(), c.savedByTap);
        if (c.savedByTap) {
            // An empty optional is unequal to any number, so this demands both that a value was
            // stored and that it is the right one.
            EXPECT_EQ(storedFormat(), c.storedAfter);
        }
        // storedAfter is 1 or 2 in every case, so exactly one row is expected to carry the check
        // mark now.
        EXPECT_EQ(checked(screen, "PNG"), c.storedAfter == 2);
        EXPECT_EQ(checked(screen, "JPG"), c.storedAfter == 1);

        // Tapping the checked option again changes nothing.
        services().defaults().remove("SessionDefaultImageFormat");
        click(screen, QString::fromLatin1(c.tap));
        // The key was removed just before this tap, so even rewriting the same number would show
        // up here.
        EXPECT_FALSE(storedFormat().has_value());
        EXPECT_EQ(SessionManager::shared().defaultImageFormat, c.storedAfter);

        platform::ui::Presenter::dismiss(screen, false);
        clock().runAll();
    }
}

TEST_F(SettingsScreenTest, TheSoundsSwitchShowsAndStoresWhetherInterfaceSoundsPlay)
{
    QStringList played;
    KestruneManager::shared().soundPlayer = [&played](const QString& path) {
        played.append(path);
        return true;
    };
    // Both directions are run, so a switch that ignored the session and always started in one
    // position would fail one pass.
    for (const bool startsOn : {true, false}) {
        SCOPED_TRACE(startsOn ? "on, switched off" : "off, switched on");
        services().defaults().remove("SESSION_DEFAULT_PLAY_SOUNDS");
        SessionManager::shared().defaultPlaySounds = startsOn;
        SettingsViewController* screen = open();
        ASSERT_TRUE(screen);
        auto* cell = qobject_cast<SwitchCell*>(cellTitled(screen, QStringLiteral("Interface Sounds")));
        ASSERT_TRUE(cell);
        SwitchControl* control = cell->switchControl();
        ASSERT_TRUE(control->isVisibleTo(screen));
        EXPECT_EQ(control->isOn(), startsOn);

        QTest::mouseClick(control, Qt::LeftButton);
        clock().runAll();
        EXPECT_EQ(SessionManager::shared().defaultPlaySounds, !startsOn);
        EXPECT_EQ(services().defaults().boolIfPresent("SESSION_DEFAULT_PLAY_SOUNDS"), !startsOn);

        // Drops whatever was recorded while opening and clicking, so the count below belongs to
        // the playSound() call alone.
        played.clear();
        KestruneManager::shared().playSound(SoundType::magic);
        // The click has inverted the setting: starting on means sounds are now off and 0 are
        // played, starting off means 1 is played.
        EXPECT_EQ(played.size(), startsOn ? 0 : 1);
        platform::ui::Presenter::dismiss(screen, false);
        clock().runAll();
    }
}

TEST_F(SettingsScreenTest, TheVersionRowFallsBackAndCannotBeSelected)
{
    // The application version belongs to the whole process, so it is kept here and put back after
    // the loop.
    const QString saved = QCoreApplication::applicationVersion();
    struct Case {
        QString version;
        QString text;
    };
    const Case cases[] = {{QString(), QStringLiteral("Version 9.3")}, {QStringLiteral("2.4.1"), QStringLiteral("Version 2.4.1")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Set before the sheet opens, so that the row is built with this version. An empty version
        // gives the fallback text; "2.4.1" gives "Version 2.4.1".
        QCoreApplication::setApplicationVersion(c.version);
        EXPECT_EQ(SettingsViewController::versionText(), c.text);
        SettingsViewController* screen = open();
        ASSERT_TRUE(screen);
        TableViewCell* row = cellTitled(screen, c.text);
        ASSERT_TRUE(row);
        // Press and release are sent separately so that the highlight can be read while the button
        // is still down. Selection is checked after the release, when a tap would be complete.
        QTest::mousePress(row, Qt::LeftButton, {}, QPoint(40, 10));
        EXPECT_FALSE(row->isHighlighted());
        QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(40, 10));
        EXPECT_FALSE(screen->tableView()->indexPathForSelectedRow().has_value());
        platform::ui::Presenter::dismiss(screen, false);
        clock().runAll();
    }
    QCoreApplication::setApplicationVersion(saved);
}

TEST_F(SettingsScreenTest, CloseButtonAndEscapeSaveTheSessionAndClose)
{
    for (const char* how : {"close button", "escape"}) {
        SCOPED_TRACE(how);
        services().defaults().remove("SessionDefaultImageFormat");
        // A guarded pointer, because closing deletes the screen; it turns null then, which the
        // last check of the pass relies on.
        QPointer<SettingsViewController> screen = open();
        ASSERT_TRUE(screen);
        // Changed in memory after opening, with the assertion below showing that nothing is stored
        // yet. The 1 found later can therefore come only from closing.
        SessionManager::shared().defaultImageFormat = 1;  // changed, not yet saved
        ASSERT_FALSE(storedFormat().has_value());
        const qsizetype dismissals = recorder->dismissals.size();
        // Compared as std::string, since == on two const char pointers compares addresses and not
        // text.
        if (std::string(how) == "escape") {
            QTest::keyClick(screen, Qt::Key_Escape);
        } else {
            ASSERT_TRUE(screen->doneButton);
            QTest::mouseClick(screen->doneButton, Qt::LeftButton);
        }
        clock().runAll();
        EXPECT_EQ(storedFormat(), 1);
        // Counted against the number before the close, as the recorder also holds the dismissal of
        // the earlier pass.
        ASSERT_EQ(recorder->dismissals.size(), dismissals + 1);
        EXPECT_EQ(recorder->dismissals.last().className, QStringLiteral("SettingsViewController"));
        EXPECT_TRUE(recorder->dismissals.last().animated);
        // Deferred deletes normally wait for an event loop. The test runs none here, so they are
        // delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(screen);
    }
}

TEST_F(SettingsScreenTest, TheCloseButtonMovesToTheSheetsCornerOnceItHasAppeared)
{
    SettingsViewController* screen = open();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->doneButton);
    // The expected left edge is worked out from this width: 700 - 55 = 645. The button is 42 wide
    // and ends at 687, which leaves 13 pixels to the sheet's right edge.
    ASSERT_EQ(screen->width(), 700);
    EXPECT_EQ(screen->doneButton->geometry(), QRect(700 - 55, 40, 42, 42));
}

TEST_F(SettingsScreenTest, EachLinkRowOpensItsConfiguredAddress)
{
    struct Case {
        const char* row;
        const char* setting;
    };
    const Case cases[] = {
        {"Tutorial", "tutorial_url"},           {"FAQ", "faq_url"},
        {"More Apps", "more_apps_url"},         {"Get our Newsletter", "newsletter_url"},
        {"Privacy Policy", "privacy_url"},      {"Terms of Use", "terms_url"},
        {"Instagram", "instagram_url"},         {"Twitter", "twitter_url"},
        {"Facebook", "facebook_url"},
    };
    // Each address ends in the name of its own setting, so a row wired to another row's setting
    // opens a visibly different address.
    for (const Case& c : cases)
        services().settings().set(QString::fromLatin1(c.setting),
                                  QStringLiteral("https://example.org/") + QString::fromLatin1(c.setting));
    SettingsViewController* screen = open();
    ASSERT_TRUE(screen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const qsizetype before = links.opened.size();
        click(screen, QString::fromLatin1(c.row));
        // Exactly one more link per tap, and fatal, because last() below would otherwise show the
        // previous row's link.
        ASSERT_EQ(links.opened.size(), before + 1);
        EXPECT_EQ(links.opened.last(), QUrl(QStringLiteral("https://example.org/") + QString::fromLatin1(c.setting)));
    }
    // A link setting that is not a web address is refused.
    services().settings().set(QStringLiteral("faq_url"), QStringLiteral("file:///etc/passwd"));
    const qsizetype opened = links.opened.size();
    // The sheet was opened before faq_url changed, so the refusal also shows that the row reads
    // its setting at the tap and not when it is built.
    click(screen, QStringLiteral("FAQ"));
    EXPECT_EQ(links.opened.size(), opened);
    EXPECT_EQ(links.refused.last(), QUrl(QStringLiteral("file:///etc/passwd")));
}

TEST_F(SettingsScreenTest, ContactUsOpensTheSupportMailLink)
{
    services().settings().set(QStringLiteral("supportEmail"), QStringLiteral("help@example.org"));
    SettingsViewController* screen = open();
    ASSERT_TRUE(screen);
    click(screen, QStringLiteral("Contact Us"));
    ASSERT_EQ(links.opened.size(), 1);
    EXPECT_EQ(links.opened[0].scheme(), QStringLiteral("mailto"));
    // Only the presence of the address is checked, which leaves the rest of the mail link free to
    // change.
    EXPECT_TRUE(links.opened[0].toString().contains(QStringLiteral("help@example.org")));
}

TEST_F(SettingsScreenTest, SheetRowsOpenTheirScreenOverTheSettingsAt700x890)
{
    struct Case {
        const char* row;
        const char* screenClass;
    };
    const Case cases[] = {{"What's New", "NewsViewController"}, {"Welcome Video", "WelcomeViewController"}};
    // Opened once for both cases, so each sheet must leave the settings screen in place for the
    // next row.
    SettingsViewController* screen = open();
    ASSERT_TRUE(screen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const qsizetype before = recorder->presentations.size();
        click(screen, QString::fromUtf8(c.row));
        ASSERT_EQ(recorder->presentations.size(), before + 1);
        const auto& shown = recorder->presentations.last();
        EXPECT_EQ(shown.className, QString::fromLatin1(c.screenClass));
        EXPECT_EQ(shown.style, platform::ui::PresentationStyle::formSheet);
        EXPECT_EQ(shown.preferredContentSize, QSize(700, 890));
        EXPECT_TRUE(shown.animated);
        // The settings screen is itself the presenter, so the new sheet is stacked on it and does
        // not replace it over the editor.
        EXPECT_EQ(shown.presenter, screen);
        QPointer<QWidget> sheet = shown.screen;
        ASSERT_TRUE(sheet);
        // The two sheets close by different buttons, so the cast picks the one to click.
        if (auto* welcome = qobject_cast<WelcomeViewController*>(sheet)) {
            // No completion: its buttons only close it.
            EXPECT_FALSE(welcome->onDone);
            QTest::mouseClick(welcome->continueButton, Qt::LeftButton);
        } else if (auto* news = qobject_cast<NewsViewController*>(sheet)) {
            QTest::mouseClick(news->closeButton, Qt::LeftButton);
        }
        clock().runAll();
        // Closing the upper sheet must take down that sheet alone.
        EXPECT_TRUE(platform::ui::Presenter::isPresented(screen));
        EXPECT_FALSE(platform::ui::Presenter::isPresented(sheet));
    }
}

} // namespace
