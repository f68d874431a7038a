/*
 * Keeps one shared set of dialog openers that starts with defaults which refuse. Setting replaces
 * only the links that are given, so none of the stored ones is ever empty and callers need not
 * test them.
 */
#include "camp/menu/menu_dialogs.h"

#include <cstdint>
#include <utility>

#include "battle_records/bt_text.h"
#include "camp/menu/notice_opener.h"

namespace velkor::camp {

namespace {

menu_dialog_links_t default_dialog_links() {
  menu_dialog_links_t made;
  // The default returns false without calling the answer callback, so a caller must not wait for
  // an answer after false.
  made.query = [](const char*, const char*, std::function<void(bool)>) { return false; };
  made.open_load_menu = [] { return false; };
  made.open_save_menu = [] { return false; };
  return made;
}

menu_dialog_links_t& installed_dialog_links() {
  static menu_dialog_links_t installed = default_dialog_links();
  return installed;
}

}  // namespace

void set_menu_dialog_links(menu_dialog_links_t links) {
  menu_dialog_links_t& installed = installed_dialog_links();
  if (links.query) installed.query = std::move(links.query);
  if (links.open_load_menu) installed.open_load_menu = std::move(links.open_load_menu);
  if (links.open_save_menu) installed.open_save_menu = std::move(links.open_save_menu);
}

const menu_dialog_links_t& menu_dialog_links() { return installed_dialog_links(); }

void restore_menu_dialog_links() { installed_dialog_links() = default_dialog_links(); }

void explain_command(int32_t id) {
  // The id may come negated: −84 and 84 both show the text of command 84.
  const int32_t text_id = id < 0 ? -id : id;
  open_notice(get_bt_text_at(0, text_id, 3).c_str(), nullptr, 0.0);
}

}  // namespace velkor::camp
