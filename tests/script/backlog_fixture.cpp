/*
 * Prepares the message log, the host and the input for backlog tests and plays the user's part.
 * The host links record effects, guards and refreshes in the fixture's members and take their
 * answers from others, so a test steers the host by setting a member. Key, LeftButton and Wheel
 * only hand window messages to the input layer; the backlog sees them at the next Step, which
 * advances the clock, polls and then updates the backlog.
 */
#include "tests/script/backlog_fixture.h"

#include "platform/input/raw_input.h"
#include "script/message/message_log.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "tests/support/fake_window.h"

namespace script_test {

void BacklogTest::SetUp() {
  ScenarioSoundTest::SetUp();
  ResetMessageLog();
  ResetSystemFlagsToStart();
  // With effects off, the view comes and goes without fades.
  SystemFlagWord(kAdvEffectEnableFlag) = 0;
  SystemFlagWord(kMsgSkipLowCancelFlag) = 0;
  g_MessageArea = ScenarioMessageArea();
  g_ScenarioModes = ScenarioModes();
  ResetBacklogHostStore();
  backlog_host_links_t links;
  links.play_effect = [this](const char* name) { effects_.emplace_back(name); };
  links.page_waiting = [this] { return page_waiting_; };
  links.linked_layers = [this] { return linked_layers_; };
  links.toplevel_menu_open = [this] { return toplevel_menu_; };
  links.start_input_guard = [this](double seconds) { input_guards_.push_back(seconds); };
  links.start_consume_guard = [this](double seconds) { consume_guards_.push_back(seconds); };
  links.refresh_button_enables = [this] { ++refreshes_; };
  links.set_voice_replayed = [this] { ++replays_; };
  SetBacklogHostLinks(std::move(links));
  ASSERT_TRUE(test_support::StartInputOnFakeWindow());
  DIApplication::Poll();
}

void BacklogTest::TearDown() {
  ResetMessageLog();
  DIApplication::Terminate();
  platform::input::SetRawInputRefused(false);
  DIApplication::SetActiveWindowQuery(nullptr);
  // The links captured `this`, so they have to go before the fixture does.
  SetBacklogHostLinks({});
  ResetBacklogHostStore();
  ResetSystemFlagsToStart();
  ScenarioSoundTest::TearDown();
}

void BacklogTest::AddEntries(int count) {
  auto& log = GetMessageWindow().log;
  for (int i = 0; i < count; ++i) {
    CMessageEntry entry;
    // Numbers go on from the log's size: two calls with 2 give e0 to e3.
    entry.name = "e" + std::to_string(log.size());
    entry.lines.push_back("text");
    log.push_back(std::move(entry));
  }
}

const CMessageEntry* BacklogTest::Entry(size_t index) { return &GetMessageWindow().log.at(index); }

CBacklogView& BacklogTest::View() {
  CBacklogView* view = BacklogView();
  if (!view) throw std::runtime_error("no backlog view");
  return *view;
}

void BacklogTest::Key(uint32_t virtual_key, bool down) {
  DIApplication::HandleMessage(down ? platform::win::WM_KEYDOWN : platform::win::WM_KEYUP, virtual_key, 0);
}

void BacklogTest::LeftButton(bool down, platform::win::POINT at) {
  // y goes in the high word and x in the low one: (10, 20) becomes 0x0014000A. The mask keeps a
  // negative x out of y's half.
  const auto position = static_cast<platform::win::LPARAM>((at.y << 16) | (at.x & 0xFFFF));
  DIApplication::HandleMessage(down ? platform::win::WM_LBUTTONDOWN : platform::win::WM_LBUTTONUP, down ? 1 : 0,
                               position);
}

void BacklogTest::Wheel(int delta) {
  // The wheel distance travels in the high word: 120 becomes 0x00780000.
  DIApplication::HandleMessage(platform::win::WM_MOUSEWHEEL, static_cast<platform::win::WPARAM>(delta << 16), 0);
}

bool BacklogTest::Step(double dt) {
  DIApplication::AdvanceClock(dt);
  DIApplication::Poll();
  frame_time_ = dt;
  bool consumed = false;
  UpdateBacklogInput(pointer_, &frame_time_, &consumed);
  return consumed;
}

// Press and release get a Step each, so the backlog sees the key down in one frame and up in the
// next.
void BacklogTest::Tap(uint32_t virtual_key) {
  Key(virtual_key, true);
  Step();
  Key(virtual_key, false);
  Step();
}

}  // namespace script_test
