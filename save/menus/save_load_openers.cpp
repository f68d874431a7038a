#include "save/menus/save_load_openers.h"

#include "save/menus/save_load_flows.h"

namespace velkor::save {

// The save and load menus are not built yet: nothing opens.
bool OpenSaveMenu(bool /*apart*/, bool /*flag*/) { return false; }
bool OpenLoadMenu(bool /*apart*/) { return false; }

}  // namespace velkor::save
