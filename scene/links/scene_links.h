#pragma once
// What the scene reads of the application shell, the input object and the script host. The
// start-up installs the shell's values; until then (and in tests that replace them) each link
// answers with a default that does nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "device/text/d3d_font.h"
#include "platform/win/types.h"
#include "vlib/text/basic_string.h"

namespace velkor::scene_links {

struct shell_links_t {
  std::function<HWND()> main_window;        // default: none
  std::function<HWND()> active_window;      // default: the foreground window
  std::function<HWND()> foreground_window;  // default: the foreground window
  std::function<bool()> pause_inactive;     // "PauseInactive"; default off
  std::function<bool()> immediate_present;  // "Vsync" off; default false
  std::function<int()> texture_filter_2d;   // the 2D texture filter setting; default 0 (linear)
  std::function<platform::win::RECT()> content_rect;       // default 0, 0, 1280, 720
  std::function<std::pair<int, int>()> back_buffer_size;   // default 1280 x 720
  std::function<bool()> paused;             // the frame loop's pause flag; default false
  std::function<char*()> typed_text;        // the 80-byte typed-text buffer; default a private one
  // The typed text's last character came with the Applications key down; default false.
  std::function<bool()> typed_with_console_key;
  std::function<int()> toplevel_menu_count; // open system-menu layers; default 0
  std::function<void(int)> set_cursor_type; // default nothing
  std::function<void()> post_system_menu;   // WM_COMMAND 41020 to the main window; default nothing
  std::function<void()> empty_sound_cache;  // default: the device's sound cache when not empty
  std::function<void(const char*)> play_effect;  // default: the device's sound effect player
  std::function<D3DFont::SDescription()> default_font;  // default: a Gothic face
};

// The input object as the scene's frame step reads it; defaults read DIApplication.
struct input_links_t {
  std::function<bool(uint32_t)> key_down;    // by virtual key
  std::function<int32_t()> input_frame;      // changes whenever input was polled
  std::function<void(double)> advance_clock; // the input clock
  std::function<void()> poll;                // every device kind
  std::function<bool()> pad_system_button_pushed;  // the pad's system-menu button newly down
  std::function<void(bool)> sync_key_state;  // true clears the tables
  std::function<bool()> skip_key_down;
  std::function<int()> trigger_state;        // bits: 1 left, 2 right trigger held
  std::function<bool(int)> pad_button_down;  // from 0
};

// The script host and the scenario player; until they exist nothing starts and SKIP is off.
struct script_links_t {
  // Starts a script (resource path, label); true when the start succeeded.
  std::function<bool(const char*, const char*)> call_script;
  // The resource path of the script that is running (test scripts passed over); empty for none.
  std::function<velkor::basic_string_t<char>()> default_step_script;
  std::function<void*()> lua_state;          // null without a script host
  std::function<void()> collect_garbage;     // a full collection when the host has a state
  std::function<bool()> skip_mode_on;        // the scenario's SKIP mode
  std::function<void()> toggle_skip;
  std::function<void()> clear_auto_mode;     // the scenario's AUTO mode off
  // Whether the script (a resource path, or null for the running one) has the label.
  std::function<bool(const char*, const char*)> has_label;
};

// Replaces the links given; members left empty keep what they were, so the shell and the script
// host can each install their own.
void set_shell_links(shell_links_t links);
void set_input_links(input_links_t links);
void set_script_links(script_links_t links);
// The answers of the devices and the platform under the scene (the defaults), for the start-up
// to install where the shell has nothing of its own.
shell_links_t device_shell_links();
input_links_t device_input_links();
// Every link back to its default (tests).
void restore_default_links();
const shell_links_t& shell();
const input_links_t& input();
const script_links_t& script();

}  // namespace velkor::scene_links
