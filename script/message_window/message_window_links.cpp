#include "script/message_window/message_window_links.h"

#include <utility>

#include "vlib/links_record.h"

namespace {

// The answers fit a program without menus: all are closed, none is on the stack, input is free and
// there is no quick save. Actions do nothing, and those that report back answer false.
message_window_links_t WindowStandIns() {
  message_window_links_t links;
  links.msg_auto_interval = [] { return 1000; };
  // With these values, a page with one line of 40 bytes waits 1000 + 40 * 60 / 2 = 2200 ms in
  // FinishPageLayout.
  links.msg_auto_unit = [] { return 60; };
  // False keeps the computed wait for a page without a voice; true would cut it to 1 ms.
  links.msg_auto_no_voice_to_skip = [] { return false; };
  links.msg_use_ruby = [] { return true; };
  links.msg_already_color = [] { return false; };
  links.msg_btn_auto_hide = [] { return false; };
  links.wnd_color = [] { return 0x99FFFFFFu; };
  links.set_skip_render = [](int32_t) {};
  links.old_menus_all_closed = [] { return true; };
  links.toplevel_menu_count = [] { return 0; };
  links.save_load_menu_open = [] { return false; };
  links.toplevel_input_free = [] { return true; };
  links.quick_save_exists = [] { return false; };
  links.open_system_menu = [] { return false; };
  links.close_system_menu = [] { return false; };
  links.save_load_hotkey = [](int, int) {};
  links.open_save_load_menu = [](bool) {};
  links.play_effect = [](const char*) {};
  links.pointer_in_use = [] { return true; };
  links.pad_cursor_mode = [] { return false; };
  links.warp_pointer = [](int, int) { return false; };
  links.move_virtual_pointer = [](int, int) {};
  links.reset_virtual_pointer = [] {};
  links.set_cursor_type = [](int) {};
  links.machine_report_flag = [] { return false; };
  return links;
}

// A new member needs an entry both here and in WindowStandIns. One left out there would pass on an
// empty std::function, and calling that throws std::bad_function_call.
void Install(message_window_links_t& target, message_window_links_t given) {
  // Made afresh for each install, because the entries are moved out of it below.
  message_window_links_t stand_in = WindowStandIns();
  links_record::Installer install("message_window_links_t");
  install("msg_auto_interval", target.msg_auto_interval, given.msg_auto_interval,
          std::move(stand_in.msg_auto_interval));
  install("msg_auto_unit", target.msg_auto_unit, given.msg_auto_unit, std::move(stand_in.msg_auto_unit));
  install("msg_auto_no_voice_to_skip", target.msg_auto_no_voice_to_skip, given.msg_auto_no_voice_to_skip,
          std::move(stand_in.msg_auto_no_voice_to_skip));
  install("msg_use_ruby", target.msg_use_ruby, given.msg_use_ruby, std::move(stand_in.msg_use_ruby));
  install("msg_already_color", target.msg_already_color, given.msg_already_color,
          std::move(stand_in.msg_already_color));
  install("msg_btn_auto_hide", target.msg_btn_auto_hide, given.msg_btn_auto_hide,
          std::move(stand_in.msg_btn_auto_hide));
  install("wnd_color", target.wnd_color, given.wnd_color, std::move(stand_in.wnd_color));
  install("set_skip_render", target.set_skip_render, given.set_skip_render, std::move(stand_in.set_skip_render));
  install("old_menus_all_closed", target.old_menus_all_closed, given.old_menus_all_closed,
          std::move(stand_in.old_menus_all_closed));
  install("toplevel_menu_count", target.toplevel_menu_count, given.toplevel_menu_count,
          std::move(stand_in.toplevel_menu_count));
  install("save_load_menu_open", target.save_load_menu_open, given.save_load_menu_open,
          std::move(stand_in.save_load_menu_open));
  install("toplevel_input_free", target.toplevel_input_free, given.toplevel_input_free,
          std::move(stand_in.toplevel_input_free));
  install("quick_save_exists", target.quick_save_exists, given.quick_save_exists,
          std::move(stand_in.quick_save_exists));
  install("open_system_menu", target.open_system_menu, given.open_system_menu, std::move(stand_in.open_system_menu));
  install("close_system_menu", target.close_system_menu, given.close_system_menu,
          std::move(stand_in.close_system_menu));
  install("save_load_hotkey", target.save_load_hotkey, given.save_load_hotkey, std::move(stand_in.save_load_hotkey));
  install("open_save_load_menu", target.open_save_load_menu, given.open_save_load_menu,
          std::move(stand_in.open_save_load_menu));
  install("play_effect", target.play_effect, given.play_effect, std::move(stand_in.play_effect));
  install("pointer_in_use", target.pointer_in_use, given.pointer_in_use, std::move(stand_in.pointer_in_use));
  install("pad_cursor_mode", target.pad_cursor_mode, given.pad_cursor_mode, std::move(stand_in.pad_cursor_mode));
  install("warp_pointer", target.warp_pointer, given.warp_pointer, std::move(stand_in.warp_pointer));
  install("move_virtual_pointer", target.move_virtual_pointer, given.move_virtual_pointer,
          std::move(stand_in.move_virtual_pointer));
  install("reset_virtual_pointer", target.reset_virtual_pointer, given.reset_virtual_pointer,
          std::move(stand_in.reset_virtual_pointer));
  install("set_cursor_type", target.set_cursor_type, given.set_cursor_type, std::move(stand_in.set_cursor_type));
  install("machine_report_flag", target.machine_report_flag, given.machine_report_flag,
          std::move(stand_in.machine_report_flag));
}

message_window_links_t& WindowLinks() {
  // Runs once, at the first call, even if that call comes from SetMessageWindowLinks; the table is
  // therefore set up before the caller's functions go in.
  static message_window_links_t links = [] {
    message_window_links_t installed;
    Install(installed, {});
    return installed;
  }();
  return links;
}

}  // namespace

// Relies on all std::function types having the same size. Adding a member stops the build here
// until the number is raised, which is the moment to extend WindowStandIns and Install as well.
static_assert(sizeof(message_window_links_t) == 25 * sizeof(std::function<void()>), "every member is installed above");

// Writes into the existing table, so a reference taken earlier from MessageWindowLinks stays valid
// and shows the newly installed functions.
void SetMessageWindowLinks(message_window_links_t links) { Install(WindowLinks(), std::move(links)); }

const message_window_links_t& MessageWindowLinks() { return WindowLinks(); }
