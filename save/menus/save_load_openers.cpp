/*
 * Creates, builds and pushes a save, load or import menu, refusing while
 * IsScriptSaveLoadMenuOpen() is true.
 */
#include "save/menus/save_load_openers.h"

#include <memory>

#include "save/menus/import_menu.h"
#include "save/menus/save_load_flows.h"
#include "save/menus/save_load_menu_kinds.h"

namespace velkor::save {

bool OpenSaveMenu(bool apart, bool flag) {
  if (IsScriptSaveLoadMenuOpen()) return false;
  // `apart` is inverted into from_system_menu: with false the menu joins the system menu's group
  // and CloseSystemMenuGroup closes it too.
  auto menu = std::make_shared<save_menu_t>(!apart, true, flag, -1, 0);
  menu->build(nullptr);
  PushToplevelMenu(menu);
  return true;
}

bool OpenLoadMenu(bool apart) {
  if (IsScriptSaveLoadMenuOpen()) return false;
  auto menu = std::make_shared<load_menu_t>(!apart, true, false, -1, 0);
  menu->build(nullptr);
  PushToplevelMenu(menu);
  return true;
}

bool OpenImportMenu() {
  if (IsScriptSaveLoadMenuOpen()) return false;
  auto menu = std::make_shared<direct_import_menu_t>();
  menu->build(nullptr);
  PushToplevelMenu(menu);
  return true;
}

}  // namespace velkor::save
