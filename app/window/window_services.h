#pragma once
// What the main window asks of the rest of the program: the screen disguise, input, the
// graphics device and its display settings, the cursor, sound, the scenario player, the save
// and system menus, and the shell's dialogs and file services. Each group is a small interface;
// the ones in use are those installed with SetWindowServices (by the start-up, or fakes in
// tests).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/menu.h"
#include "platform/win/types.h"

struct INPUTTEXTINFO;

class DisguiseService {
 public:
  virtual ~DisguiseService() = default;
  // A disguise is current.
  virtual bool active() = 0;
  // The current disguise's look at a message first; false drops it.
  virtual bool filter_message(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) = 0;
  // The current disguise's quit question: 1 refuses, 2 goes on as without a disguise, any other
  // answer closes at once.
  virtual int ask_quit() = 0;
  // The show command the current disguise (or, while none is current, the one under
  // construction) wants in place of `command`; `command` itself without either.
  virtual int hidden_show_command(int command) = 0;
  virtual void on_main_window_sized() = 0;
  virtual bool toggle() = 0;
  // Ends the current disguise when it may end (after its own question).
  virtual void end_if_allowed() = 0;
};

class InputService {
 public:
  virtual ~InputService() = default;
  virtual bool exists() = 0;
  // True when the input object consumed the message.
  virtual bool handle_message(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) = 0;
  // Device kinds: 1 mouse, 2 keyboard, 4 pads.
  virtual void set_acquire(int kinds, bool on) = 0;
  // Reloads the key and button tables from the system, or clears them.
  virtual void sync_key_state(bool clear) = 0;
};

// The Direct3D application, its device and the in-memory display settings.
class DisplayService {
 public:
  virtual ~DisplayService() = default;
  virtual bool application_exists() = 0;
  virtual bool device_exists() = 0;
  // The presentation in force is fullscreen.
  virtual bool device_fullscreen() = 0;
  virtual bool can_render_windowed() = 0;
  virtual bool device_lost() = 0;
  // The windowed flag of the display settings the next reset uses.
  virtual bool windowed_setting() = 0;
  virtual void set_windowed_setting(bool windowed) = 0;
  // Rebuilds the presentation parameters from the settings.
  virtual void load_present_settings() = 0;
  // Resets the device with the display settings and this back-buffer size; false on failure.
  virtual bool reset_with_display_settings(int width, int height) = 0;
  // Resets the device with the presentation parameters in force.
  virtual void reset_current() = 0;
  // The rectangle of the monitor of the device's adapter; false without an application.
  virtual bool adapter_monitor_rect(platform::win::RECT* rect) = 0;
  virtual int adapter_ordinal() = 0;
};

class CursorService {
 public:
  virtual ~CursorService() = default;
  // The cursor table is not empty and the current set's image name does not begin with "*".
  virtual bool image_set_active() = 0;
  virtual bool hardware_cursor_usable() = 0;
  virtual void show_device_cursor(bool show, bool force) = 0;
  // Moves the device's cursor to a screen position at once.
  virtual void move_device_cursor(int x, int y) = 0;
  virtual void toggle_frame_rate_overlay() = 0;
  // True when the screenshot was written; `path` receives the file's path.
  virtual bool save_screenshot(std::wstring* path) = 0;
};

class SoundService {
 public:
  virtual ~SoundService() = default;
  // An effect by name at the effect volume.
  virtual void play_effect(const char* name) = 0;
  virtual void pause_music(bool paused) = 0;
  // Stops the scenario's looping sounds, or plays them looped again.
  virtual void pause_looping_sounds(bool paused) = 0;
  virtual void stop_all_voices() = 0;
};

// What the main window reads of the scenario player's state.
struct ScenarioState {
  bool skipRequested = false;
  bool skipInEffect = false;
  bool autoMode = false;
  bool loadAllowed = false;
  bool saveAllowed = false;
  bool titleReturnAllowed = false;
  bool commandBlocked = false;
  bool backlogBlocked = false;
  bool skipBlocked = false;
  bool postingAllowed = false;
  bool systemMenuAllowed = false;
};

class ScenarioService {
 public:
  virtual ~ScenarioService() = default;
  virtual ScenarioState state() = 0;
  virtual bool message_window_has_content() = 0;
  virtual bool message_window_busy() = 0;
  virtual void toggle_skip() = 0;
  virtual void toggle_auto_mode() = 0;
  virtual void open_backlog() = 0;
  virtual void restart_game_script() = 0;
  virtual void log_debug_status() = 0;
  // The text input dialog over the request.
  virtual void run_text_input_dialog(INPUTTEXTINFO& request) = 0;
};

// The save and system menus and the menu framework.
class GameMenuService {
 public:
  virtual ~GameMenuService() = default;
  virtual void handle_save_load_hotkey(int command, int mode, int extra) = 0;
  virtual bool save_load_menu_open() = 0;
  virtual bool quick_save_exists() = 0;
  virtual bool toplevel_input_free() = 0;
  virtual bool message_box_open() = 0;      // a messagebox_t is on the toplevel menu stack
  virtual bool end_message_box_open() = 0;  // an end_messagebox_t is
  virtual int toplevel_menu_count() = 0;
  virtual bool old_menus_all_closed() = 0;
  // Closes the open system menu, or opens one; true when either happened.
  virtual bool toggle_system_menu() = 0;
  virtual void confirm_return_to_title() = 0;
  virtual void confirm_quit() = 0;
  virtual void build_slot_menus(platform::win::HMENU menu) = 0;
  // True when the menu framework consumed the message.
  virtual bool menu_message_hook(uint32_t message, uintptr_t wparam, intptr_t lparam) = 0;
};

// The shell's dialogs and the services at the program's edge.
class ShellService {
 public:
  virtual ~ShellService() = default;
  // The settings dialog with the command that chose its first page.
  virtual void open_settings_dialog(int command) = 0;
  virtual void about_dialog() = 0;
  // The display-switch failure dialog; its result is the button (7 quits).
  virtual int display_switch_failed_dialog(int fallbackMode) = 0;
  // The screenshot upload dialog over a file (path in code page 932).
  virtual void screenshot_upload_dialog(const std::string& path) = 0;
  virtual void send_support_mail() = 0;
  // Opens a web address, a document or a folder with the desktop's program for it.
  virtual void open_with_shell(const std::wstring& target) = 0;
};

struct WindowServices {
  DisguiseService* disguise;
  InputService* input;
  DisplayService* display;
  CursorService* cursor;
  SoundService* sound;
  ScenarioService* scenario;
  GameMenuService* menus;
  ShellService* shell;
};

// The services in use, every member set; a use before every service is installed ends the
// program with a log line naming the missing ones.
const WindowServices& Services();
// Installs services; a null member keeps the one installed. Returns the previous set.
WindowServices SetWindowServices(const WindowServices& services);
// The names of the services nobody installed yet.
std::vector<std::string> MissingWindowServices();
