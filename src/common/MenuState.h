// What stands in front of the editor, as far as the menu bar is concerned.
#pragma once

enum class MenuState {
    // The editor is in front: file, edit, undo and redo commands are available.
    editMode = 0,
    // A result viewer, dialog or similar popup is in front.
    popupMode = 1,
    // Reserved; no screen sets it.
    editModeMask = 2,
    // A screen with text entry is in front: only copy and paste stay, and the
    // menu bar keeps the standard Edit menu.
    editModeText = 3,
};
