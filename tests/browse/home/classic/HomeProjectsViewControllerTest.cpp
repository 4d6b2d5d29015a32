// The classic home screen under scripted owners: the what's-new sheet once
// per installation, the news text and its link, the strip of the ten newest
// projects, what each action presents (and which generator gets the home as
// its owner), the stock-photo download against a loopback server, the photo
// picker on the photo-library folder, and what the home hands its owners.
#include "HomeOwners.h"

#include "ai/edit/KestruneReplace.h"
#include "ai/image/KestruneController.h"
#include "ai/image/KestrunePromptScreen.h"
#include "ai/image/KestruneUser.h"
#include "ai/screens/KestruneVideo.h"
#include "app/KestruneManager.h"
#include "app/QuennelViewController.h"
#include "browse/explore/stockphotos/UnsplashPhotoPicker.h"
#include "browse/home/HomeProjectsViewController.h"
#include "browse/home/ProjectCell.h"
#include "browse/home/ProjectCellThumbnailView.h"
#include "editor/EditorSingletons.h"
#include "editor/panels/CellImageView.h"
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/Folders.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImagePickerViewController.h"
#include "platform/ui/LinkOpener.h"
#include "settings/CloudManager.h"
#include "storage/DocumentManager.h"
#include "storage/PDLEntry.h"
#include "storage/PDLMetadata.h"
#include "support/LoopbackServer.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>

#include <functional>

using namespace classic_home_test;
using platform::ui::PresentationStyle;
using platform::ui::Presenter;

namespace {

// One flat colour lets a test recognise a picture by its pixel at (0, 0). A new QImage holds
// undefined pixels, so the fill is needed.
QImage solid(QColor colour, int w = 64, int h = 48)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// PNG keeps colours exactly, so a picture that has gone through the server can still be compared
// by pixel.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A library row modified `minutesAgo` minutes before a fixed moment.
std::shared_ptr<PDLEntry> listedRow(const QString& name, int minutesAgo)
{
    // The picture sits in the metadata, which gives the strip something to draw for a path that is
    // just a made-up name. A larger minutesAgo means older: 3 gives second 1999999820, while -5
    // gives 2000000300, newer than a row at 0.
    auto metadata = std::make_shared<PDLMetadata>(solid(QColor(30, 60, 200), 90, 60), QString());
    return std::make_shared<PDLEntry>(QStringLiteral("/nowhere/%1.vlm").arg(name), metadata, 0,
                                      PDLFileVersion{QDateTime::fromSecsSinceEpoch(2000000000 - minutesAgo * 60)});
}

// An empty address leaves the photo without a raw entry, instead of with an entry holding an empty
// URL; StockPhotoAddressUsesQueryItems relies on that for its last check.
UnsplashPhoto stockPhoto(const QString& raw)
{
    UnsplashPhoto photo;
    photo.identifier = QStringLiteral("photo");
    if (!raw.isEmpty())
        photo.urls[UnsplashPhoto::URLKind::raw] = QUrl(raw);
    return photo;
}

testing_support::LoopbackServer::Response pngAnswer(const QImage& image)
{
    testing_support::LoopbackServer::Response response;
    response.body = png(image);
    response.contentType = "image/png";
    return response;
}

// Waits in real time for a server answer while running the virtual clock's due work on each poll.
// The condition is read after the clock has run, so it sees what that turn delivered. The result
// is false when the time runs out, hence the ASSERT_TRUE around the calls.
bool pump(platform::VirtualClock& clock, const std::function<bool()>& done, int timeoutMs = 10000)
{
    return testing_support::waitUntil(
        [&] {
            clock.runPending();
            return done();
        },
        timeoutMs);
}

// Puts the home on a plain window with scripted owners, so the tests can read what it hands over
// and what it presents. The home holds plain pointers to the editor and photo owner declared
// below, and TearDown therefore deletes it before those members go.
class HomeTest : public editor_test::EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        shown = std::make_unique<platform::ui::PresentationRecorder>(true);
        window.resize(1600, 1300);
        window.show();
        // The what's-new sheet has been seen, unless a test says otherwise.
        services().defaults().setBool(QString::fromLatin1(HomeProjectsViewController::newsShownKey), true);
    }
    void TearDown() override
    {
        // A test may have closed the home already, in which case the QPointer is null and there is
        // nothing to delete. The clock is run out before the recorder and the base fixture are
        // taken down, so late work still finds them.
        if (home)
            delete home.data();
        clock().runAll();
        shown.reset();
        EditorTest::TearDown();
    }

    // The clock runs its pending work here but is not run out, as that would also fire delayed
    // work such as the what's-new sheet, whose timing one test steps through by hand. No
    // kestruneDelegate is set, so the home starts without an owner for its window button.
    HomeProjectsViewController& presentHome()
    {
        auto* screen = new HomeProjectsViewController();
        screen->delegate = &editor;
        screen->quennelViewDelegate = &editor;
        screen->photoDelegate = &photoOwner;
        home = screen;
        platform::ui::PresentationOptions options;
        options.preferredContentSize = kTabBarPresentedSize;
        options.animated = false;
        Presenter::present(screen, &window, options);
        clock().runPending();
        return *screen;
    }

    // What the home presented, in order.
    QList<platform::ui::PresentationRecord> fromHome() const
    {
        QList<platform::ui::PresentationRecord> records;
        // The presenter is tested for null first: once the home is gone its pointer is null too,
        // and a record without a presenter would otherwise match it.
        for (const auto& record : shown->presentations)
            if (record.presenter && record.presenter == home)
                records.append(record);
        return records;
    }

    // A home that has been destroyed and one that is merely no longer presented both count as
    // closed.
    bool homeIsUp() const { return home && Presenter::isPresented(home); }

    std::unique_ptr<platform::ui::PresentationRecorder> shown;
    QWidget window;
    QPointer<HomeProjectsViewController> home;
    ScriptedEditor editor;
    ScriptedPhotoOwner photoOwner;
};

TEST_F(HomeTest, WhatsNewOpensOnceAcrossLaunches)
{
    const QString key = QString::fromLatin1(HomeProjectsViewController::newsShownKey);
    // SetUp has marked the sheet as seen; removing the key brings back the state of a first
    // launch.
    services().defaults().remove(key);
    presentHome();
    // The two steps bracket the delay: nothing at 0.4 seconds, the sheet by 0.6.
    clock().advance(0.4);
    EXPECT_TRUE(fromHome().isEmpty());
    clock().advance(0.2);
    ASSERT_EQ(fromHome().size(), 1);
    EXPECT_EQ(fromHome()[0].className, QStringLiteral("NewsViewController"));
    EXPECT_EQ(fromHome()[0].style, PresentationStyle::formSheet);
    EXPECT_EQ(fromHome()[0].preferredContentSize, QSize(700, 890));
    EXPECT_TRUE(fromHome()[0].animated);

    // Another home of the same run, and one of the next launch (the user
    // defaults read again from disk), show nothing by themselves.
    const auto sameRun = [&] {};
    // Opening the property list again discards what the defaults held in memory, so the flag is
    // found afterwards only if it had reached the disk.
    const auto nextLaunch = [&] {
        services().setDefaults(platform::UserDefaults::open(services().folders().config() +
                                                            QStringLiteral("/defaults.plist")));
    };
    for (const std::function<void()>& between : {std::function<void()>(sameRun), std::function<void()>(nextLaunch)}) {
        // The old home has to go before the next is presented, as the fixture tracks a single one.
        // fromHome then looks for records of the new home, so the sheet opened by the first does
        // not count.
        delete home.data();
        clock().runAll();
        between();
        ASSERT_TRUE(services().defaults().isPresent(key));
        presentHome();
        // Well beyond the 0.6 seconds by which the first home had shown its sheet.
        clock().advance(2);
        EXPECT_TRUE(fromHome().isEmpty());
    }
}

TEST_F(HomeTest, NewsTextFollowsTheNoticeAndItsLinkOpensOnlyOnTheWeb)
{
    // Set before the home is presented, to check that it starts from the text already held without
    // waiting for a notice.
    CloudManager::shared().newsDescription = QStringLiteral("Held before the fetch");
    HomeProjectsViewController& screen = presentHome();
    EXPECT_EQ(screen.newsTextView->text(), QStringLiteral("Held before the fetch"));

    CloudManager::shared().newsDescription = QStringLiteral("Fetched news");
    platform::NotificationCenter::shared().post(QStringLiteral("NEWS_UPDATED"));
    // Posting does not change the label at once; the new text appears when the clock runs its
    // pending work. Code that reads the label straight after a post still gets the old text.
    EXPECT_EQ(screen.newsTextView->text(), QStringLiteral("Held before the fetch"));
    clock().runPending();
    EXPECT_EQ(screen.newsTextView->text(), QStringLiteral("Fetched news"));

    struct Case {
        const char* link;
        int opened;
        int refused;
    };
    // No link at all is neither opened nor refused, a web address is opened, and a file address is
    // refused, which the recorder counts separately.
    const Case cases[] = {{"", 0, 0}, {"https://example.org/news", 1, 0}, {"file:///etc/passwd", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // Made anew for each case, so the counts start at zero.
        platform::ui::LinkRecorder links;
        CloudManager::shared().newsUrl = QString::fromLatin1(c.link);
        QTest::mouseClick(screen.newsTextView, Qt::LeftButton);
        EXPECT_EQ(links.opened.size(), c.opened);
        EXPECT_EQ(links.refused.size(), c.refused);
        if (c.opened) {
            EXPECT_EQ(links.opened[0], QUrl(QString::fromLatin1(c.link)));
        }
    }
}

TEST_F(HomeTest, StripShowsTheTenNewestProjectsReadOnce)
{
    // The number in a name is also the project's age in minutes, so by date the order is p0 to
    // p10, and p10 is the one that has to drop out of the ten.
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    // Eleven rows, listed out of date order; "p0" is the newest.
    for (int k : {5, 0, 9, 3, 10, 1, 7, 2, 8, 4, 6})
        library.objects.append(listedRow(QStringLiteral("p%1").arg(k), k));
    HomeProjectsViewController& screen = presentHome();

    ASSERT_EQ(screen.projectsCollectionView->numberOfItemsInSection(0), 10);
    // Within this test the name means the list of project names and hides the fixture's recorder.
    QStringList shown;
    for (const auto& entry : screen.objects)
        shown << QFileInfo(entry->fileURL).completeBaseName();
    EXPECT_EQ(shown, QStringList({"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9"}));

    auto* cell = static_cast<ProjectCell*>(screen.projectsCollectionView->cellForItemAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    // The cell shares the home's entry, not a copy of it: the two shared pointers are compared.
    EXPECT_EQ(cell->entry, screen.objects[0]);
    EXPECT_FALSE(cell->thumbnailImageView->image().isNull());
    EXPECT_EQ(cell->thumbnailImageView->geometry(), QRect(0, 0, 120, 120));
    // In the strip a cell is just its picture: the title and the options button are hidden, and
    // the button is disabled as well.
    EXPECT_TRUE(cell->titleLabel->isHidden());
    EXPECT_TRUE(cell->options->isHidden());
    EXPECT_FALSE(cell->options->isEnabled());
    EXPECT_EQ(cell->cellSize, 120);

    // A project made while the home is up does not join the strip.
    library.objects.append(listedRow(QStringLiteral("newest"), -5));
    // The added row is dated five minutes after p0 and would come first if the library were read
    // again. Reloading the strip asks the home for its items, and the home answers from the list
    // it already holds.
    screen.projectsCollectionView->reloadData();
    EXPECT_EQ(QFileInfo(screen.objects[0]->fileURL).completeBaseName(), QStringLiteral("p0"));
}

// The wheel over the strip scrolls the page as it does elsewhere on it; a
// sideways turn moves the strip until its end.
TEST_F(HomeTest, AnUpAndDownWheelTurnOverTheStripGoesToThePageASidewaysOneMovesTheStrip)
{
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    for (int k = 0; k < 10; ++k)
        library.objects.append(listedRow(QStringLiteral("p%1").arg(k), k));
    HomeProjectsViewController& screen = presentHome();
    QScrollBar* strip = screen.projectsCollectionView->horizontalScrollBar();
    QScrollBar* page = screen.homeScrollView->verticalScrollBar();
    // Both bars need room to move, or the checks below would say nothing about which of them took
    // the turn.
    ASSERT_GT(strip->maximum(), 0);
    ASSERT_GT(page->maximum(), 0);
    QWidget* viewport = screen.projectsCollectionView->viewport();
    // Turns the wheel over the strip's middle by `delta`, delivered as the
    // window delivers a real turn: to the widget under the pointer, then up
    // its parents until one takes it.
    const auto turn = [viewport](QPoint delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The position is mapped anew for each parent, so every widget on the way up gets the
        // strip's middle in its own coordinates. The walk ends at the first widget that both
        // handles the event and leaves it accepted.
        for (QWidget* widget = viewport; widget; widget = widget->parentWidget()) {
            const QPointF at = viewport->mapTo(widget, QPointF(viewport->width() / 2.0, viewport->height() / 2.0));
            QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), delta, Qt::NoButton, modifiers,
                              Qt::NoScrollPhase, false);
            if (QApplication::sendEvent(widget, &wheel) && wheel.isAccepted())
                return;
        }
    };
    turn(QPoint(0, -120));
    EXPECT_EQ(strip->value(), 0) << "an up-and-down turn moved the strip";
    EXPECT_GT(page->value(), 0) << "an up-and-down turn over the strip left the page where it was";
    // Taken after the page has moved, so that the sideways turns can be shown to leave it there.
    const int pageBefore = page->value();
    turn(QPoint(-120, 0));
    // A wheel delta of 120 moves the strip by 120, or to its end if that is nearer.
    EXPECT_EQ(strip->value(), std::min(120, strip->maximum()));
    // With Shift held an up-and-down turn counts as sideways: the strip goes on from 120 to 240,
    // within its range, and the page stays.
    turn(QPoint(0, -120), Qt::ShiftModifier);
    EXPECT_EQ(strip->value(), std::min(240, strip->maximum()));
    EXPECT_EQ(page->value(), pageBefore) << "a sideways turn moved the page";
    // At its end the strip keeps nothing: the turn goes on.
    strip->setValue(strip->maximum());
    turn(QPoint(-120, 0));
    EXPECT_EQ(strip->value(), strip->maximum());
}

// With nothing in the library the strip has no items and makes no cells, and presenting the home
// still succeeds.
TEST_F(HomeTest, AnEmptyLibraryShowsAnEmptyStrip)
{
    HomeProjectsViewController& screen = presentHome();
    EXPECT_EQ(screen.projectsCollectionView->numberOfItemsInSection(0), 0);
    EXPECT_TRUE(screen.projectsCollectionView->visibleCells().isEmpty());
}

TEST_F(HomeTest, ImportFileDoesWhatShowProjectsDoes)
{
    // Pointers to the two methods let one body check both, so a difference between them shows up
    // under the name of the action that caused it.
    const std::pair<const char*, void (HomeProjectsViewController::*)()> actions[] = {
        {"onShowProjects", &HomeProjectsViewController::onShowProjects},
        {"onImportFile", &HomeProjectsViewController::onImportFile}};
    for (const auto& [name, action] : actions) {
        SCOPED_TRACE(name);
        // Assigning a fresh owner sets both counts back to zero while the object stays at the same
        // address, which is the one presentHome hands to the home.
        photoOwner = ScriptedPhotoOwner();
        HomeProjectsViewController& screen = presentHome();
        EXPECT_EQ(KestruneManager::shared().menuState, MenuState::popupMode);
        (screen.*action)();
        clock().runPending();
        EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
        EXPECT_EQ(photoOwner.projectRequests, 1);
        // This is the point of the test: onImportFile asks the owner for the projects and does not
        // call importFile. That call is reached through onFiles, as the next test shows.
        EXPECT_EQ(photoOwner.imports, 0);
        EXPECT_TRUE(homeIsUp());
        // Neither action closes the home, so it is removed by hand before the next round presents
        // another.
        delete home.data();
        clock().runAll();
    }
}

TEST_F(HomeTest, FilesImportStartsOnceTheHomeHasClosed)
{
    HomeProjectsViewController& screen = presentHome();
    screen.onFiles();
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
    // The menu goes back to the editor at once, but the owner is not asked yet. After the clock
    // has run, the home is closed and the request has been made once. An import begun earlier
    // would start while the home is still up.
    EXPECT_EQ(photoOwner.imports, 0);
    clock().runPending();
    EXPECT_FALSE(homeIsUp());
    EXPECT_EQ(photoOwner.imports, 1);
}

// Each action and answer that opens a screen: what opens, how, and who owns it.
TEST_F(HomeTest, ActionsOpenTheirScreensWithTheirOwners)
{
    using Action = std::function<void(HomeProjectsViewController&)>;
    // One row per action. An empty size means that the record carries no preferred content size.
    struct Case {
        const char* name;
        Action action;
        const char* screenClass;
        PresentationStyle style;
        QSize size;
        bool animated;
        // True when the screen is presented on a later turn of the clock: the record is then
        // absent right after the action and there after runPending. False means it is presented
        // within the call itself.
        bool nextTurn;
        // For the generative screens: whether the home is their owner.
        std::optional<bool> ownedByHome;
    };
    const QSize popup(1500, 1200);
    const QSize small(700, 890);
    // Two rows differ from their neighbours. createImage opens a generator that must have no owner
    // at all, while recreateImage opens the same class owned by the home, within the call and
    // without a size.
    const Case cases[] = {
        {"onNewProject", [](auto& h) { h.onNewProject(); }, "KestruneController", PresentationStyle::overFullScreen,
         popup, false, true, true},
        {"tapNewProject ended", [](auto& h) { h.tapNewProject(Qt::GestureFinished); }, "KestruneController",
         PresentationStyle::overFullScreen, popup, false, true, true},
        {"onPortrait", [](auto& h) { h.onPortrait(); }, "KestrunePortrait", PresentationStyle::formSheet, popup,
         false, false, true},
        {"onExpand", [](auto& h) { h.onExpand(); }, "KestruneExpander", PresentationStyle::formSheet, popup, false,
         false, true},
        {"onReplace", [](auto& h) { h.onReplace(); }, "KestruneVideo", PresentationStyle::overFullScreen, popup,
         false, true, true},
        {"onReplaceX", [](auto& h) { h.onReplaceX(); }, "KestruneReplace", PresentationStyle::formSheet, popup, false,
         true, true},
        {"onRemix", [](auto& h) { h.onRemix(); }, "KestruneRemix", PresentationStyle::formSheet, popup, false, true,
         true},
        {"onAnalyze", [](auto& h) { h.onAnalyze(); }, "KestruneAnalyze", PresentationStyle::formSheet, popup, false,
         true, true},
        {"createImage", [](auto& h) { h.createImage(QStringLiteral("a red fox")); }, "KestruneController",
         PresentationStyle::overFullScreen, popup, false, true, false},
        {"recreateImage", [](auto& h) { h.recreateImage(QStringLiteral("a red fox")); }, "KestruneController",
         PresentationStyle::overFullScreen, QSize(), false, false, true},
        {"createVideo", [](auto& h) { h.createVideo(QImage()); }, "KestruneVideo", PresentationStyle::overFullScreen,
         popup, false, true, true},
        {"onWhatsNew", [](auto& h) { h.onWhatsNew(); }, "NewsViewController", PresentationStyle::formSheet, small,
         true, false, std::nullopt},
        {"onGettingStarted", [](auto& h) { h.onGettingStarted(); }, "WelcomeViewController",
         PresentationStyle::formSheet, small, true, false, std::nullopt},
        {"onShowInfo", [](auto& h) { h.onShowInfo(); }, "InfoViewController", PresentationStyle::formSheet, small,
         false, false, std::nullopt},
        {"onSettings", [](auto& h) { h.onSettings(); }, "SettingsViewController", PresentationStyle::formSheet, small,
         true, false, std::nullopt},
        {"onImportPhotos", [](auto& h) { h.onImportPhotos(); }, "platform::ui::ImagePickerViewController",
         PresentationStyle::formSheet, QSize(1300, 890), false, false, std::nullopt},
        {"onTemplates", [](auto& h) { h.onTemplates(); }, "UnsplashPhotoPicker", PresentationStyle::fullScreen,
         QSize(), false, false, std::nullopt},
    };
    HomeProjectsViewController& screen = presentHome();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Records, prompt and menu state are reset for each row, so no row can pass on what an
        // earlier one left behind.
        shown->presentations.clear();
        KestruneUser::shared().lastPrompt.clear();
        KestruneManager::shared().menuState = MenuState::popupMode;
        c.action(screen);
        EXPECT_EQ(fromHome().size(), c.nextTurn ? 0 : 1);
        clock().runPending();
        ASSERT_EQ(fromHome().size(), 1);
        // A copy, so the later checks and the dismissal do not depend on the recorder's list.
        const platform::ui::PresentationRecord record = fromHome()[0];
        EXPECT_EQ(record.className, QString::fromLatin1(c.screenClass));
        EXPECT_EQ(record.style, c.style);
        EXPECT_EQ(record.preferredContentSize, c.size);
        EXPECT_EQ(record.animated, c.animated);
        // An absent value skips this block, because those screens are not prompt screens and have
        // no such delegate. A present false still checks something: the delegate must be null.
        if (c.ownedByHome) {
            auto* tool = qobject_cast<KestrunePromptScreen*>(record.screen.data());
            ASSERT_NE(tool, nullptr);
            EXPECT_EQ(tool->delegate, *c.ownedByHome ? static_cast<KestruneDelegate*>(&screen) : nullptr);
        }
        // This picks out createImage and recreateImage, the two rows that pass a prompt, which
        // must be stored as the user's last one.
        if (QByteArray(c.name).endsWith("Image")) {
            EXPECT_EQ(KestruneUser::shared().lastPrompt, QStringLiteral("a red fox"));
        }
        // Opening a screen does not give the menu back to the editor.
        EXPECT_NE(KestruneManager::shared().menuState, MenuState::editMode);
        // The opened screen is taken down so that the next action starts from the bare home. If
        // the home had closed along with it, the ASSERT below ends the test before the reference
        // to it is used again.
        Presenter::dismiss(record.screen, false);
        clock().runPending();
        ASSERT_TRUE(homeIsUp());
    }

    // Any other state of the gesture opens nothing.
    shown->presentations.clear();
    // The finished gesture is a row of the table above; this is the same method with a gesture
    // that has merely begun.
    screen.tapNewProject(Qt::GestureStarted);
    clock().runPending();
    EXPECT_TRUE(fromHome().isEmpty());
}

TEST_F(HomeTest, GeneratedResultsGoToTheEditorAndOnlyTheToolCloses)
{
    HomeProjectsViewController& screen = presentHome();
    screen.onPortrait();
    ASSERT_EQ(fromHome().size(), 1);
    // A QPointer, because closing the tool may destroy it; the check further down accepts a
    // destroyed tool as well as one no longer presented.
    QPointer<QWidget> tool = fromHome()[0].screen;

    screen.useImage(solid(Qt::red), QStringLiteral("prompt"));
    // The picture is not handed over during the call. It reaches the editor when the clock runs,
    // by which time the tool has closed as well.
    EXPECT_TRUE(editor.images.isEmpty());
    clock().runPending();
    EXPECT_FALSE(tool && Presenter::isPresented(tool));
    EXPECT_TRUE(homeIsUp());
    ASSERT_EQ(editor.images.size(), 1);
    EXPECT_EQ(editor.images[0].image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_FALSE(editor.images[0].doSegmentation);

    // The portrait tool is gone by now, so this second answer meets a home that has nothing on top
    // of it.
    screen.openProject(listedRow(QStringLiteral("opened"), 1));
    clock().runPending();
    EXPECT_EQ(editor.openedURLs, QStringList{QStringLiteral("/nowhere/opened.vlm")});
    // With nothing presented, the home itself closed.
    EXPECT_FALSE(homeIsUp());
}

TEST_F(HomeTest, FeatureButtonsShowTheirPicturesFilled)
{
    HomeProjectsViewController& screen = presentHome();
    const QList<std::pair<QPushButton*, QString>> buttons = {
        {screen.newProjectButton, "home_create0_wide2"}, {screen.portraitButton, "home_portrait2_wide"},
        {screen.expandButton, "home_expand0_wide"},      {screen.replaceButton, "home_replace0_wide2"},
        {screen.remixButton, "home_remix0_wide"},        {screen.analyzeButton, "home_analyze11"}};
    for (const auto& [button, picture] : buttons) {
        SCOPED_TRACE(picture.toStdString());
        // The background is looked up as the button's first direct child, so a child added before
        // it would break this lookup. value(0) gives null for a button without children instead of
        // reading past the end.
        auto* background = qobject_cast<CellImageView*>(
            button->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).value(0));
        ASSERT_NE(background, nullptr);
        const QImage expected = services().resources().image(picture);
        // Two null images compare equal, so without this check a picture missing from the
        // resources would match an empty background.
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(background->image(), expected);
        EXPECT_EQ(background->contentMode(), CellImageView::ContentMode::aspectFill);
        EXPECT_EQ(background->geometry(), button->rect());
    }
}

TEST_F(HomeTest, ClosingGivesTheMenuBackAndStopsListeningForNews)
{
    const QString news = QStringLiteral("NEWS_UPDATED");
    // Compared with a count taken beforehand, as others may be listening for the same notice.
    const int before = platform::NotificationCenter::shared().observerCount(news);
    HomeProjectsViewController& screen = presentHome();
    EXPECT_EQ(platform::NotificationCenter::shared().observerCount(news), before + 1);
    QTest::mouseClick(screen.closeButton, Qt::LeftButton);
    // Checked before the clock runs: the menu state and the news observer are dealt with in the
    // click itself, while the home leaves the screen afterwards. A notice posted in between no
    // longer reaches it.
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
    EXPECT_EQ(platform::NotificationCenter::shared().observerCount(news), before);
    clock().runPending();
    EXPECT_FALSE(homeIsUp());
    // An ASSERT, because last() must not be called on an empty list.
    ASSERT_FALSE(shown->dismissals.isEmpty());
    EXPECT_EQ(shown->dismissals.last().className, QStringLiteral("HomeProjectsViewController"));
    EXPECT_TRUE(shown->dismissals.last().animated);
}

TEST_F(HomeTest, WindowButtonAsksTheOwnerAndAddsNothing)
{
    HomeProjectsViewController& screen = presentHome();
    EXPECT_TRUE(screen.expandWindowButton->isVisible());
    // Without an owner the button does nothing.
    QTest::mouseClick(screen.expandWindowButton, Qt::LeftButton);

    ScriptedWindowOwner owner;
    // Larger than the popup on both sides, so this is an answer that means maximised; even then
    // the home has nothing to present or close.
    owner.answer = QSize(2400, 1600);
    screen.kestruneDelegate = &owner;
    shown->presentations.clear();
    QTest::mouseClick(screen.expandWindowButton, Qt::LeftButton);
    EXPECT_EQ(owner.toggles, 1);
    // Gives delayed work a second to show itself; the owner's count is then read again to catch a
    // repeated request.
    clock().advance(1);
    EXPECT_TRUE(fromHome().isEmpty());
    EXPECT_TRUE(homeIsUp());
    EXPECT_EQ(owner.toggles, 1);
}

TEST_F(HomeTest, WindowSizeAnswerIsAlwaysThePopupSize)
{
    HomeProjectsViewController& screen = presentHome();
    // As an owner of other screens the home keeps no state between presses. Its answer equals the
    // popup size exactly, which the strict comparison with 1500 × 1200 treats as not maximised.
    for (int press = 0; press < 2; ++press)
        EXPECT_EQ(screen.toggleWindowSize(), QSize(1500, 1200));
}

TEST_F(HomeTest, PromotionButtonsOpenTheirConfiguredWebPages)
{
    // The addresses are in place before the home is presented. The second is left out and the
    // third is not a web address, and in both cases the button must stay hidden.
    platform::Settings& settings = services().settings();
    settings.set(QStringLiteral("promo_app1_url"), QStringLiteral("https://example.org/app1"));
    settings.set(QStringLiteral("promo_app3_url"), QStringLiteral("javascript:alert(1)"));
    settings.set(QStringLiteral("promo_app4_url"), QStringLiteral("https://example.org/app4"));
    HomeProjectsViewController& screen = presentHome();
    EXPECT_TRUE(screen.app1Button->isVisible());
    EXPECT_FALSE(screen.app2Button->isVisible());
    EXPECT_FALSE(screen.app3Button->isVisible());
    EXPECT_TRUE(screen.app4Button->isVisible());

    platform::ui::LinkRecorder links;
    screen.app1Button->click();
    screen.app4Button->click();
    // The handlers are called directly because their buttons are hidden. Between them they add one
    // refusal and open nothing, so the address is checked on opening too and not just when the
    // buttons are shown.
    screen.onApp3();
    screen.onApp2();
    EXPECT_EQ(links.opened, QList<QUrl>({QUrl("https://example.org/app1"), QUrl("https://example.org/app4")}));
    EXPECT_EQ(links.refused.size(), 1);
}

TEST_F(HomeTest, StockPhotoAddressUsesQueryItems)
{
    struct Case {
        const char* raw;
        const char* expected;
    };
    // The second row starts with a query of its own: fit=crop is replaced by fit=max instead of
    // appearing twice, the unrelated ixid=abc is kept, and the items come out in order of name.
    const Case cases[] = {
        {"https://images.example.org/photo-1", "https://images.example.org/photo-1?fit=max&fm=jpg&q=80&w=3000"},
        {"https://images.example.org/photo-2?ixid=abc&fit=crop",
         "https://images.example.org/photo-2?fit=max&fm=jpg&ixid=abc&q=80&w=3000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        const auto url = HomeProjectsViewController::stockPhotoDownloadURL(stockPhoto(QString::fromLatin1(c.raw)));
        ASSERT_TRUE(url);
        EXPECT_EQ(url->toString(), QString::fromLatin1(c.expected));
    }
    // A photo without a raw address yields no URL, so callers have to test the result before using
    // it.
    EXPECT_FALSE(HomeProjectsViewController::stockPhotoDownloadURL(stockPhoto(QString())));
}

TEST_F(HomeTest, FailedStockPhotoDownloadAlertsAndTheHomeStays)
{
    testing_support::LoopbackServer server;
    server.on(QStringLiteral("/photo"), testing_support::LoopbackServer::Response::text("busy", 500));
    platform::ui::ActionSheetRecorder alerts;
    HomeProjectsViewController& screen = presentHome();

    // The choice is reported to the home directly, with no picker on the screen, hence the null.
    screen.didSelectPhotos(nullptr, {stockPhoto(server.url(QStringLiteral("/photo")))});
    ASSERT_TRUE(pump(clock(), [&] { return !alerts.presented.isEmpty(); }));
    const platform::ui::ActionSheetRecord& alert = alerts.presented[0];
    EXPECT_EQ(alert.title, QStringLiteral("Download Error"));
    EXPECT_EQ(alert.message, QStringLiteral("Unsplash not responding. Please try again later."));
    EXPECT_EQ(alert.actionTitles, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(alert.actionStyles, QList{platform::ui::ActionSheet::ActionStyle::cancel});
    // The alert belongs to the home itself, so it appears on top of the screen that stays open.
    EXPECT_EQ(alert.presenter.data(), static_cast<QWidget*>(home.data()));
    EXPECT_TRUE(editor.images.isEmpty());
    EXPECT_TRUE(homeIsUp());
    // A failure leaves the state as it was: the menu still belongs to the popup and the user can
    // choose again.
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::popupMode);
}

TEST_F(HomeTest, DownloadedStockPhotoReachesTheEditorAndTheHomeCloses)
{
    testing_support::LoopbackServer server;
    server.on(QStringLiteral("/photo"), pngAnswer(solid(QColor(0, 0, 255), 80, 50)));
    HomeProjectsViewController& screen = presentHome();
    // Two photos are chosen, but the server has an answer for the first alone. The home keeps both
    // in its list and downloads one, which the request count below confirms.
    screen.didSelectPhotos(nullptr, {stockPhoto(server.url(QStringLiteral("/photo"))),
                                     stockPhoto(server.url(QStringLiteral("/other")))});
    ASSERT_TRUE(pump(clock(), [&] { return !editor.images.isEmpty(); }));
    clock().runPending();
    EXPECT_EQ(screen.photos.size(), 2);
    ASSERT_EQ(editor.images.size(), 1);
    EXPECT_EQ(editor.images[0].image.size(), QSize(80, 50));
    // Stock photos are handed over with segmentation on, whereas generated pictures and photos
    // picked from the library come with it off.
    EXPECT_TRUE(editor.images[0].doSegmentation);
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
    EXPECT_FALSE(homeIsUp());

    ASSERT_EQ(server.requestCount(), 1);
    const auto request = server.lastRequest();
    EXPECT_EQ(request.path, QStringLiteral("/photo"));
    // The sizing items really travel with the request and are not merely part of the address built
    // for it.
    EXPECT_EQ(request.query, (QList<QPair<QString, QString>>{
                                 {"fit", "max"}, {"fm", "jpg"}, {"q", "80"}, {"w", "3000"}}));
}

TEST_F(HomeTest, ANewStockPhotoChoiceCancelsTheEarlierDownload)
{
    // The earlier photo would arrive first: it must not reach the editor.
    testing_support::LoopbackServer server;
    // Left running, the first download would answer after 300 ms, well ahead of the second at 900.
    // The wait below ends at the first picture to arrive, so a red one would be caught.
    auto first = pngAnswer(solid(Qt::red));
    first.delayMs = 300;
    auto second = pngAnswer(solid(Qt::green));
    second.delayMs = 900;
    server.on(QStringLiteral("/first"), first);
    server.on(QStringLiteral("/second"), second);
    HomeProjectsViewController& screen = presentHome();
    screen.didSelectPhotos(nullptr, {stockPhoto(server.url(QStringLiteral("/first")))});
    screen.didSelectPhotos(nullptr, {stockPhoto(server.url(QStringLiteral("/second")))});
    ASSERT_TRUE(pump(clock(), [&] { return !editor.images.isEmpty(); }));
    // One picture, and a green one: the cancelled download has handed over nothing.
    ASSERT_EQ(editor.images.size(), 1);
    EXPECT_EQ(editor.images[0].image.pixelColor(0, 0), QColor(Qt::green));
}

TEST_F(HomeTest, PhotoPickerOpensOnTheLibraryFolderAndHandsThePickedPhotoOver)
{
    const QString folder = platform::PhotoLibrary::shared().folder();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString picture = folder + QStringLiteral("/beach.png");
    ASSERT_TRUE(solid(QColor(200, 120, 0), 40, 30).save(picture));

    HomeProjectsViewController& screen = presentHome();
    screen.onImportPhotos();
    ASSERT_EQ(fromHome().size(), 1);
    QPointer<platform::ui::ImagePickerViewController> picker =
        qobject_cast<platform::ui::ImagePickerViewController*>(fromHome()[0].screen.data());
    ASSERT_TRUE(picker);
    // Canonical paths resolve symbolic links, so two spellings of the same folder still compare
    // equal.
    EXPECT_EQ(QDir(picker->fileDialog()->directory()).canonicalPath(), QDir(folder).canonicalPath());

    // A cancel closes the picker only.
    picker->wasCancelled();
    clock().runPending();
    EXPECT_FALSE(picker && Presenter::isPresented(picker));
    // Even a cancel gives the menu back to the editor, although the home stays up.
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
    EXPECT_TRUE(homeIsUp());

    // Put back to the popup state because the cancel has changed it; otherwise the last check of
    // the menu would pass without the pick doing anything. The records are cleared so that index 0
    // is the second picker.
    KestruneManager::shared().menuState = MenuState::popupMode;
    shown->presentations.clear();
    screen.onImportPhotos();
    picker = qobject_cast<platform::ui::ImagePickerViewController*>(fromHome()[0].screen.data());
    ASSERT_TRUE(picker);
    picker->documentsPicked({picture});
    // Runs the clock out, so both the handing over of the photo and the closing of the home are
    // complete before the checks.
    clock().runAll();
    ASSERT_EQ(editor.images.size(), 1);
    EXPECT_EQ(editor.images[0].image.size(), QSize(40, 30));
    EXPECT_FALSE(editor.images[0].doSegmentation);
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
    EXPECT_FALSE(homeIsUp());
}

} // namespace
