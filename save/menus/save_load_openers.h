#pragma once
// Opening the save and load menus on the toplevel stack: by scripts (apart from the system menu)
// and by the system menu's own buttons.

namespace velkor::save {

// False, doing nothing, while a script-opened save/load menu is open.
bool OpenSaveMenu(bool apart, bool flag);
bool OpenLoadMenu(bool apart);
// The import menu over the current import source's saves; its choice goes to "Result".
bool OpenImportMenu();

}  // namespace velkor::save
