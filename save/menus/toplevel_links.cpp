/*
 * Keeps the one record of functions through which the toplevel menus reach the application shell.
 * The record is created on first use with an empty set of links, each paired with a harmless
 * default, and SetToplevelLinks later installs the real ones into the same object. The helpers at
 * the end call straight through it.
 */
#include "save/menus/toplevel_links.h"

#include <utility>

#include "platform/win/message_queue.h"
#include "vlib/links_record.h"

namespace velkor::save {
namespace {

// Every link is passed with its name, its target, the given function and a default. The defaults
// describe an active, windowed program that is not closing, has no main window and plays nothing.
void Install(toplevel_links_t& target, toplevel_links_t given) {
  links_record::Installer install("toplevel_links_t");
  install("main_window", target.main_window, given.main_window, std::function<HWND()>([] { return HWND{}; }));
  install("application_active", target.application_active, given.application_active,
          std::function<bool()>([] { return true; }));
  install("play_sound_effect", target.play_sound_effect, given.play_sound_effect,
          std::function<void(const char*)>([](const char*) {}));
  install("file_description", target.file_description, given.file_description,
          std::function<const char*()>([] { return ""; }));
  install("enable_dialog_box_logged", target.enable_dialog_box_logged, given.enable_dialog_box_logged,
          std::function<int32_t(bool)>([](bool) { return 0; }));
  install("is_windowed", target.is_windowed, given.is_windowed, std::function<bool()>([] { return true; }));
  install("program_closing", target.program_closing, given.program_closing,
          std::function<bool()>([] { return false; }));
  install("machine_windows_flags", target.machine_windows_flags, given.machine_windows_flags,
          std::function<uint32_t()>([] { return 0u; }));
  install("set_cursor_type", target.set_cursor_type, given.set_cursor_type, std::function<void(int)>([](int) {}));
  install("native_message_box", target.native_message_box, given.native_message_box,
          std::function<int(const char*, const char*, uint32_t)>([](const char*, const char*, uint32_t) { return 0; }));
  install("hide_main_window", target.hide_main_window, given.hide_main_window, std::function<void()>([] {}));
}

toplevel_links_t& Links() {
  static toplevel_links_t links = [] {
    toplevel_links_t installed;
    // Installing an empty record here puts the defaults forward before any start-up code has run.
    // The helpers below call the links without testing them, and calling an empty std::function
    // throws.
    Install(installed, {});
    return installed;
  }();
  return links;
}

}  // namespace

void SetToplevelLinks(toplevel_links_t links) { Install(Links(), std::move(links)); }
// The reference is to the live record, so links installed later show through it.
const toplevel_links_t& ToplevelLinks() { return Links(); }

void PostToMainWindow(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  platform::win::PostMessage(Links().main_window(), message, wparam, lparam);
}

void PlaySystemSound(const char* name) { Links().play_sound_effect(name); }

}  // namespace velkor::save
