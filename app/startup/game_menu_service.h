#pragma once
// The window's game-menu service on the toplevel menus and their flows, and the shell links
// those menus read.
#include "app/window/window_services.h"

class ToplevelGameMenuService : public GameMenuService {
 public:
  void handle_save_load_hotkey(int command, int ask, int notify) override;
  bool save_load_menu_open() override;
  bool quick_save_exists() override;
  bool toplevel_input_free() override;
  bool message_box_open() override;
  bool end_message_box_open() override;
  int toplevel_menu_count() override;
  bool old_menus_all_closed() override;
  bool toggle_system_menu() override;
  void confirm_return_to_title() override;
  void confirm_quit() override;
  void build_slot_menus(platform::win::HMENU menu) override;
  bool menu_message_hook(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
};

// Installs the toplevel links and the service (start-up, with the device services).
void InstallGameMenuService();
