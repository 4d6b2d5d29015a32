// The desktop menu bar's commands: titles, keys, discoverability titles and
// the group each belongs to, and when each action is available for a menu
// state and the element store's undo and redo stacks.
#pragma once

#include "common/MenuState.h"

#include <QKeySequence>
#include <QList>
#include <QString>

enum class MenuAction {
    onAppSettings,
    onFileOpen,
    onFileNew,
    onSave,
    onExportImage,
    onEditCopy,
    onEditPaste,
    onUndo2,
    onRedo2,
    increaseSize,
    sizeToFit,
    decreaseSize,
    onLayers,
    onMoreApps,
    checkUpdate,
    onInstagram,
    // Reached through the responder chain only; no menu item carries them.
    onOpen,
    onSaveAs,
    onExportProject,
    onDuplicate,
    onHelp,
};

struct MenuCommand {
    QString title;
    QKeySequence key;  // empty for plain commands
    MenuAction action;
    QString discoverabilityTitle;
    QString groupSuffix;  // ".menus.…"
};

// Every menu item, in the order of the menu bar's table.
const QList<MenuCommand>& menuCommands();
const MenuCommand* menuCommand(MenuAction action);
// The action's selector-style name ("onSave:").
QString menuActionName(MenuAction action);
// Whether the action is available: file commands in editMode, copy and paste
// in editMode and editModeText, undo and redo in editMode with a step to take,
// everything else always.
bool menuActionAvailable(MenuAction action, MenuState state, bool undoStackEmpty, bool redoStackEmpty);

// The screens the Create menu opens.
enum class CreateScreen { explore, imageGallery, classicHome, classicProjects, videoEffects, videoQueue };

struct CreateCommand {
    QString title;
    QKeySequence key;  // empty for plain commands
    CreateScreen screen;
};

// The Create menu's items, in menu order.
const QList<CreateCommand>& createMenuCommands();
// The Create menu's items open their screens in the edit state only.
bool createCommandAvailable(MenuState state);
