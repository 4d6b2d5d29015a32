// The Create menu: its items and keys, where it sits in the menu bar, that
// it opens its screens only in the edit state, each as a popup-sized form
// sheet over the editor with the menu owner as the screen's owner, and what
// the owner does with the prompts, pictures and projects handed to it.
#include "CoordinatorFixture.h"

#include "ai/image/KestruneController.h"
#include "ai/screens/KestruneVideo.h"
#include "app/CreateMenu.h"
#include "app/MenuCommands.h"
#include "browse/explore/ExploreViewHost.h"
#include "browse/home/HomeProjectsViewController.h"
#include "browse/home/ImageGalleryView.h"
#include "browse/home/ProjectsViewController.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/ui/PopupContentSize.h"
#include "storage/PDLEntry.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

class CreateMenuTest : public CoordinatorFixture {
protected:
    // The base set-up runs first because the next line uses its app and editor. Menu handlers
    // reach the editor through mvc.
    void SetUp() override
    {
        CoordinatorFixture::SetUp();
        app->mvc = editor.get();
    }

    // Plain actions have no menu, so that is checked before the title is read. The result is null
    // when no menu matches, and callers assert on it before use.
    static QMenu* menuTitled(QMenuBar* bar, const QString& title)
    {
        for (QAction* action : bar->actions())
            if (action->menu() && action->menu()->title() == title)
                return action->menu();
        return nullptr;
    }

    // The text must match exactly, including the single ellipsis character that ends the Create
    // titles.
    static QAction* item(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // Opens the screen of `which` as the menu does and lets it come up.
    QWidget* open(CreateScreen which)
    {
        // Part of the presentation waits for later turns of the test clock, so the clock is run
        // before the host is handed back. Callers keep the host in a QPointer, because closing the
        // screen deletes it.
        QWidget* host = CreateMenuOwner::present(which, editor.get());
        clock().runAll();
        return host;
    }

    // One flat colour at a fixed size, so two pictures made with the same colour compare equal
    // pixel by pixel.
    static QImage picture(QColor colour)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
};

} // namespace

TEST(CreateMenuCommands, ItemsKeysAndTheEditStateOnly)
{
    QStringList titles;
    for (const CreateCommand& command : createMenuCommands())
        titles << command.title;
    // The order counts as well as the wording, since the menu shows the commands in the order of
    // this list.
    EXPECT_EQ(titles, QStringList({QStringLiteral("Explore\u2026"), QStringLiteral("Image Gallery\u2026"),
                                   QStringLiteral("Classic Home\u2026"), QStringLiteral("Classic Projects\u2026"),
                                   QStringLiteral("Video Effects\u2026"), QStringLiteral("Video Queue\u2026")}));
    // The first command alone has a key; the loop therefore starts at 1 and expects an empty
    // sequence for the others.
    EXPECT_EQ(createMenuCommands().first().key, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    for (qsizetype i = 1; i < createMenuCommands().size(); ++i)
        EXPECT_TRUE(createMenuCommands().at(i).key.isEmpty()) << titles.at(i).toStdString();
    EXPECT_TRUE(createCommandAvailable(MenuState::editMode));
    for (MenuState state : {MenuState::popupMode, MenuState::editModeText, MenuState::editModeMask})
        EXPECT_FALSE(createCommandAvailable(state)) << int(state);
}

TEST_F(CreateMenuTest, TheMenuFollowsEditAndOpensItsScreensOnlyInTheEditState)
{
    QMainWindow window;
    app->buildMenuWithBuilder(window.menuBar());
    QStringList menus;
    for (QAction* action : window.menuBar()->actions())
        menus << action->text();
    const qsizetype edit = menus.indexOf(QStringLiteral("Edit"));
    // Both bounds are asserted before the neighbour is read, because at() must not be given an
    // index outside the list.
    ASSERT_GE(edit, 0);
    ASSERT_LT(edit + 1, menus.size());
    EXPECT_EQ(menus.at(edit + 1), QStringLiteral("Create"));
    QMenu* create = menuTitled(window.menuBar(), QStringLiteral("Create"));
    ASSERT_NE(create, nullptr);
    QAction* explore = item(create, QStringLiteral("Explore\u2026"));
    ASSERT_NE(explore, nullptr);

    // Outside the edit state the items are greyed and do nothing.
    KestruneManager::shared().menuState = MenuState::popupMode;
    // The menu is never popped up in the test, so its signal is sent by hand; that is the moment
    // when the items take their enabled state.
    emit create->aboutToShow();
    for (QAction* action : create->actions())
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    emit create->aboutToHide();
    // Triggered after the menu has closed, as a shortcut key would do it: the state must be
    // checked when the command runs, not just when the menu is shown.
    explore->trigger();
    clock().runAll();
    EXPECT_TRUE(recorder->presentations.isEmpty());

    KestruneManager::shared().menuState = MenuState::editMode;
    // The same menu object is opened again without a rebuild, so the new state has to be picked up
    // on showing.
    emit create->aboutToShow();
    for (QAction* action : create->actions())
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    explore->trigger();
    clock().runAll();
    ASSERT_EQ(recorder->presentations.size(), 1);
    EXPECT_EQ(recorder->presentations.first().className, QStringLiteral("ExploreViewHost"));
}

TEST_F(CreateMenuTest, EachItemPresentsItsHostOverTheEditorWithTheOwner)
{
    struct Row {
        CreateScreen screen;
        const char* className;
    };
    // One row for each Create screen, with the class name that the presentation recorder should
    // see for its host.
    const Row rows[] = {
        {CreateScreen::explore, "ExploreViewHost"},
        {CreateScreen::imageGallery, "ImageGalleryView"},
        {CreateScreen::classicHome, "HomeProjectsViewController"},
        {CreateScreen::classicProjects, "ProjectsViewController"},
        {CreateScreen::videoEffects, "CreateVideoViewHost"},
        {CreateScreen::videoQueue, "VideoQueueViewHost"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.className);
        // Records of the previous row are dropped, so that first() below is the presentation of
        // this row's host and not an older one.
        recorder->presentations.clear();
        KestruneManager::shared().menuState = MenuState::editMode;
        // The QPointer becomes null when the host is deleted, which the end of the loop relies on.
        QPointer<QWidget> host = open(row.screen);
        ASSERT_TRUE(host);
        ASSERT_FALSE(recorder->presentations.isEmpty());
        const platform::ui::PresentationRecord& shown = recorder->presentations.first();
        EXPECT_EQ(shown.className, QString::fromLatin1(row.className));
        EXPECT_EQ(shown.style, platform::ui::PresentationStyle::formSheet);
        // The popup size is asked for whatever size the editor has; fitting it to the window is a
        // separate matter.
        EXPECT_EQ(shown.preferredContentSize, QSize(1500, 1200));
        EXPECT_FALSE(shown.animated);
        EXPECT_EQ(shown.presenter, editor.get());
        // The video effects screen takes the text-editing state as it comes into view.
        EXPECT_EQ(KestruneManager::shared().menuState,
                  row.screen == CreateScreen::videoEffects ? MenuState::editModeText : MenuState::popupMode);

        // The owner is found from the host, so no test has to keep a pointer to the owner of a
        // screen.
        CreateMenuOwner* owner = CreateMenuOwner::ownerOf(host);
        ASSERT_NE(owner, nullptr);
        // Only the cast that fits the row's host succeeds, so each row checks the delegates of its
        // own screen. The owner has several interfaces as bases, and the cast picks the one that
        // the field holds.
        if (auto* explore = qobject_cast<ExploreViewHost*>(host.data())) {
            EXPECT_EQ(explore->delegate, static_cast<KestruneDelegate*>(owner));
        }
        if (auto* gallery = qobject_cast<ImageGalleryView*>(host.data())) {
            EXPECT_EQ(gallery->delegate, static_cast<KestruneDelegate*>(owner));
        }
        if (auto* home = qobject_cast<HomeProjectsViewController*>(host.data())) {
            EXPECT_EQ(home->kestruneDelegate, static_cast<KestruneDelegate*>(owner));
            // This delegate is the editor itself and not the menu owner, unlike the one above.
            EXPECT_EQ(home->quennelViewDelegate, static_cast<QuennelViewDelegate*>(editor.get()));
        }
        if (auto* projects = qobject_cast<ProjectsViewController*>(host.data())) {
            // Projects and generated images arrive through two interfaces, and the same owner has
            // to stand behind both.
            EXPECT_EQ(projects->delegate, static_cast<ProjectDelegate*>(owner));
            EXPECT_EQ(projects->kestruneDelegate, static_cast<KestruneDelegate*>(owner));
        }

        // Closing the host gives the menu back to the editor.
        platform::ui::Presenter::dismiss(host, false);
        clock().runAll();
        // Objects given to deleteLater go only when their deferred delete event is handled. The
        // test clock does not do that, so the events are sent here; without them the host would
        // still exist at the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(host);
        // This holds for the video effects screen too, which left the text-editing state behind
        // instead of the popup state.
        EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
    }
}

TEST_F(CreateMenuTest, APromptOpensTheImageScreenAndAPictureTheVideoScreenOverTheHost)
{
    QPointer<QWidget> host = open(CreateScreen::explore);
    CreateMenuOwner* owner = CreateMenuOwner::ownerOf(host);
    ASSERT_NE(owner, nullptr);

    // The prompt must not close the host: the image screen goes on top, and the stack becomes
    // editor, Explore, image screen.
    owner->recreateImage(QStringLiteral("a harbour in fog"));
    clock().runAll();
    auto* image = qobject_cast<KestruneController*>(platform::ui::Presenter::topmostPresented(editor.get()));
    ASSERT_NE(image, nullptr);
    // Topmost alone would not show what lies beneath, so the presenting screen is checked as well.
    EXPECT_EQ(platform::ui::Presenter::presentingScreen(image), host.data());
    EXPECT_EQ(platform::ui::Presenter::style(image), platform::ui::PresentationStyle::formSheet);
    EXPECT_EQ(platform::ui::Presenter::preferredContentSize(image), QSize(1500, 1200));
    EXPECT_EQ(image->delegate, static_cast<KestruneDelegate*>(owner));
    EXPECT_EQ(image->textView->toPlainText(), QStringLiteral("a harbour in fog"));

    const QImage still = picture(Qt::darkCyan);
    // The same owner serves the whole stack, so the video screen is presented from the image
    // screen and not from the host or the editor.
    owner->createVideo(still);
    clock().runAll();
    auto* video = qobject_cast<KestruneVideo*>(platform::ui::Presenter::topmostPresented(editor.get()));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(platform::ui::Presenter::presentingScreen(video), image);
    EXPECT_EQ(video->delegate, static_cast<KestruneDelegate*>(owner));
    // The picture is already loaded when the screen comes up; the user does not have to pick it
    // again.
    EXPECT_TRUE(video->imageLoaded);
}

TEST_F(CreateMenuTest, APictureOrAProjectGoesToTheEditorAndTheHostCloses)
{
    const QImage red = picture(Qt::red);
    // Made before any screen opens. Creating a project does not make it the current one, so the
    // last check of this test can pass only through editProject.
    const std::optional<QString> project = KestruneManager::shared().createProject(red, QStringLiteral("red"), {});
    ASSERT_TRUE(project.has_value());

    QPointer<QWidget> host = open(CreateScreen::explore);
    // useImage hands the picture to the editor and closes the host; both are checked, along with
    // the menu state, which must return to edit.
    CreateMenuOwner::ownerOf(host)->useImage(picture(Qt::green), QStringLiteral("green"));
    clock().runAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(host);
    EXPECT_EQ(editor->imageView->image(), picture(Qt::green));
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);

    host = open(CreateScreen::classicProjects);
    // The entry carries just the project's path, which is enough for the owner to open it.
    auto entry = std::make_shared<PDLEntry>(*project, nullptr, 0, std::nullopt);
    CreateMenuOwner::ownerOf(host)->editProject(entry);
    clock().runAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(host);
    // The current document is known by its file name, without the directory.
    EXPECT_EQ(DocumentManager::sharedDocumentManager().currentDocName, QFileInfo(*project).fileName());
}

TEST_F(CreateMenuTest, TheWindowSizeButtonSwitchesTheHostBetweenPopupAndTheWholeWindow)
{
    // The editor column may be smaller than the popup: expanding still
    // fills the window, and the next press brings the popup size back.
    for (const QSize editorSize : {QSize(710, 681), QSize(1800, 1300)}) {
        SCOPED_TRACE(editorSize.width());
        editor->resize(editorSize);
        QPointer<QWidget> host = open(CreateScreen::imageGallery);
        CreateMenuOwner* owner = CreateMenuOwner::ownerOf(host);
        ASSERT_NE(owner, nullptr);
        // The return value is the size the host has been switched to, which the screen's button
        // can act on. The first press after opening expands.
        EXPECT_EQ(owner->toggleWindowSize(), kWholeWindowContentSize);
        EXPECT_EQ(host->geometry(), host->parentWidget()->rect());
        EXPECT_TRUE(editor->isMaximized);
        // The choice is kept in two places, the editor's flag and the stored default, and both
        // must change with every press.
        EXPECT_TRUE(platform::UserDefaults::shared().boolValue(QStringLiteral("WINDOW_SIZE_KEY")));
        EXPECT_EQ(owner->toggleWindowSize(), QSize(1500, 1200));
        EXPECT_EQ(platform::ui::Presenter::preferredContentSize(host), QSize(1500, 1200));
        EXPECT_FALSE(editor->isMaximized);
        EXPECT_FALSE(platform::UserDefaults::shared().boolValue(QStringLiteral("WINDOW_SIZE_KEY")));
        // A third press leaves the host expanded when it is closed. The next round still expects
        // its first press to expand, so a new screen has to start at popup size whatever the last
        // one left.
        EXPECT_EQ(owner->toggleWindowSize(), kWholeWindowContentSize);
        platform::ui::Presenter::dismiss(host, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clock().runAll();
    }
}

// A Create item chosen while a Create screen is up (the menu state can be
// back at edit while a screen over it closed) replaces that screen instead of
// stacking a second one over it, and the menus stay those of the new screen.
TEST_F(CreateMenuTest, ASecondItemReplacesTheCreateScreenInsteadOfStackingOne)
{
    QPointer<QWidget> explore = open(CreateScreen::explore);
    ASSERT_TRUE(explore);
    // Opening Explore moved the state to popup; it is set back by hand to stand for the case
    // described above.
    KestruneManager::shared().menuState = MenuState::editMode;
    QPointer<QWidget> effects = open(CreateScreen::videoEffects);
    ASSERT_TRUE(effects);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    clock().runAll();
    // The old screen may be deleted already or only dismissed, and either will do. The pointer is
    // tested first because it is null after deletion.
    EXPECT_FALSE(explore && platform::ui::Presenter::isPresented(explore));
    EXPECT_TRUE(platform::ui::Presenter::isPresented(effects));
    EXPECT_EQ(platform::ui::Presenter::topmostPresented(editor.get()), effects.data());
    // The new screen hangs from the editor directly, so nothing of the replaced one remains
    // between them.
    EXPECT_EQ(platform::ui::Presenter::presentingScreen(effects), editor.get());
    // The replaced screen's going leaves the menus of the screen now up (the
    // video effects screen takes the text-editing state as it shows).
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editModeText);

    platform::ui::Presenter::dismiss(effects, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    clock().runAll();
    // One dismissal is enough to reach the editor again, which shows that no second Create screen
    // was left underneath.
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
}
