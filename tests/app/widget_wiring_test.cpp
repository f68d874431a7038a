// The frame driver runs the root widget container: each frame draws the widgets and moves the
// draw serial on, and a key polled in a frame reaches the front widget drawn in the frame before.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/frame/frame_driver.h"
#include "app/frame/frame_services.h"
#include "device/input/input_application.h"
#include "menu2/widgets.h"
#include "platform/clock/clock.h"
#include "platform/input/raw_input.h"
#include "platform/win/key_state.h"
#include "tests/support/headless_device.h"

namespace {

int fake_window;
HWND FakeWindow() { return reinterpret_cast<HWND>(&fake_window); }

class KeyWidget : public menu2::CWidget {
 public:
  KeyWidget() : CWidget(kOrigin) {}
  void Draw(int pass) override { draws += pass == 0; }
  menu2::SInputResult Input(const menu2::SInputEvent& event, menu2::SInputResult) override {
    if (event.id != menu2::INPUT_POINTER_MOVE) events.push_back(event);
    return menu2::RESULT_CONSUMED;
  }
  static constexpr float kOrigin[2] = {0, 0};
  int draws = 0;
  std::vector<menu2::SInputEvent> events;
};

class WidgetWiringTest : public test_support::HeadlessDeviceTest {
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

TEST_F(WidgetWiringTest, RunFrameDrawsTheWidgetsAndDeliversAKeyToTheFront) {
  menu2::CWidgets& widgets = menu2::CWidgets::GetInstance();
  auto widget = std::make_shared<KeyWidget>();
  const uint32_t serial = widgets.draw_serial;
  source.advance(1.0 / 60);
  RunFrame(true);
  EXPECT_EQ(widget->draws, 1);
  EXPECT_EQ(widget->drawn_serial, serial);
  EXPECT_EQ(widgets.previous_draw_serial, serial);
  EXPECT_EQ(widgets.draw_serial, serial + 1);
  EXPECT_TRUE(widget->events.empty());

  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_RETURN;
  SDL_PushEvent(&event);
  source.advance(1.0 / 60);
  RunFrame(true);
  ASSERT_EQ(widget->events.size(), 1u);
  EXPECT_EQ(widget->events[0].id, menu2::INPUT_DECIDE);
  EXPECT_EQ(widget->events[0].flags & menu2::EVENT_PRESS, menu2::EVENT_PRESS);
  EXPECT_EQ(widget->draws, 2);
}

}  // namespace
