#pragma once
// Opening the save and load menus on the toplevel stack: by scripts (apart from the system menu)
// and by the system menu's own buttons.

namespace velkor::save {

// False, doing nothing, while a script-opened save/load menu is open.
bool OpenSaveMenu(bool apart, bool flag);
bool OpenLoadMenu(bool apart);

}  // namespace velkor::save
