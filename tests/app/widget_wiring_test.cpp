// The frame driver runs the root widget container: each frame draws the widgets and moves the
// draw serial on, and a key polled in a frame reaches the front widget drawn in the frame before.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "menu2/widgets.h"
#include "tests/app/frame_input_fixture.h"

namespace {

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

class WidgetWiringTest : public FrameInputTest {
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
