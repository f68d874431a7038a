#pragma once
// What the "Script" process asks of the shell above it: the reader's settings, the main window
// and its pointer, the typed keys, the key customisation, the toplevel menus and the cursor
// shape. The start-up installs the links; a missing member keeps a headless default (settings
// at their defaults, the main window active with the pointer at the client origin, no dialog,
// no menus, keys sent straight to the scenario hook).
#include <cstdint>
#include <functional>

#include "platform/win/types.h"

struct script_process_links_t {
  std::function<bool()> wheel_enable;  // "WheelEnable"
  std::function<bool()> voice_skip;    // "VoiceSkip"
  // The active window belongs to the program but is not the main window (a dialog).
  std::function<bool()> dialog_active;
  std::function<bool()> windowed;  // not full screen
  // The typed-characters buffer of the window procedure (NUL-terminated, emptied in place).
  std::function<char*()> typed_keys;
  // The pointer in client coordinates; false when it lies outside the client rectangle.
  std::function<bool(platform::win::POINT* client)> pointer;
  std::function<uint32_t(int slot)> custom_key;  // 0: the slot has no key
  std::function<bool()> toplevel_menu_open;
  std::function<bool()> paused;  // the key tables are cleared instead of re-read
  // WM_KEYDOWN to the main window (SendMessageA).
  std::function<void(uint32_t key, intptr_t lparam)> send_key_down;
  std::function<void(int shape)> set_cursor_type;
  std::function<void(const char* name)> play_effect;  // a sound effect at the sound volume
  // The shell's pause of the following frame's drawing (the restart).
  std::function<void()> skip_next_draw;
  // The main window: the variable viewer gives it the focus back when it opens.
  std::function<HWND()> main_window;
};

// Replaces the links; a missing member logs its first call and answers with its default.
void SetScriptProcessLinks(script_process_links_t links);
const script_process_links_t& ScriptProcessLinks();
