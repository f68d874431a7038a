/*
 * Wraps any test base in a working set of shell links and keyboard input, so one set-up serves
 * tests with and without a device. SetUp starts the base, SDL events, the input singleton and the
 * links in that order, and TearDown undoes them. The link lambdas write to the ShellRecord member
 * or answer from it, so a test steers the shell by changing that record. They hold the fixture's
 * address, which is why TearDown clears them after closing the menus. Tests press keys through Tap
 * and Key, which run a frame for each event.
 */
#pragma once
// Toplevel menus without a device: the shell links record sounds, posts and native boxes;
// keys come as SDL events through the input singleton; every menu, the overlay and the
// listeners are gone after each test.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/input/input_application.h"
#include "lua/script_variables.h"
#include "menu2/widgets.h"
#include "platform/win/key_state.h"
#include "platform/win/message_queue.h"
#include "save/menus/save_load_flows.h"
#include "save/menus/toplevel_links.h"
#include "save/menus/toplevel_menu.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "scene/toplevel/toplevel_listeners.h"
#include "tests/support/sdl_events.h"

namespace toplevel_test {

// Only its address is used, as a non-null window handle; no real window stands behind it.
inline int g_fake_window;

struct ShellRecord {
  std::vector<std::string> sounds;
  std::vector<std::string> native_boxes;  // "text|title|type"
  // What the native box link returns; change it before the call that should receive it.
  int native_answer = 6;
  bool closing = false;
  bool windowed = true;
  int hidden = 0;
};

template <class Base>
class ToplevelTestOn : public Base {
 protected:
  static HWND Window() { return reinterpret_cast<HWND>(&g_fake_window); }

  void SetUp() override {
    Base::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    DIApplication::SetActiveWindowQuery([] { return Window(); });
    const InputSystemValues values{1, 31, false, true};
    ASSERT_EQ(DIApplication::Initialize(Window(), values), S_OK);
    DIApplication::SetKeyboardDevice();
    velkor::save::toplevel_links_t links;
    links.main_window = [] { return HWND{}; };
    links.application_active = [] { return true; };
    links.play_sound_effect = [this](const char* name) { shell.sounds.push_back(name); };
    links.file_description = [] { return "marrowen"; };
    links.enable_dialog_box_logged = [](bool) { return 0; };
    links.is_windowed = [this] { return shell.windowed; };
    links.program_closing = [this] { return shell.closing; };
    links.machine_windows_flags = [] { return 0u; };
    links.native_message_box = [this](const char* text, const char* title, uint32_t type) {
      shell.native_boxes.push_back(std::string(text) + "|" + title + "|" + std::to_string(type));
      return shell.native_answer;
    };
    links.hide_main_window = [this] { ++shell.hidden; };
    velkor::save::SetToplevelLinks(std::move(links));
    ClearScriptVars();
    // Messages left in the thread's queue by an earlier test would otherwise count as this one's.
    DrainThreadMessages();
  }

  void TearDown() override {
    // Menus close while links and input still exist, since closing may use both.
    velkor::save::CloseAllToplevelMenus();
    velkor::save::SetToplevelKinds({});
    velkor::save::SetToplevelLinks({});
    ClearScriptVars();
    DrainThreadMessages();
    DIApplication::Terminate();
    DIApplication::SetActiveWindowQuery(nullptr);
    platform::win::ClearKeyStates();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    Base::TearDown();
  }

  // Posted thread messages (the links post to a null window), oldest first.
  static std::vector<platform::win::MSG> DrainThreadMessages() {
    std::vector<platform::win::MSG> taken;
    platform::win::MSG message{};
    while (platform::win::PeekMessage(&message, nullptr, 0x400, 0x7FFF, platform::win::PM_REMOVE)) {
      taken.push_back(message);
    }
    // Message 0x111 lies below the first range, so it needs its own pass; these messages end up
    // behind the first pass's.
    while (platform::win::PeekMessage(&message, nullptr, 0x111, 0x111, platform::win::PM_REMOVE)) {
      taken.push_back(message);
    }
    return taken;
  }

  static CProcess* Overlay() { return FindProcessByName("SystemMenu"); }

  // One frame: the input poll, then the overlay's update.
  static bool Frame() {
    DIApplication::AdvanceClock(1.0 / 60);
    DIApplication::Poll();
    CProcess* overlay = Overlay();
    // No overlay counts as success. The update may end the overlay, so the pointer must not be
    // used afterwards.
    return overlay == nullptr || overlay->update(1.0 / 60);
  }

  // Runs a whole frame per event, so a press and its release are never seen by the same poll.
  static void Key(SDL_Scancode key, bool down) {
    test_support::PushKey(key, down);
    Frame();
  }
  static void Tap(SDL_Scancode key) {
    Key(key, true);
    Key(key, false);
  }

  ShellRecord shell;
};

using ToplevelTest = ToplevelTestOn<::testing::Test>;

}  // namespace toplevel_test
