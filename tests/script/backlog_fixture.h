#pragma once
// The backlog on a message log filled by the test: the "Script" process on top, the input
// singleton reading window messages, the host links recording sounds, guards and layer states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/input/input_application.h"
#include "platform/win/messages.h"
#include "scene/process/process.h"
#include "script/backlog/backlog_host.h"
#include "script/backlog/backlog_window.h"
#include "tests/script/scenario_sound_fixture.h"

namespace script_test {

class BacklogTest : public ScenarioSoundTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Appends entries named "e0", "e1" ... with one line each.
  static void AddEntries(int count);
  static const CMessageEntry* Entry(size_t index);
  static CBacklogView& View();

  static void Key(uint32_t virtual_key, bool down);
  static void LeftButton(bool down, platform::win::POINT at);
  static void Wheel(int delta);
  // One input step with the pointer where it is; returns whether it consumed the input.
  bool Step(double dt = 1.0 / 60);
  // A key pressed for one step and released on the next.
  void Tap(uint32_t virtual_key);

  platform::win::POINT pointer_{-1, -1};
  double frame_time_ = 0.0;
  bool page_waiting_ = true;
  bool linked_layers_ = false;
  bool toplevel_menu_ = false;
  std::vector<std::string> effects_;
  std::vector<double> input_guards_;
  std::vector<double> consume_guards_;
  int refreshes_ = 0;
  int replays_ = 0;

 private:
  CProcess script_{"Script"};
};

}  // namespace script_test
