/*
 * Keeps the tables behind the menu bar and the Create menu, and the rules that decide when a
 * command is available. Everything here is a lookup without side effects: no command is carried
 * out, and the menu state and the undo and redo conditions come in as arguments. Both tables are
 * built on first use and handed out by const reference, so references and pointers to their rows
 * stay valid while the program runs.
 */
#include "app/MenuCommands.h"

const QList<MenuCommand>& menuCommands()
{
    // Rows are filled by position: title, key, action, discoverability title, group suffix. Two of
    // these neighbours are plain strings, so a swap would still compile. Rows of one group stand
    // next to each other and repeat its suffix, as Copy and Paste do with ".menus.copyPaste". An
    // empty QKeySequence means no shortcut, and Qt maps Qt::CTRL to the Command key on macOS.
    static const QList<MenuCommand> commands = {
        {QStringLiteral("Preferences..."), QKeySequence(Qt::CTRL | Qt::Key_Comma), MenuAction::onAppSettings,
         QStringLiteral("Settings"), QStringLiteral(".menus.preferences")},
        {QStringLiteral("New"), QKeySequence(Qt::CTRL | Qt::Key_N), MenuAction::onFileOpen, QStringLiteral("New"),
         QStringLiteral(".menus.newMenu")},
        {QStringLiteral("Open"), QKeySequence(Qt::CTRL | Qt::Key_O), MenuAction::onFileNew, QStringLiteral("Open"),
         QStringLiteral(".menus.openMenu")},
        {QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S), MenuAction::onSave, QStringLiteral("Save"),
         QStringLiteral(".menus.saveMenu")},
        {QStringLiteral("Export Image"), QKeySequence(), MenuAction::onExportImage, QStringLiteral("Export Image"),
         QStringLiteral(".menus.exportMenu")},
        {QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), MenuAction::onEditCopy, QStringLiteral("Copy"),
         QStringLiteral(".menus.copyPaste")},
        {QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), MenuAction::onEditPaste, QStringLiteral("Paste"),
         QStringLiteral(".menus.copyPaste")},
        {QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), MenuAction::onUndo2, QStringLiteral("Undo"),
         QStringLiteral(".menus.undoRedo")},
        {QStringLiteral("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), MenuAction::onRedo2,
         QStringLiteral("Redo"), QStringLiteral(".menus.undoRedo")},
        {QStringLiteral("Zoom In"), QKeySequence(Qt::CTRL | Qt::Key_Plus), MenuAction::increaseSize,
         QStringLiteral("Zoom In"), QStringLiteral(".menus.sizeMenu")},
        {QStringLiteral("Zoom To Fit"), QKeySequence(Qt::CTRL | Qt::Key_0), MenuAction::sizeToFit,
         QStringLiteral("Zoom To Fit"), QStringLiteral(".menus.sizeMenu")},
        {QStringLiteral("Zoom Out"), QKeySequence(Qt::CTRL | Qt::Key_Minus), MenuAction::decreaseSize,
         QStringLiteral("Zoom Out"), QStringLiteral(".menus.sizeMenu")},
        {QStringLiteral("Layers"), QKeySequence(Qt::CTRL | Qt::Key_L), MenuAction::onLayers, QStringLiteral("Layers"),
         QStringLiteral(".menus.layers")},
        {QStringLiteral("More Apps..."), QKeySequence(), MenuAction::onMoreApps, QStringLiteral("More Apps"),
         QStringLiteral(".menus.help")},
        {QStringLiteral("Download latest version..."), QKeySequence(), MenuAction::checkUpdate,
         QStringLiteral("Check for Updates"), QStringLiteral(".menus.help")},
        {QStringLiteral("Find us on Instagram"), QKeySequence(), MenuAction::onInstagram, QStringLiteral("Instagram"),
         QStringLiteral(".menus.social")},
    };
    return commands;
}

// Searches the table from the top and returns the first row with the action. Callers must be ready
// for null: onSaveAs, for example, has a name and an availability rule but no row. The pointer
// leads into the static table, so it must not be deleted.
const MenuCommand* menuCommand(MenuAction action)
{
    for (const MenuCommand& command : menuCommands()) {
        if (command.action == action)
            return &command;
    }
    return nullptr;
}

QString menuActionName(MenuAction action)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // an action added without a name. A value outside the enumeration falls through to the null
    // string at the end.
    switch (action) {
    case MenuAction::onAppSettings: return QStringLiteral("onAppSettings:");
    case MenuAction::onFileOpen: return QStringLiteral("onFileOpen:");
    case MenuAction::onFileNew: return QStringLiteral("onFileNew:");
    case MenuAction::onSave: return QStringLiteral("onSave:");
    case MenuAction::onExportImage: return QStringLiteral("onExportImage:");
    case MenuAction::onEditCopy: return QStringLiteral("onEditCopy:");
    case MenuAction::onEditPaste: return QStringLiteral("onEditPaste:");
    case MenuAction::onUndo2: return QStringLiteral("onUndo2:");
    case MenuAction::onRedo2: return QStringLiteral("onRedo2:");
    case MenuAction::increaseSize: return QStringLiteral("increaseSize:");
    case MenuAction::sizeToFit: return QStringLiteral("sizeToFit:");
    case MenuAction::decreaseSize: return QStringLiteral("decreaseSize:");
    case MenuAction::onLayers: return QStringLiteral("onLayers:");
    case MenuAction::onMoreApps: return QStringLiteral("onMoreApps:");
    case MenuAction::checkUpdate: return QStringLiteral("checkUpdate:");
    // This name carries no trailing colon, unlike the others, so code that compares names must not
    // add one.
    case MenuAction::onInstagram: return QStringLiteral("onInstagram");
    case MenuAction::onOpen: return QStringLiteral("onOpen:");
    case MenuAction::onSaveAs: return QStringLiteral("onSaveAs:");
    case MenuAction::onExportProject: return QStringLiteral("onExportProject:");
    case MenuAction::onDuplicate: return QStringLiteral("onDuplicate:");
    case MenuAction::onHelp: return QStringLiteral("onHelp:");
    }
    return {};
}

// Decides from the state first and looks at the stacks only for undo and redo. In editModeText
// with steps on both stacks, copy and paste are available, but undo, redo and save are not.
bool menuActionAvailable(MenuAction action, MenuState state, bool undoStackEmpty, bool redoStackEmpty)
{
    switch (action) {
    case MenuAction::onFileOpen:
    case MenuAction::onFileNew:
    case MenuAction::onSave:
    case MenuAction::onSaveAs:
    case MenuAction::onOpen:
    case MenuAction::onExportImage:
    case MenuAction::onExportProject:
        return state == MenuState::editMode;
    case MenuAction::onEditCopy:
    case MenuAction::onEditPaste:
        return state == MenuState::editMode || state == MenuState::editModeText;
    // Each of the two looks at its own stack only: with an empty undo stack and a filled redo
    // stack, undo is off and redo is on.
    case MenuAction::onUndo2:
        return state == MenuState::editMode && !undoStackEmpty;
    case MenuAction::onRedo2:
        return state == MenuState::editMode && !redoStackEmpty;
    // Covers settings, zoom, layers, help and the rest. An action added to the enumeration lands
    // here too and is available in every state until it gets a case of its own.
    default:
        return true;
    }
}

const QList<CreateCommand>& createMenuCommands()
{
    // The position of a row is its position in the menu. The rows hold no availability of their
    // own, since createCommandAvailable answers for all of them at once.
    static const QList<CreateCommand> commands = {
        {QStringLiteral("Explore\u2026"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), CreateScreen::explore},
        {QStringLiteral("Image Gallery\u2026"), QKeySequence(), CreateScreen::imageGallery},
        {QStringLiteral("Classic Home\u2026"), QKeySequence(), CreateScreen::classicHome},
        {QStringLiteral("Classic Projects\u2026"), QKeySequence(), CreateScreen::classicProjects},
        {QStringLiteral("Video Effects\u2026"), QKeySequence(), CreateScreen::videoEffects},
        {QStringLiteral("Video Queue\u2026"), QKeySequence(), CreateScreen::videoQueue},
    };
    return commands;
}

// Takes no screen, because the answer is the same for the whole menu; editModeText, which still
// allows copy and paste, does not count here.
bool createCommandAvailable(MenuState state) { return state == MenuState::editMode; }
