// The menu bar: availability by menu state and undo stacks, the groups each
// state builds, and that every command reaches its handler.
#include "CoordinatorFixture.h"

#include "app/MainMenuSystem.h"
#include "app/MenuCommands.h"
#include "app/QuennelViewController.h"
#include "platform/settings/Settings.h"
#include "settings/SettingsViewController.h"
#include "widgets/feedback/alerts/AlertControllerBase.h"

#include <algorithm>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

class MenuBarTest : public CoordinatorFixture {
protected:
    // The commands that need the editor go through mvc; with it null they do nothing, as a later
    // test shows.
    void SetUp() override
    {
        CoordinatorFixture::SetUp();
        app->mvc = editor.get();
    }

    // Null when the bar has no such menu. The bar is searched on every call, so after a rebuild
    // the caller gets the present menu and not a stale one.
    QMenu* menu(QMenuBar* bar, const QString& title)
    {
        for (QAction* action : bar->actions()) {
            if (action->menu() && action->menu()->title() == title)
                return action->menu();
        }
        return nullptr;
    }

    // Separators are written as a bar, so that one list comparison checks the items, their order
    // and the borders between the groups.
    QStringList titles(QMenu* menu)
    {
        QStringList out;
        for (QAction* action : menu->actions())
            out.append(action->isSeparator() ? QStringLiteral("|") : action->text());
        return out;
    }

    // A fresh identifier makes each call a change to a new element, recorded as an addition that
    // can be undone.
    void pushUndoStep()
    {
        ElementState state;
        state.id = QUuid::createUuid();
        ElementStore::shared().update(state, false, StateChangeType::elementAdd);
    }
};

} // namespace

TEST(MenuAvailability, EachStateEnablesExactlyItsCommands)
{
    using A = MenuAction;
    const QList<A> file = {A::onFileOpen, A::onFileNew, A::onSave, A::onSaveAs, A::onOpen, A::onExportImage,
                           A::onExportProject};
    const QList<A> copyPaste = {A::onEditCopy, A::onEditPaste};
    // These stay available in every state, even while a popup covers the editor.
    const QList<A> always = {A::onAppSettings, A::increaseSize, A::sizeToFit, A::decreaseSize, A::onLayers,
                             A::onMoreApps, A::checkUpdate, A::onInstagram, A::onDuplicate, A::onHelp};
    struct Row {
        MenuState state;
        bool file, copyPaste, undoWithSteps;
    };
    // Copy and paste differ from undo in the text state: text fields need the first two, while the
    // element history must not change during typing.
    const Row rows[] = {
        {MenuState::editMode, true, true, true},
        {MenuState::popupMode, false, false, false},
        {MenuState::editModeMask, false, false, false},
        {MenuState::editModeText, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.state));
        // The last two arguments say that the undo stack and the redo stack are empty. Both are
        // false here, so the menu state alone decides.
        for (A action : file)
            EXPECT_EQ(menuActionAvailable(action, row.state, false, false), row.file) << menuActionName(action).toStdString();
        for (A action : copyPaste)
            EXPECT_EQ(menuActionAvailable(action, row.state, false, false), row.copyPaste);
        // Both stacks are given as empty, to show that these commands do not depend on them.
        for (A action : always)
            EXPECT_TRUE(menuActionAvailable(action, row.state, true, true)) << menuActionName(action).toStdString();
        // Each command looks at its own stack only: undo gets a filled undo stack and an empty
        // redo stack, and redo the reverse.
        EXPECT_EQ(menuActionAvailable(A::onUndo2, row.state, false, true), row.undoWithSteps);
        EXPECT_EQ(menuActionAvailable(A::onRedo2, row.state, true, false), row.undoWithSteps);
        // With its own stack empty a command is off in every state, the edit state included, even
        // if the other stack has steps.
        EXPECT_FALSE(menuActionAvailable(A::onUndo2, row.state, true, false));
        EXPECT_FALSE(menuActionAvailable(A::onRedo2, row.state, false, true));
    }
}

TEST(MenuCommandsTable, KeysAndGroups)
{
    struct Row {
        MenuAction action;
        QKeySequence key;
        const char* group;
    };
    // Go by the keys and not by the action names: onFileOpen is the New command with Ctrl+N, and
    // onFileNew is the Open command with Ctrl+O. An empty sequence means that the command has no
    // key.
    const Row rows[] = {
        {MenuAction::onAppSettings, QKeySequence(Qt::CTRL | Qt::Key_Comma), ".menus.preferences"},
        {MenuAction::onFileOpen, QKeySequence(Qt::CTRL | Qt::Key_N), ".menus.newMenu"},
        {MenuAction::onFileNew, QKeySequence(Qt::CTRL | Qt::Key_O), ".menus.openMenu"},
        {MenuAction::onSave, QKeySequence(Qt::CTRL | Qt::Key_S), ".menus.saveMenu"},
        {MenuAction::onExportImage, QKeySequence(), ".menus.exportMenu"},
        {MenuAction::onRedo2, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), ".menus.undoRedo"},
        {MenuAction::increaseSize, QKeySequence(Qt::CTRL | Qt::Key_Plus), ".menus.sizeMenu"},
        {MenuAction::onLayers, QKeySequence(Qt::CTRL | Qt::Key_L), ".menus.layers"},
        {MenuAction::onInstagram, QKeySequence(), ".menus.social"},
    };
    for (const Row& row : rows) {
        const MenuCommand* command = menuCommand(row.action);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->key, row.key) << command->title.toStdString();
        // The table holds only the end of the group identifier; the built menu puts the
        // application's prefix before it.
        EXPECT_EQ(command->groupSuffix, QString::fromLatin1(row.group));
    }
    // The rows above check nine commands, so this count is what notices one added to or taken from
    // the rest of the table.
    EXPECT_EQ(menuCommands().size(), 16);
}

TEST_F(MenuBarTest, EditModeBuildsTheApplicationGroups)
{
    QMainWindow window;
    app->installMenuBar(&window);
    QMenuBar* bar = window.menuBar();
    // Asserted first because titles() reads the menu without a null check.
    ASSERT_NE(menu(bar, "File"), nullptr);
    // The list stands in parentheses because the macro would otherwise split its arguments at the
    // commas inside the braces.
    EXPECT_EQ(titles(menu(bar, "File")),
              (QStringList{"New", "|", "Open", "|", "Save", "|", "Export Image", "|", "Import from Photos\u2026"}));
    EXPECT_EQ(titles(menu(bar, "Edit")), (QStringList{"Undo", "Redo", "|", "Copy", "Paste"}));
    EXPECT_EQ(titles(menu(bar, "View")), (QStringList{"Enter Full Screen", "|", "Zoom In", "Zoom To Fit", "Zoom Out", "|", "Show Sidebar"}));
    EXPECT_EQ(titles(menu(bar, "Window")), (QStringList{"Minimize", "|", "Layers"}));
    QMenu* help = menu(bar, "Help");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->objectName(), QStringLiteral("com.vistaloom.menus.help"));
    EXPECT_EQ(titles(help), (QStringList{"More Apps...", "Download latest version...", "|", "Find us on Instagram", "|",
                                         "Tutorial", "Introduction", "About Vistaloom"}));
    EXPECT_EQ(titles(menu(bar, "Vistaloom")), (QStringList{"Preferences...", "|", "Quit Vistaloom"}));
    const QAction* quit = menu(bar, "Vistaloom")->actions().last();
    EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The role lets Qt move the item into the application menu on macOS, whatever its title is.
    EXPECT_EQ(quit->menuRole(), QAction::QuitRole);
    // Each item carries the full identifier of its group as a property: the prefix com.vistaloom
    // followed by the table's .menus.newMenu.
    EXPECT_EQ(menu(bar, "File")->actions().first()->property("menuIdentifier").toString(),
              QStringLiteral("com.vistaloom.menus.newMenu"));
}

TEST_F(MenuBarTest, TextStateKeepsTheStandardEditMenuAndRebuildFollowsTheState)
{
    QMainWindow window;
    app->installMenuBar(&window);
    // The setter is used here, not the plain field, because it also asks for the rebuild. The
    // rebuild waits for a later turn, hence the clock run before the menu is looked up.
    KestruneManager::shared().setMenuState(MenuState::editModeText);
    clock().runAll();
    QMenu* edit = menu(window.menuBar(), "Edit");
    ASSERT_NE(edit, nullptr);
    // Text editing needs Cut, Delete and Select All, which the edit state leaves out.
    EXPECT_EQ(titles(edit), (QStringList{"Undo", "Redo", "|", "Cut", "Copy", "Paste", "Delete", "Select All"}));
    // Undo and redo are unavailable in the text state.
    emit edit->aboutToShow();
    EXPECT_FALSE(edit->actions()[0]->isEnabled());

    // Importing a photo is for the editor only.
    QMenu* file = menu(window.menuBar(), "File");
    emit file->aboutToShow();
    // The last File item is the import from Photos. Its state is refreshed when the menu is about
    // to show, so the signal has to come before this check.
    EXPECT_FALSE(file->actions().last()->isEnabled());
    emit file->aboutToHide();

    KestruneManager::shared().setMenuState(MenuState::editMode);
    clock().runAll();
    EXPECT_EQ(titles(menu(window.menuBar(), "Edit")), (QStringList{"Undo", "Redo", "|", "Copy", "Paste"}));
    // Looked up again, since the pointer from before the change of state may belong to a menu that
    // the rebuild replaced.
    file = menu(window.menuBar(), "File");
    emit file->aboutToShow();
    EXPECT_TRUE(file->actions().last()->isEnabled());
}

TEST_F(MenuBarTest, UndoFollowsTheStackWithoutARebuild)
{
    QMainWindow window;
    app->installMenuBar(&window);
    QMenu* edit = menu(window.menuBar(), "Edit");
    // The step is added after the menu was built, so the item can be enabled only by a refresh on
    // showing.
    pushUndoStep();
    emit edit->aboutToShow();
    // Index 0 is Undo and index 1 is Redo.
    EXPECT_TRUE(edit->actions()[0]->isEnabled());
    EXPECT_FALSE(edit->actions()[1]->isEnabled());
    const int rebuilds = MainMenuSystem::main().rebuildCount();
    // Undoing moves the only step to the redo stack, so the two items swap their states when the
    // menu is shown again.
    edit->actions()[0]->trigger();
    EXPECT_TRUE(ElementStore::shared().undoStack.isEmpty());
    emit edit->aboutToShow();
    EXPECT_FALSE(edit->actions()[0]->isEnabled());
    EXPECT_TRUE(edit->actions()[1]->isEnabled());
    // An unchanged count proves that the items were updated in place. This also keeps the edit
    // pointer valid through the whole test.
    EXPECT_EQ(MainMenuSystem::main().rebuildCount(), rebuilds);
}

TEST_F(MenuBarTest, CommandsReachTheirHandlers)
{
    // Three addresses are web links and the fourth uses a script scheme, so the same run shows
    // both what is opened and what is refused.
    services().settings().set(QStringLiteral("more_apps_url"), QStringLiteral("https://example.org/apps"));
    services().settings().set(QStringLiteral("latest_version_url"), QStringLiteral("https://example.org/latest"));
    services().settings().set(QStringLiteral("instagram_url"), QStringLiteral("https://example.org/social"));
    services().settings().set(QStringLiteral("help_url"), QStringLiteral("javascript:alert(1)"));

    app->perform(MenuAction::onFileOpen);  // "New": the tab bar
    clock().runAll();
    EXPECT_TRUE(presentedClasses().contains(QStringLiteral("QuennelViewController")));
    // Each screen is closed before the next command, which then starts from the bare editor again.
    platform::ui::Presenter::dismiss(recorder->presentations.last().screen, false);
    clock().runAll();

    app->perform(MenuAction::onFileNew);  // "Open": the image picker
    clock().runAll();
    ASSERT_EQ(picker->requests().size(), 1);
    EXPECT_EQ(picker->requests()[0].typeIdentifiers, MainViewController::imagePickerTypes());
    // Answering with no file ends the request as a cancelled picker would, and the editor's
    // picture stays as it is.
    picker->respond(std::nullopt);
    clock().runAll();

    app->perform(MenuAction::onAppSettings);
    clock().runAll();
    EXPECT_EQ(recorder->presentations.last().className, QStringLiteral("SettingsViewController"));
    EXPECT_EQ(recorder->presentations.last().preferredContentSize, QSize(700, 890));
    platform::ui::Presenter::dismiss(recorder->presentations.last().screen, false);
    clock().runAll();

    // Starting from the identity makes the factors readable: each step up multiplies by 1.1, so
    // three give 1.1 x 1.1 x 1.1 = 1.331.
    editor->imageView->setTransform(QTransform());
    app->perform(MenuAction::increaseSize);
    app->perform(MenuAction::increaseSize);
    app->perform(MenuAction::increaseSize);
    EXPECT_NEAR(editor->imageView->transform().m11(), 1.331, 1e-9);
    app->perform(MenuAction::decreaseSize);
    // A step down multiplies by 0.9 and does not divide by 1.1, so it is no exact inverse: 1.331
    // becomes 1.1979, not 1.21.
    EXPECT_NEAR(editor->imageView->transform().m11(), 1.331 * 0.9, 1e-9);
    // Fit: a 500 x 500 picture takes 0.8 of the tighter ratio of the area
    // the bars leave for it, centred in that area.
    editor->imageView->setBounds(QRectF(0, 0, 500, 500));
    app->perform(MenuAction::sizeToFit);
    const QRectF area(editor->photoArea());
    ASSERT_FALSE(area.isEmpty());
    // For example, an area of 1000 x 800 would give 0.8 x 800 / 500 = 1.28. The result is an
    // absolute scale, so the zoom steps made before must not show in it.
    const double fit = 0.8 * std::min(area.width(), area.height()) / 500.0;
    EXPECT_NEAR(editor->imageView->transform().m11(), fit, 1e-9);
    EXPECT_NEAR(editor->imageView->transform().m22(), fit, 1e-9);
    EXPECT_EQ(editor->imageView->center(), area.center());

    pushUndoStep();
    app->perform(MenuAction::onUndo2);
    // Undo moves the step to the redo stack, and the redo below moves it back, so each stack in
    // turn holds exactly one.
    EXPECT_EQ(ElementStore::shared().redoStack.size(), 1);
    app->perform(MenuAction::onRedo2);
    EXPECT_EQ(ElementStore::shared().undoStack.size(), 1);

    app->perform(MenuAction::onMoreApps);
    app->perform(MenuAction::checkUpdate);
    app->perform(MenuAction::onInstagram);
    app->perform(MenuAction::onHelp);  // not a web address: nothing opens
    // The list also fixes the order and shows that each command opened its own address, once.
    EXPECT_EQ(links.opened, (QList<QUrl>{QUrl("https://example.org/apps"), QUrl("https://example.org/latest"),
                                         QUrl("https://example.org/social")}));
    EXPECT_EQ(links.refused, QList<QUrl>{QUrl("javascript:alert(1)")});
}

TEST_F(MenuBarTest, UnavailableCommandsAndPasteOutsideEditModeDoNothing)
{
    // A picture is put on the pasteboard so that paste would have something to insert; with
    // nothing there the checks would prove little.
    platform::ui::Pasteboard::general().setImage(QImage(4, 4, QImage::Format_RGB32));
    KestruneManager::shared().menuState = MenuState::popupMode;
    // perform is called directly, past any greyed menu item, so the refusal has to come from the
    // command's own check.
    app->perform(MenuAction::onFileNew);
    app->perform(MenuAction::onEditPaste);
    clock().runAll();
    EXPECT_TRUE(picker->requests().isEmpty());
    EXPECT_TRUE(recorder->presentations.isEmpty());

    // Available in the text state, but paste only acts in editMode.
    KestruneManager::shared().menuState = MenuState::editModeText;
    app->perform(MenuAction::onEditPaste);
    clock().runAll();
    // A paste that went ahead or complained would show an alert under the editor; none may appear.
    EXPECT_EQ(editor->findChildren<AlertControllerBase*>().size(), 0);

    // Without an editor every forwarding handler is a no-op.
    KestruneManager::shared().menuState = MenuState::editMode;
    // The state is edit again, so availability no longer stops the command and only the missing
    // editor does.
    app->mvc = nullptr;
    app->perform(MenuAction::onFileNew);
    clock().runAll();
    EXPECT_TRUE(picker->requests().isEmpty());
}

// The Help menu's link items are greyed while their address is unset or is no
// web address, and do nothing then (by key too); set, they are there.
TEST_F(MenuBarTest, HelpLinkItemsAreOffWhileTheirAddressIsUnset)
{
    QMainWindow window;
    app->installMenuBar(&window);
    QMenu* help = menu(window.menuBar(), "Help");
    ASSERT_NE(help, nullptr);
    struct Row {
        const char* item;
        const char* setting;
        MenuAction action;
    };
    const Row rows[] = {
        {"More Apps...", "more_apps_url", MenuAction::onMoreApps},
        {"Download latest version...", "latest_version_url", MenuAction::checkUpdate},
        {"Find us on Instagram", "instagram_url", MenuAction::onInstagram},
    };
    // Sends the show signal on every call, because the item's state is worked out at that moment
    // from the current setting. A title that is not found is reported as a failure, so a misspelt
    // row cannot pass for a disabled item.
    auto itemEnabled = [&](const char* title) {
        emit help->aboutToShow();
        for (QAction* action : help->actions())
            if (action->text() == QLatin1String(title))
                return action->isEnabled();
        ADD_FAILURE() << "no item " << title;
        return false;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        // Having some text is not enough: one value has no scheme, and another is a well-formed
        // URL whose scheme is not a web one.
        for (const char* value : {"", "not an address", "file:///etc/passwd"}) {
            services().settings().set(QString::fromLatin1(row.setting), QString::fromLatin1(value));
            EXPECT_FALSE(itemEnabled(row.item)) << value;
            // Performed without the menu, as a key would do it, so the address is checked here as
            // well as in the item's state.
            app->perform(row.action);
            EXPECT_TRUE(links.opened.isEmpty());
        }
        services().settings().set(QString::fromLatin1(row.setting), QStringLiteral("https://example.org/x"));
        // Changing the setting is enough to bring the item back the next time the menu is shown;
        // the bar is not built again.
        EXPECT_TRUE(itemEnabled(row.item));
        app->perform(row.action);
        EXPECT_EQ(links.opened, QList<QUrl>{QUrl("https://example.org/x")});
        // The opened links are cleared and the setting is unset, so that the next row starts with
        // an empty list and only its own address is ever set.
        links.opened.clear();
        services().settings().set(QString::fromLatin1(row.setting), QString());
    }
    emit help->aboutToHide();
}
