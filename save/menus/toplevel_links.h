#pragma once
// What the toplevel menus need of the application shell above them: the main window and its
// state, the sound-effect player, the program's description and the native message box. The
// start-up installs the record; tests install stand-ins.
#include <cstdint>
#include <functional>

#include "platform/win/window_handle.h"

namespace velkor::save {

struct toplevel_links_t {
  std::function<HWND()> main_window;
  std::function<bool()> application_active;
  // GetResourcePathA(8, name) at the sound-effect volume.
  std::function<void(const char* name)> play_sound_effect;
  std::function<const char*()> file_description;
  std::function<int32_t(bool on)> enable_dialog_box_logged;
  std::function<bool()> is_windowed;
  std::function<bool()> program_closing;
  std::function<uint32_t()> machine_windows_flags;
  // The pointer's shape: 1 the arrow, 2 over the save menus' bin.
  std::function<void(int shape)> set_cursor_type;
  // MessageBoxA over the main window.
  std::function<int(const char* text, const char* title, uint32_t type)> native_message_box;
  // Makes the main window vanish while a farewell voice plays.
  std::function<void()> hide_main_window;
};

void SetToplevelLinks(toplevel_links_t links);
const toplevel_links_t& ToplevelLinks();

// Posts to the main window (a thread message without one).
void PostToMainWindow(uint32_t message, uintptr_t wparam, intptr_t lparam);
void PlaySystemSound(const char* name);

}  // namespace velkor::save
