// The frame driver runs the callback menus: a frame with a menu open draws it, and the Down key
// polled in that frame moves its cursor.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/frame/frame_driver.h"
#include "app/frame/frame_services.h"
#include "device/input/input_application.h"
#include "menu2/callback_menu.h"
#include "platform/clock/clock.h"
#include "platform/input/raw_input.h"
#include "platform/win/key_state.h"
#include "tests/support/headless_device.h"

namespace {

int fake_window;
HWND FakeWindow() { return reinterpret_cast<HWND>(&fake_window); }

class OldMenuWiringTest : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(320, 160));
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    DIApplication::SetActiveWindowQuery(FakeWindow);
    platform::input::SetRawInputRefused(false);
    ASSERT_EQ(DIApplication::Initialize(FakeWindow(), InputSystemValues{1, 31, false, true}), S_OK);
    DIApplication::SetMouseDevice();
    DIApplication::SetKeyboardDevice();
    SetFrameDevice(&frame_service::Direct3DFrameDevice());
  }
  void TearDown() override {
    std::vector<CMenu*> menus(CMenu::List().begin(), CMenu::List().end());
    for (CMenu* menu : menus) delete menu;
    SetFrameDevice(nullptr);
    DIApplication::Terminate();
    DIApplication::SetActiveWindowQuery(nullptr);
    platform::win::ClearKeyStates();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    HeadlessDeviceTest::TearDown();
  }

  platform::clock::ManualSource source;
  platform::clock::ScopedSource scoped{&source};
};

TEST_F(OldMenuWiringTest, RunFrameDrawsTheOpenMenuAndDownMovesItsCursor) {
  CMenu* menu = CMenu::Open(new CMenu, CMenu::kCentredPosition, 30, nullptr, 0, 0);
  for (const char* text : {"one", "two", "three"}) {
    CMenuItem item;
    item.text = text;
    menu->AddItem(item);
  }
  CMenu::Activate(menu);
  source.advance(1.0 / 60);
  RunFrame(true);  // lifts the open latch
  EXPECT_TRUE(menu->flags & CMenu::kDrawn);
  EXPECT_EQ(menu->cursor, 0);

  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_DOWN;
  SDL_PushEvent(&event);
  source.advance(1.0 / 60);
  RunFrame(true);
  EXPECT_EQ(menu->cursor, 1);
  EXPECT_TRUE(menu->flags & CMenu::kDrawn);
  EXPECT_FALSE(CMenu::AllClosed());
}

}  // namespace
