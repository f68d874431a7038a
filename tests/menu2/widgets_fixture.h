#pragma once
// Widgets in the root container, fed by real SDL events through the input singleton, on a clock
// the test moves.
#include <memory>
#include <string>
#include <vector>

#include "menu2/widgets.h"
#include "platform/clock/clock.h"
#include "platform/clock/elapsed_time.h"
#include "tests/menu2/callback_menu_fixture.h"

namespace menu2_test {

// The event bits of a press and of a repeated press, as the input tests write them.
inline constexpr uint32_t P = menu2::EVENT_PRESS;
inline constexpr uint32_t R = menu2::EVENT_PRESS | menu2::EVENT_REPEAT;

// A widget that records what the container tells it.
class RecordingWidget : public menu2::CWidget {
 public:
  RecordingWidget(std::vector<std::string>* log, std::string name, menu2::SInputResult answer = 0)
      : CWidget(kOrigin), answer(answer), log_(log), name_(std::move(name)) {}

  void Draw(int pass) override { log_->push_back(name_ + (pass == 0 ? ":draw" : ":mask")); }
  menu2::SInputResult Input(const menu2::SInputEvent& event, menu2::SInputResult previous) override {
    events.push_back(event);
    previous_results.push_back(previous);
    return answer;
  }
  void OnActiveChanged(bool a) override { log_->push_back(name_ + (a ? ":active" : ":inactive")); }
  void OnFocusChanged(bool f) override { log_->push_back(name_ + (f ? ":focus" : ":blur")); }
  bool AcceptsLongCancel() const override { return long_cancel; }

  std::vector<menu2::SInputEvent> events;
  std::vector<menu2::SInputResult> previous_results;
  menu2::SInputResult answer;
  bool long_cancel = false;

 private:
  static constexpr float kOrigin[2] = {0, 0};
  std::vector<std::string>* log_;
  std::string name_;
};

class WidgetsTest : public CallbackMenuTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CallbackMenuTest::SetUp());
    platform::clock::ProcessClock().restart();
    menu2::CWidgets& w = menu2::CWidgets::GetInstance();
    w.min_draw_group = 0;
    w.reset_pending = 1;
    w.ResetInput();
  }
  void TearDown() override {
    menu2::CWidgets::GetInstance().ResetBalloon();
    CallbackMenuTest::TearDown();
  }

  // One frame as the frame driver runs it: clock, input poll, update, draw, serial.
  void Frame(double dt = 0.1) {
    source.advance(dt);
    DIApplication::AdvanceClock(dt);
    DIApplication::Poll();
    menu2::CWidgets& w = menu2::CWidgets::GetInstance();
    w.Update(dt);
    device_->BeginScene();
    w.Draw();
    device_->EndScene();
    w.AdvanceDrawSerial();
  }
  static menu2::CWidgets& Widgets() { return menu2::CWidgets::GetInstance(); }

  platform::clock::ManualSource source;
  platform::clock::ScopedSource scoped{&source};
};

}  // namespace menu2_test
