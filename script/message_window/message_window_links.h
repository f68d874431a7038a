#pragma once
// What the message windows read of the shell above them: the message settings, the game menus
// and the pointer. The start-up installs the links; a missing member logs its first call and
// answers as a quiet default (the settings' own defaults, no menus open, no sound).
#include <cstdint>
#include <functional>

struct message_window_links_t {
  std::function<int()> msg_auto_interval;           // "MsgAutoInterval", ms
  std::function<int()> msg_auto_unit;               // "MsgAutoUnit", ms per two bytes
  std::function<bool()> msg_auto_no_voice_to_skip;  // "MsgAutoNoVoiceToSkip"
  std::function<bool()> msg_use_ruby;               // "MsgUseRuby"
  std::function<bool()> msg_already_color;          // "MsgAlreadyColor"
  std::function<bool()> msg_btn_auto_hide;          // "MsgBtnAutoHide"
  std::function<uint32_t()> wnd_color;              // "WndColor"
  std::function<void(int32_t)> set_skip_render;     // the frame driver's skip-drawing word

  // Game menus (the game-menu service).
  std::function<bool()> old_menus_all_closed;
  std::function<int()> toplevel_menu_count;
  std::function<bool()> save_load_menu_open;
  std::function<bool()> toplevel_input_free;
  std::function<bool()> quick_save_exists;
  std::function<bool()> open_system_menu;
  std::function<bool()> close_system_menu;
  std::function<void(int command, int direction)> save_load_hotkey;
  std::function<void(bool save)> open_save_load_menu;

  // Sound and pointer.
  std::function<void(const char*)> play_effect;
  std::function<bool()> pointer_in_use;                // the pointer cursor is in use (the mouse moved last)
  std::function<bool()> pad_cursor_mode;               // the pad moves a virtual pointer
  std::function<bool(int x, int y)> warp_pointer;      // client point; false when refused
  std::function<void(int x, int y)> move_virtual_pointer;
  std::function<void()> reset_virtual_pointer;
  std::function<void(int shape)> set_cursor_type;
  std::function<bool()> machine_report_flag;           // the machine report's ruby-font flag
};

void SetMessageWindowLinks(message_window_links_t links);
const message_window_links_t& MessageWindowLinks();
