#pragma once
// The window's services for tests that run the window without the start-up, and the base of the
// window tests' fakes: no device, input or disguise exists, so each call does nothing and answers
// as an idle service would. The scenario service is the scenario player's own.
#include "app/window/window_services.h"

class IdleDisguise : public DisguiseService {
 public:
  bool active() override;
  bool filter_message(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;
  int ask_quit() override;
  int hidden_show_command(int command) override;
  void on_main_window_sized() override;
  bool toggle() override;
  void end_if_allowed() override;
};

class IdleInput : public InputService {
 public:
  bool exists() override;
  bool handle_message(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;
  void set_acquire(int kinds, bool on) override;
  void sync_key_state(bool clear) override;
};

class IdleDisplay : public DisplayService {
 public:
  bool application_exists() override;
  bool device_exists() override;
  bool device_fullscreen() override;
  bool can_render_windowed() override;
  bool device_lost() override;
  bool windowed_setting() override;
  void set_windowed_setting(bool windowed) override;
  void load_present_settings() override;
  bool reset_with_display_settings(int width, int height) override;
  void reset_current() override;
  bool adapter_monitor_rect(platform::win::RECT* rect) override;
  int adapter_ordinal() override;

 private:
  int windowed_ = -1;  // -1: follow the "Fullscreen" setting
};

class IdleCursor : public CursorService {
 public:
  bool image_set_active() override;
  bool hardware_cursor_usable() override;
  void show_device_cursor(bool show, bool force) override;
  void move_device_cursor(int x, int y) override;
  void toggle_frame_rate_overlay() override;
  bool save_screenshot(std::wstring* path) override;
};

class IdleSound : public SoundService {
 public:
  void play_effect(const char* name) override;
  void pause_music(bool paused) override;
  void pause_looping_sounds(bool paused) override;
  void stop_all_voices() override;
};

class IdleGameMenus : public GameMenuService {
 public:
  void handle_save_load_hotkey(int command, int mode, int extra) override;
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

class IdleShell : public ShellService {
 public:
  void open_settings_dialog(int command) override;
  void about_dialog() override;
  int display_switch_failed_dialog(int fallbackMode) override;
  void screenshot_upload_dialog(const std::string& path) override;
  void send_support_mail() override;
  void open_with_shell(const std::wstring& target) override;
};

// The process-wide idle services, which the test program installs as it starts.
WindowServices IdleWindowServices();
