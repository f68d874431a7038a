/*
 * Provides the shared setup for callback menu tests: a fake window, an input singleton fed by SDL
 * events, and menus whose callback writes to a log. `OpenMenu` passes the log's address as the
 * callback's user value, so `RecordCallback` finds it again for each event. `Step` then advances
 * the clock, polls the input and updates the menus. Menu and input state is global, so `SetUp`
 * resets it and `TearDown` clears it between tests.
 */
#pragma once
// Callback menus on a headless device with frame images, driven by SDL events through the input
// singleton; the mouse position is placed by the test.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "device/input/input_application.h"
#include "menu2/callback_menu.h"
#include "menu2/callback_menu_links.h"
#include "menu2/frame_images.h"
#include "platform/input/raw_input.h"
#include "platform/win/key_state.h"
#include "tests/menu2/menu2_fixture.h"
#include "vlib/files/resource_names.h"
#include "tests/support/sdl_events.h"

namespace menu2_test {
using test_support::PushButton;
using test_support::PushKey;
using test_support::PushWheel;

// Every event a menu's callback received, and answers or actions per code.
struct CallbackLog {
  std::vector<std::pair<int, intptr_t>> events;
  std::map<int, std::function<int(CMenu*, intptr_t)>> on;

  // Keeps the order of arrival, so a test can compare sequences while ignoring codes it did not
  // list.
  std::vector<int> Codes(std::initializer_list<int> only) const {
    std::vector<int> codes;
    for (const auto& e : events) {
      for (int c : only) {
        if (e.first == c) codes.push_back(e.first);
      }
    }
    return codes;
  }
  int Count(int code, intptr_t arg) const {
    int n = 0;
    for (const auto& e : events) n += e.first == code && e.second == arg;
    return n;
  }
};

inline int RecordCallback(CMenu* menu, int code, intptr_t arg, intptr_t user) {
  auto* log = reinterpret_cast<CallbackLog*>(user);
  // Logged before the action runs, so the event is kept even if the action deletes the menu. Codes
  // without an action answer 0.
  log->events.push_back({code, arg});
  auto action = log->on.find(code);
  return action != log->on.end() ? action->second(menu, arg) : 0;
}

// Its address serves as the window handle; the active window query and `Initialize` must be given
// the same one.
inline int g_fake_window;
// Starts far off the screen, so no menu is hovered until a test places the mouse.
inline platform::win::POINT g_mouse{-1000, -1000};
inline int g_cursor_type = -1;

class CallbackMenuTest : public MenuDrawTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MenuDrawTest::SetUp());
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    // The images must be on disk before the frame is loaded from them.
    WriteFrameImages(32);
    menu2::LoadMenuFrame(GetResourcePathA(17, "frame.png"));
    DIApplication::SetActiveWindowQuery([] { return reinterpret_cast<HWND>(&g_fake_window); });
    platform::input::SetRawInputRefused(false);
    const InputSystemValues values{1, 31, false, true};  // 0.5 s, then every 0.04 s
    ASSERT_EQ(DIApplication::Initialize(reinterpret_cast<HWND>(&g_fake_window), values), S_OK);
    DIApplication::SetMouseDevice();
    DIApplication::SetKeyboardDevice();
    menu2::SMenuShellLinks links;
    links.mouse_position = [] { return g_mouse; };
    links.set_cursor_type = [](int type) { g_cursor_type = type; };
    links.screen_limits = [] { return platform::win::RECT{0, 0, kWidth, kHeight}; };
    menu2::SetMenuShellLinks(links);
    g_mouse = {-1000, -1000};
    SCallbackMenuState& state = CallbackMenuState();
    state.input_latch = 0;
    state.repeat_code = 0;
    state.pressed_control = 0;
  }
  void TearDown() override {
    // Works on a copy, because deleting a menu takes it out of the list.
    std::vector<CMenu*> menus(CMenu::List().begin(), CMenu::List().end());
    // All callbacks go before the first delete, since deleting the current menu activates another
    // one and would notify it.
    for (CMenu* menu : menus) menu->callback = nullptr;  // their logs are gone
    for (CMenu* menu : menus) delete menu;
    CallbackMenuState().tooltip.reset();
    menu2::ReleaseOldFrameTextures();
    menu2::SetMenuShellLinks({});
    DIApplication::Terminate();
    DIApplication::SetActiveWindowQuery(nullptr);
    // Keys a test left pressed and events it left queued must not reach the next test.
    platform::win::ClearKeyStates();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    MenuDrawTest::TearDown();
  }

  // A menu of `count` items "item0" ... with the given item flags, at row height 30.
  CMenu* OpenMenu(CallbackLog& log, int count, int flags = 0, std::vector<int> item_flags = {},
                  int line_height = 30) {
    // `Open` returns null if the log answers code 0 with non-zero, so such a log must not be used
    // here with items.
    CMenu* menu = CMenu::Open(new CMenu, CMenu::kCentredPosition, line_height, RecordCallback,
                              reinterpret_cast<intptr_t>(&log), flags);
    for (int i = 0; i < count; ++i) {
      const std::string text = "item" + std::to_string(i);
      CMenuItem item;
      // The string ends with this loop pass, yet tests read the text back later, so they depend on
      // `AddItem` keeping a copy.
      item.text = text.c_str();
      // Items beyond the end of `item_flags` keep their default flags.
      if (static_cast<size_t>(i) < item_flags.size()) item.flags = item_flags[i];
      menu->AddItem(item);
    }
    return menu;
  }


  // One frame of the frame driver's input part.
  static void Step(double dt = 1.0 / 60) {
    // The clock moves first, so the poll and the menu update both see the new time.
    DIApplication::AdvanceClock(dt);
    DIApplication::Poll();
    UpdateMenus(dt);
  }
};

}  // namespace menu2_test
