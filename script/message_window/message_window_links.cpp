#include "script/message_window/message_window_links.h"

#include <utility>

namespace {

message_window_links_t WithDefaults(message_window_links_t links) {
  if (!links.msg_auto_interval) links.msg_auto_interval = [] { return 1000; };
  if (!links.msg_auto_unit) links.msg_auto_unit = [] { return 60; };
  if (!links.msg_auto_no_voice_to_skip) links.msg_auto_no_voice_to_skip = [] { return false; };
  if (!links.msg_use_ruby) links.msg_use_ruby = [] { return true; };
  if (!links.msg_already_color) links.msg_already_color = [] { return false; };
  if (!links.msg_btn_auto_hide) links.msg_btn_auto_hide = [] { return false; };
  if (!links.wnd_color) links.wnd_color = [] { return 0x99FFFFFFu; };
  if (!links.set_skip_render) links.set_skip_render = [](int32_t) {};
  if (!links.old_menus_all_closed) links.old_menus_all_closed = [] { return true; };
  if (!links.toplevel_menu_count) links.toplevel_menu_count = [] { return 0; };
  if (!links.save_load_menu_open) links.save_load_menu_open = [] { return false; };
  if (!links.toplevel_input_free) links.toplevel_input_free = [] { return true; };
  if (!links.quick_save_exists) links.quick_save_exists = [] { return false; };
  if (!links.open_system_menu) links.open_system_menu = [] { return false; };
  if (!links.close_system_menu) links.close_system_menu = [] { return false; };
  if (!links.save_load_hotkey) links.save_load_hotkey = [](int, int) {};
  if (!links.open_save_load_menu) links.open_save_load_menu = [](bool) {};
  if (!links.play_effect) links.play_effect = [](const char*) {};
  if (!links.pointer_in_use) links.pointer_in_use = [] { return true; };
  if (!links.pad_cursor_mode) links.pad_cursor_mode = [] { return false; };
  if (!links.warp_pointer) links.warp_pointer = [](int, int) { return false; };
  if (!links.move_virtual_pointer) links.move_virtual_pointer = [](int, int) {};
  if (!links.reset_virtual_pointer) links.reset_virtual_pointer = [] {};
  if (!links.set_cursor_type) links.set_cursor_type = [](int) {};
  if (!links.machine_report_flag) links.machine_report_flag = [] { return false; };
  return links;
}

message_window_links_t& Links() {
  static message_window_links_t links = WithDefaults({});
  return links;
}

}  // namespace

void SetMessageWindowLinks(message_window_links_t links) { Links() = WithDefaults(std::move(links)); }

const message_window_links_t& MessageWindowLinks() { return Links(); }
